/*
 * Turns frame bytes into text, whole or cut short. The command byte picks one of three paths: a
 * motion is written with its count, carriage_free by name alone, and stop's byte by the byte that
 * follows it. The two functions for partial frames check the length before each field they read,
 * so they can be called after every byte.
 */
#include "wire/describe.h"

#include <cstdio>

#include "wire/commands.h"

namespace wire {

namespace {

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

std::string unknown(std::uint8_t command) { return "unknown " + quoted_command(command); }

// Null both for an unknown byte and for a command that does not move the pen, so callers must
// still test for carriage_free and stop before calling a byte unknown.
const Command* motion_of(std::uint8_t byte) {
    const Command* c = command_of(byte);
    return c && c->motion ? c : nullptr;
}

// Stop's byte with the byte after it: stop (0) or start (1), else none.
const char* stop_or_start(std::uint8_t flag) {
    // The table holds stop_start, so the lookup is not null here.
    if (flag == 0) return command_of(stop_start)->name;
    return flag == start_count ? start_name : nullptr;
}

std::string with_count(const char* text, std::span<const std::uint8_t> head) {
    return std::string(text) + " " + std::to_string(count_of(head));
}

}  // namespace

std::string describe(FrameBytes frame) {
    // The header is tested first: a frame with both wrong reads "bad header".
    if (!has_header(frame)) return "bad header";
    if (!checksum_ok(frame)) return "bad checksum";
    const std::uint8_t command = frame[command_at];
    if (const Command* motion = motion_of(command))
        return with_count(motion->name, frame) + " speed " + std::to_string(frame[speed_at]);
    if (command == carriage_free) return command_of(command)->name;
    // A flag of 2, say, falls through to "unknown '0'".
    if (command == stop_start)
        if (const char* name = stop_or_start(frame[count_low_at])) return name;
    return unknown(command);
}

std::string describe_head(std::span<const std::uint8_t> head) {
    if (head.size() <= command_at || !has_header(head)) return {};
    const std::uint8_t command = head[command_at];
    if (const Command* motion = motion_of(command))
        return holds_count(head) ? with_count(motion->name, head) : motion->name;
    if (command == carriage_free) return command_of(command)->name;
    // An unknown command is reported at once; only stop's byte has to wait for the next one.
    if (command != stop_start) return unknown(command);
    if (head.size() <= count_low_at) return {};
    const char* name = stop_or_start(head[count_low_at]);
    return name ? name : unknown(command);
}

// Unlike describe_head(), this does not look at the header.
std::string brief(std::span<const std::uint8_t> head) {
    if (head.size() <= command_at) return {};
    const std::uint8_t command = head[command_at];
    if (command == carriage_free) return command_of(command)->word;
    if (command == stop_start) {
        if (head.size() <= count_low_at) return "stop/start";
        // Every flag but 1 reads "stop" here, while describe_head() calls a 2 unknown.
        return head[count_low_at] == start_count ? start_name : command_of(command)->word;
    }
    const Command* motion = motion_of(command);
    if (!motion) return "?";
    return holds_count(head) ? with_count(motion->word, head) : motion->word;
}

}  // namespace wire
