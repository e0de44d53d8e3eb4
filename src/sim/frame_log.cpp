#include "sim/frame_log.h"

#include <cstdio>

namespace sim {

std::string frame_log_line(const ReceivedFrame& frame, std::uint64_t time_us) {
    char text[32];
    std::snprintf(text, sizeof text, "%llu.%03llu", static_cast<unsigned long long>(time_us / 1000),
                  static_cast<unsigned long long>(time_us % 1000));
    std::string line = text;
    for (std::uint8_t byte : frame.bytes) {
        std::snprintf(text, sizeof text, " %02X", byte);
        line += text;
    }
    line += "  # " + describe_frame(frame.bytes) + "\n";
    return line;
}

}  // namespace sim
