#include "outputs/trace_file.h"

#include <algorithm>

#include "base/hex.h"
#include "wire/describe.h"

namespace host {

namespace {

std::string count_of(std::size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace

std::string hex_bytes(const std::vector<std::uint8_t>& bytes) { return base::hex_bytes(bytes); }

// A dropped byte's line comes first, then the frame's line once it is whole.
void TraceFile::byte_offered(std::uint32_t tick, const wire::OfferedFrame& frame) {
    if (frame.held == 1) never_left_ = 0;
    under_way_ = frame;
    last_tick_ = tick;
    FrameWatch::byte_offered(tick, frame);
}

void TraceFile::byte_dropped(std::uint32_t tick, std::uint8_t byte) {
    out_ << tick << " ! dropped byte " << base::hex_byte(byte) << '\n';
}

void TraceFile::byte_received(std::uint32_t tick, std::uint8_t byte) {
    out_ << tick << " < " << base::hex_byte(byte) << '\n';
}

void TraceFile::reply_timed_out(std::uint32_t tick) { out_ << tick << " ! reply time-out\n"; }

void TraceFile::board_changed(std::uint32_t tick) { note(tick, board_changed_text); }

void TraceFile::note(std::uint32_t tick, const std::string& text) { out_ << tick << " ! " << text << '\n'; }

// A frame is the 15 bytes the program offered, whether or not each went out;
// its line carries the tick of its last byte, so that lines stay in order.
void TraceFile::frame_offered(std::uint32_t, const wire::OfferedFrame& frame) {
    std::string description = wire::describe(frame.bytes);
    if (const std::size_t dropped = frame.dropped(); dropped > 0)
        description += " (" + count_of(dropped, "byte") + " dropped)";
    write_frame(frame, description);
    under_way_.held = 0;
}

void TraceFile::write_frame(const wire::OfferedFrame& frame, const std::string& description) {
    std::vector<std::uint8_t> sent;
    for (std::size_t i = 0; i < frame.held; ++i)
        if (frame.sent[i]) sent.push_back(frame.bytes[i]);
    out_ << last_tick_ << " > " << (sent.empty() ? "(nothing sent)" : hex_bytes(sent)) << "  # "
         << description << '\n';
}

void TraceFile::frame_given_up(std::uint32_t) { write_incomplete_frame(); }

void TraceFile::never_left(std::size_t bytes) { never_left_ = std::min(bytes, under_way_.held); }

// "incomplete frame, 7 of 15 bytes"; with bytes that never left, "...,
// 0 of 15 bytes (1 more offered, never sent)".
void TraceFile::write_incomplete_frame() {
    const std::size_t held = under_way_.held;
    if (held == 0) return;
    wire::OfferedFrame left = under_way_;
    for (std::size_t i = held - never_left_; i < held; ++i) left.sent[i] = false;
    std::string description = "incomplete frame, " + std::to_string(held - never_left_) + " of " +
                              std::to_string(wire::frame_size) + " bytes";
    if (never_left_ > 0) description += " (" + std::to_string(never_left_) + " more offered, never sent)";
    write_frame(left, description);
    under_way_.held = 0;
    never_left_ = 0;
}

void TraceFile::finish() {
    write_incomplete_frame();
    out_.flush();
}

}  // namespace host
