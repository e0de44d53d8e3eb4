/*
 * Turns link events into messages for the operator. The two link faults each have a flag that
 * next_command() clears; a changed board file has none and is told at each event, with or without
 * a screen.
 */
#include "session/run_reports.h"

#include "outputs/trace_file.h"
#include "pc/cp866.h"

namespace host {

void RunReports::byte_dropped(std::uint32_t, std::uint8_t) {
    // Bytes dropped while the line is gone do not use up the command's one message.
    if (!headless_ || told_dropped_ || (line_gone_ && line_gone_())) return;
    told_dropped_ = true;
    tell_(byte_dropped_text);
}

void RunReports::reply_timed_out(std::uint32_t) {
    if (!headless_ || told_timeout_) return;
    told_timeout_ = true;
    tell_(reply_timeout_text);
}

void RunReports::board_changed(std::uint32_t) { tell_(board_changed_text); }

// On a screen the message is already there, where the program printed it.
void RunReports::message(std::uint32_t, const char* text) {
    if (!headless_) return;
    if (const std::string line = message_line(text); !line.empty()) tell_(line);
}

void RunReports::next_command() {
    told_timeout_ = false;
    told_dropped_ = false;
}

std::string message_line(const char* text) {
    std::string line;
    for (const char* p = text; *p; ++p) {
        const auto byte = static_cast<std::uint8_t>(*p);
        // Line ends vanish without a space: "A\r\nB" gives "AB".
        if (byte < 0x20 || byte == 0x7F) continue;
        pc::append_utf8(line, pc::cp866_glyph(byte));
    }
    return line;
}

}  // namespace host
