/*
 * Converts between a frame's bytes and its fields; encode() and checksum_ok() share checksum(), so
 * both cover the same bytes.
 */
#include "wire/frame.h"

namespace wire {

std::uint16_t checksum(std::span<const std::uint8_t> bytes) {
    unsigned sum = 0;
    // Stops before the checksum's own bytes, so a whole frame can be passed. Thirteen bytes add up
    // to at most 3315, which fits 16 bits.
    for (std::size_t i = 0; i < summed_bytes && i < bytes.size(); ++i) sum += bytes[i];
    return static_cast<std::uint16_t>(sum);
}

bool checksum_ok(FrameBytes frame) {
    const unsigned sent = (unsigned{frame[checksum_at]} << 8) | frame[checksum_at + 1];
    return sent == checksum(frame);
}

bool has_header(std::span<const std::uint8_t> head) {
    // The length is tested before either byte is read.
    return head.size() > 1 && head[0] == header_a && head[1] == header_z;
}

bool holds_count(std::span<const std::uint8_t> head) { return head.size() > count_high_at; }

std::int16_t count_of(std::span<const std::uint8_t> head) {
    return static_cast<std::int16_t>((unsigned{head[count_high_at]} << 8) | head[count_low_at]);
}

Fields decode(FrameBytes frame) { return {frame[command_at], count_of(frame), frame[speed_at]}; }

Frame encode(const Fields& fields) {
    // Unsigned, so that a negative count splits cleanly: -2 is 0xFFFE, sent as 0xFE at byte 3 and
    // 0xFF at byte 5.
    const auto count = static_cast<std::uint16_t>(fields.count);
    Frame frame{};
    frame[0] = header_a;
    frame[1] = header_z;
    frame[command_at] = fields.command;
    frame[count_low_at] = static_cast<std::uint8_t>(count & 0xFF);
    frame[speed_at] = fields.speed;
    frame[count_high_at] = static_cast<std::uint8_t>(count >> 8);
    // Summed once the fields are in: '1', 40 and speed 80 give 324, sent as 0x01 0x44.
    const std::uint16_t sum = checksum(frame);
    frame[checksum_at] = static_cast<std::uint8_t>(sum >> 8);
    frame[checksum_at + 1] = static_cast<std::uint8_t>(sum & 0xFF);
    return frame;
}

}  // namespace wire
