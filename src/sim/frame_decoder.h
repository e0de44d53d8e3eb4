// Finds the plotter's 15-byte command frames in the byte stream from the
// program: header 'A' 'Z', eleven bytes, then a 16-bit checksum, high byte first.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace sim {

inline constexpr std::size_t frame_size = 15;
using Frame = std::array<std::uint8_t, frame_size>;

// Command characters (byte 2 of a frame).
inline constexpr std::uint8_t cmd_stop_start = '0';
inline constexpr std::uint8_t cmd_rails_forward = '1';
inline constexpr std::uint8_t cmd_rails_back = '2';
inline constexpr std::uint8_t cmd_carriage_left = '3';
inline constexpr std::uint8_t cmd_carriage_right = '4';
inline constexpr std::uint8_t cmd_carriage_down = '5';
inline constexpr std::uint8_t cmd_carriage_up = '6';
inline constexpr std::uint8_t cmd_carriage_free = '7';

// Sum of bytes 0..12 modulo 65536, as the sender computes it.
std::uint16_t frame_checksum(std::span<const std::uint8_t, frame_size> bytes);
// True when bytes 13 and 14 hold the checksum of bytes 0..12.
bool checksum_ok(std::span<const std::uint8_t, frame_size> bytes);
// The signed step count of a motion frame: low byte in byte 3, high in byte 5.
std::int16_t frame_count(std::span<const std::uint8_t, frame_size> bytes);
bool is_motion_command(std::uint8_t command);

// A short decoding for trace files: "rails_forward 40 speed 80", "stop",
// "start", "carriage_free", "unknown 'X'", or "bad checksum".
std::string describe_frame(std::span<const std::uint8_t, frame_size> bytes);

// What the first bytes of a frame tell of it before the rest has come: the
// command's name once its byte is in ("carriage_right", "carriage_free",
// "stop" or "start" once the byte after it is in too), with the count once
// both its bytes are in ("carriage_right 40"); "" before that, or when the
// bytes do not begin with the header.
std::string describe_frame_head(std::span<const std::uint8_t> head);

// A window of 15 bytes that began with the header; `good` when its checksum
// holds. Bad windows are reported too, so that a trace can show them.
struct ReceivedFrame {
    Frame bytes{};
    bool good = false;
};

struct DecoderCounts {
    std::uint64_t frames = 0;         // good frames
    std::uint64_t bad_frames = 0;     // header-led windows with a wrong checksum
    std::uint64_t skipped_bytes = 0;  // bytes that ended up in no good frame
};

// Fed one byte at a time. A header inside a frame's bytes is data (a count can
// be 0x41 0x5A), so a frame is judged only by its checksum once 15 bytes are
// in. On a bad checksum the 14 bytes after the first are searched again for
// the next header, so a short frame costs only itself and the frame behind it
// is still found.
class FrameDecoder {
public:
    // Returns the window this byte completes, good or bad.
    std::optional<ReceivedFrame> feed(std::uint8_t byte);
    // Bytes held of a frame not yet complete (0 when hunting for a header).
    std::size_t pending() const { return held_; }
    const DecoderCounts& counts() const { return counts_; }

private:
    void resync_after_bad_window();

    Frame buffer_{};
    std::size_t held_ = 0;
    DecoderCounts counts_;
};

}  // namespace sim
