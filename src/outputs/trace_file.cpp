#include "outputs/trace_file.h"

#include "sim/frame_decoder.h"

namespace host {

namespace {

// The program's frames are read back with the simulated controller's decoder.
static_assert(plotter::frame_size == sim::frame_size);

std::string hex_byte(std::uint8_t byte) {
    constexpr char digits[] = "0123456789ABCDEF";
    return {digits[byte >> 4], digits[byte & 0x0F]};
}

std::string count_of(std::size_t n, const char* what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace

std::string hex_bytes(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (std::uint8_t b : bytes) {
        if (!text.empty()) text += ' ';
        text += hex_byte(b);
    }
    return text;
}

void TraceFile::byte_sent(std::uint32_t tick, std::uint8_t byte) { offer(tick, byte, true); }

void TraceFile::byte_dropped(std::uint32_t tick, std::uint8_t byte) {
    out_ << tick << " ! dropped byte " << hex_byte(byte) << '\n';
    offer(tick, byte, false);
}

void TraceFile::byte_received(std::uint32_t tick, std::uint8_t byte) {
    out_ << tick << " < " << hex_byte(byte) << '\n';
}

void TraceFile::reply_timed_out(std::uint32_t tick) { out_ << tick << " ! reply time-out\n"; }

void TraceFile::board_changed(std::uint32_t tick) { note(tick, board_changed_text); }

void TraceFile::note(std::uint32_t tick, const std::string& text) { out_ << tick << " ! " << text << '\n'; }

// A frame is the 15 bytes the program offered, whether or not each went out;
// its line carries the tick of its last byte, so that lines stay in order.
void TraceFile::offer(std::uint32_t tick, std::uint8_t byte, bool sent) {
    frame_[boundary_.held()] = {byte, sent};
    last_tick_ = tick;
    if (!boundary_.offer()) return;
    sim::Frame offered{};
    std::size_t dropped = 0;
    for (std::size_t i = 0; i < plotter::frame_size; ++i) {
        offered[i] = frame_[i].byte;
        dropped += frame_[i].sent ? 0 : 1;
    }
    std::string description = sim::describe_frame(offered);
    if (dropped > 0) description += " (" + count_of(dropped, "byte") + " dropped)";
    write_frame(plotter::frame_size, description);
}

// The first `held` bytes of frame_ are the frame to write.
void TraceFile::write_frame(std::size_t held, const std::string& description) {
    std::vector<std::uint8_t> sent;
    for (std::size_t i = 0; i < held; ++i)
        if (frame_[i].sent) sent.push_back(frame_[i].byte);
    out_ << last_tick_ << " > " << (sent.empty() ? "(nothing sent)" : hex_bytes(sent)) << "  # "
         << description << '\n';
}

void TraceFile::frame_given_up(std::uint32_t) { write_incomplete_frame(); }

void TraceFile::write_incomplete_frame() {
    if (const std::size_t held = boundary_.held(); held > 0) {
        write_frame(held, "incomplete frame, " + std::to_string(held) + " of " +
                              std::to_string(plotter::frame_size) + " bytes");
        boundary_.restart();
    }
}

void TraceFile::finish() {
    write_incomplete_frame();
    out_.flush();
}

}  // namespace host
