#include "sim/frame_decoder.h"

#include <algorithm>
#include <cstdio>

namespace sim {

namespace {

constexpr std::uint8_t header_a = 'A';
constexpr std::uint8_t header_z = 'Z';

const char* motion_name(std::uint8_t command) {
    switch (command) {
        case cmd_rails_forward:
            return "rails_forward";
        case cmd_rails_back:
            return "rails_back";
        case cmd_carriage_left:
            return "carriage_left";
        case cmd_carriage_right:
            return "carriage_right";
        case cmd_carriage_down:
            return "carriage_down";
        case cmd_carriage_up:
            return "carriage_up";
        default:
            return nullptr;
    }
}

// A command byte as a trace shows it: printable as 'X', anything else in hex
// so that a trace file never carries control characters.
std::string quoted_command(std::uint8_t command) {
    char text[8];
    if (command >= 0x20 && command < 0x7F)
        std::snprintf(text, sizeof text, "'%c'", command);
    else
        std::snprintf(text, sizeof text, "0x%02X", command);
    return text;
}

}  // namespace

std::uint16_t frame_checksum(std::span<const std::uint8_t, frame_size> bytes) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < 13; ++i) sum += bytes[i];
    return static_cast<std::uint16_t>(sum);
}

bool checksum_ok(std::span<const std::uint8_t, frame_size> bytes) {
    const unsigned sent = (unsigned{bytes[13]} << 8) | bytes[14];
    return sent == frame_checksum(bytes);
}

std::int16_t frame_count(std::span<const std::uint8_t, frame_size> bytes) {
    return static_cast<std::int16_t>((unsigned{bytes[5]} << 8) | bytes[3]);
}

bool is_motion_command(std::uint8_t command) { return motion_name(command) != nullptr; }

std::string describe_frame(std::span<const std::uint8_t, frame_size> bytes) {
    if (bytes[0] != header_a || bytes[1] != header_z) return "bad header";
    if (!checksum_ok(bytes)) return "bad checksum";
    const std::uint8_t command = bytes[2];
    if (const char* name = motion_name(command)) {
        return std::string(name) + " " + std::to_string(frame_count(bytes)) + " speed " +
               std::to_string(bytes[4]);
    }
    if (command == cmd_carriage_free) return "carriage_free";
    if (command == cmd_stop_start && bytes[3] == 0) return "stop";
    if (command == cmd_stop_start && bytes[3] == 1) return "start";
    return "unknown " + quoted_command(command);
}

std::string describe_frame_head(std::span<const std::uint8_t> head) {
    constexpr std::size_t command_at = 2, flag_at = 3, count_high_at = 5;
    if (head.size() <= command_at || head[0] != header_a || head[1] != header_z) return {};
    const std::uint8_t command = head[command_at];
    if (const char* name = motion_name(command)) {
        if (head.size() <= count_high_at) return name;
        const auto count = static_cast<std::int16_t>((unsigned{head[count_high_at]} << 8) | head[flag_at]);
        return std::string(name) + " " + std::to_string(count);
    }
    if (command == cmd_carriage_free) return "carriage_free";
    if (command != cmd_stop_start) return "unknown " + quoted_command(command);
    if (head.size() <= flag_at) return {};
    return head[flag_at] == 1 ? "start" : head[flag_at] == 0 ? "stop" : "unknown " + quoted_command(command);
}

std::optional<ReceivedFrame> FrameDecoder::feed(std::uint8_t byte) {
    if (held_ == 0) {
        if (byte == header_a)
            buffer_[held_++] = byte;
        else
            ++counts_.skipped_bytes;
        return std::nullopt;
    }
    if (held_ == 1 && byte != header_z) {
        // The held 'A' was not a header; this byte may start one itself.
        ++counts_.skipped_bytes;
        if (byte != header_a) {
            ++counts_.skipped_bytes;
            held_ = 0;
        }
        return std::nullopt;
    }
    buffer_[held_++] = byte;
    if (held_ < frame_size) return std::nullopt;

    ReceivedFrame window{buffer_, checksum_ok(buffer_)};
    if (window.good) {
        ++counts_.frames;
        held_ = 0;
    } else {
        ++counts_.bad_frames;
        resync_after_bad_window();
    }
    return window;
}

// Keeps the tail from the first header after byte 0 (a lone 'A' at the very
// end counts, its 'Z' may be next); everything before it is skipped.
void FrameDecoder::resync_after_bad_window() {
    std::size_t start = 1;
    while (start < frame_size) {
        const bool last = start + 1 == frame_size;
        if (buffer_[start] == header_a && (last || buffer_[start + 1] == header_z)) break;
        ++start;
    }
    counts_.skipped_bytes += start;
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(start), buffer_.end(), buffer_.begin());
    held_ = frame_size - start;
}

}  // namespace sim
