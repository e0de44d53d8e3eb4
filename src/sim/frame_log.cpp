/*
 * Formats the trace as text lines, each ending in a newline, with times taken in microseconds and
 * written in milliseconds.
 */
#include "sim/frame_log.h"

#include <cstdio>

#include "base/hex.h"
#include "wire/describe.h"

namespace sim {

namespace {

// Milliseconds with three decimals: "12.345".
std::string time_text(std::uint64_t time_us) {
    char text[32];
    // The remainder is padded to three digits: 12005 us gives "12.005", where a plain %llu would
    // give "12.5".
    std::snprintf(text, sizeof text, "%llu.%03llu", static_cast<unsigned long long>(time_us / 1000),
                  static_cast<unsigned long long>(time_us % 1000));
    return text;
}

}  // namespace

// `frame.good` is not looked at, so a window with a wrong checksum gets its line too.
std::string frame_log_line(const ReceivedFrame& frame, std::uint64_t time_us) {
    std::string line = time_text(time_us);
    for (std::uint8_t byte : frame.bytes) {
        line += ' ';
        base::append_hex(line, byte);
    }
    line += "  # " + wire::describe(frame.bytes) + "\n";
    return line;
}

std::string vanished_log_line(std::uint64_t time_us, std::uint64_t dropped_bytes) {
    std::string line = "# vanished " + time_text(time_us);
    if (dropped_bytes > 0) line += " (" + std::to_string(dropped_bytes) + " bytes dropped)";
    return line + "\n";
}

std::string back_log_line(std::uint64_t time_us, const std::string& device) {
    return "# back " + time_text(time_us) + " " + device + "\n";
}

}  // namespace sim
