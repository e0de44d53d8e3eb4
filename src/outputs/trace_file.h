// The --trace file: every frame the program writes and every byte it reads,
// one line each, with the tick and a short decoding, plus a line for each
// dropped byte, reply time-out, board file changed under the job and host
// event.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "line/frame_feed.h"

namespace host {

// What the host says when the board file changed under the plot job.
inline constexpr const char* board_changed_text = "board file changed while the job read it; the job stopped";

class TraceFile : public FrameWatch {
public:
    explicit TraceFile(std::ostream& out) : out_(out) {}

    void byte_offered(std::uint32_t tick, const wire::OfferedFrame& frame) override;
    void frame_offered(std::uint32_t tick, const wire::OfferedFrame& frame) override;
    void byte_received(std::uint32_t tick, std::uint8_t byte) override;
    void byte_dropped(std::uint32_t tick, std::uint8_t byte) override;
    void reply_timed_out(std::uint32_t tick) override;
    void board_changed(std::uint32_t tick) override;
    // Writes what was offered of the frame, as finish() does.
    void frame_given_up(std::uint32_t tick) override;

    // The last `bytes` offered of the frame under way never left the
    // machine: its line, if it is given up, shows only the bytes that did.
    void never_left(std::size_t bytes);
    // A line of the host's own ("1200 ! stopped by signal 2").
    void note(std::uint32_t tick, const std::string& text);
    // Writes a frame still short of 15 bytes, and flushes.
    void finish();
    void flush() { out_.flush(); }

private:
    void write_frame(const wire::OfferedFrame& frame, const std::string& description);
    void write_incomplete_frame();

    std::ostream& out_;
    wire::OfferedFrame under_way_;  // the frame being offered, until its line is written
    std::size_t never_left_ = 0;    // of its last bytes
    std::uint32_t last_tick_ = 0;
};

// "41 5A 31": the bytes as upper-case hex, separated by single spaces.
std::string hex_bytes(const std::vector<std::uint8_t>& bytes);

}  // namespace host
