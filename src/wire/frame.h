// The plotter's 15-byte command frame as it crosses the serial line: where
// each field sits, the checksum, the fields read back, and the frame built
// from its fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace wire {

inline constexpr std::size_t frame_size = 15;
using Frame = std::array<std::uint8_t, frame_size>;
using FrameBytes = std::span<const std::uint8_t, frame_size>;

// The layout: 'A' 'Z', the command byte, the count's low byte, the speed,
// the count's high byte (the speed lies between the two halves of the
// count), seven zero bytes, then the checksum, high byte first.
inline constexpr std::uint8_t header_a = 'A';
inline constexpr std::uint8_t header_z = 'Z';
inline constexpr std::size_t command_at = 2;
inline constexpr std::size_t count_low_at = 3;  // the start frame's 1 sits here too
inline constexpr std::size_t speed_at = 4;
inline constexpr std::size_t count_high_at = 5;
inline constexpr std::size_t zeros_at = 6;      // to checksum_at
inline constexpr std::size_t checksum_at = 13;  // the high byte; the low byte follows
inline constexpr std::size_t summed_bytes = checksum_at;

// The sum of bytes 0 to 12 (of as many as there are), modulo 65536.
std::uint16_t checksum(std::span<const std::uint8_t> bytes);
// Bytes 13 and 14 hold the checksum of bytes 0 to 12.
bool checksum_ok(FrameBytes frame);
// The first bytes are 'A' 'Z' (a head shorter than two bytes has none).
bool has_header(std::span<const std::uint8_t> head);

// The fields a frame carries; the count is the signed 16-bit value of bytes
// 3 (low) and 5 (high).
struct Fields {
    std::uint8_t command = 0;
    std::int16_t count = 0;
    std::uint8_t speed = 0;
    bool operator==(const Fields&) const = default;
};
Fields decode(FrameBytes frame);
// The count of a frame's first bytes, once both its bytes are in.
bool holds_count(std::span<const std::uint8_t> head);
std::int16_t count_of(std::span<const std::uint8_t> head);  // precondition: holds_count

// Header, command, count low, speed, count high, seven zeros, checksum.
Frame encode(const Fields& fields);

}  // namespace wire
