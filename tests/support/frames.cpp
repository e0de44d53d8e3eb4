/*
 * Turns the text form of a command frame into bytes and back. On the way in, fields splits a word
 * into command, count and speed, and wire::encode builds the frame from these. On the way out,
 * decode cuts a stream every 15 bytes and text checks a piece before it reads its fields. Both
 * ways must agree on what a word may leave out, so they share default_speed and the start count.
 */
#include "frames.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace frames {

namespace {

int default_speed(std::uint8_t c) { return wire::is_motion(c) ? motion_speed : 0; }

// The size is tested first because the later tests index into f and FrameBytes needs all 15 bytes.
// text relies on a true result when it dereferences command_of.
bool well_formed(std::span<const std::uint8_t> f) {
    if (f.size() != wire::frame_size || !wire::has_header(f) || !wire::command_of(f[wire::command_at]))
        return false;
    for (std::size_t i = wire::zeros_at; i < wire::checksum_at; ++i)
        if (f[i] != 0) return false;
    return wire::checksum_ok(wire::FrameBytes(f.data(), wire::frame_size));
}

std::invalid_argument not_a_word(std::string_view word) {
    return std::invalid_argument(std::string("not a frame of the text form: \"").append(word).append("\""));
}

}  // namespace

// Only the low 16 bits of the count and the low 8 of the speed reach the frame: -5 travels as FB
// in byte 3 and FF in byte 5.
wire::Frame encode(std::uint8_t command, int count, int speed) {
    return wire::encode({command, static_cast<std::int16_t>(count), static_cast<std::uint8_t>(speed)});
}

// A word is its name, the count (which motions must have), then "speed"
// and the speed where it is not the usual one.
wire::Fields fields(std::string_view word) {
    std::vector<std::string> tokens;
    std::istringstream in{std::string(word)};
    for (std::string token; in >> token;) tokens.push_back(token);
    std::size_t at = 1;
    // Moves on only when the whole token is a number, so "speed" after a left-out count stays for
    // the next step. With "12x" from_chars stops at the x, the token stays and the word is
    // refused.
    auto number = [&](int& out) {
        if (at >= tokens.size()) return false;
        const std::string& t = tokens[at];
        const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), out);
        if (error != std::errc{} || end != t.data() + t.size()) return false;
        ++at;
        return true;
    };
    if (tokens.empty()) throw not_a_word(word);
    std::uint8_t command = 0;
    int count = 0;
    int speed = 0;
    if (tokens[0] == wire::start_name) {
        command = wire::stop_start;
        count = wire::start_count;
    } else {
        for (const wire::Command& c : wire::commands)
            if (tokens[0] == c.word) command = c.byte;
        if (!command) throw not_a_word(word);
        speed = default_speed(command);
        if (!number(count) && wire::is_motion(command)) throw not_a_word(word);
    }
    if (at < tokens.size() && tokens[at] == "speed") {
        ++at;
        if (!number(speed)) throw not_a_word(word);
    }
    // "F 40 speed 12" has four tokens and leaves at on 4; "F 40 12" stops at 2 of 3 and is
    // refused.
    if (at != tokens.size()) throw not_a_word(word);
    return {command, static_cast<std::int16_t>(count), static_cast<std::uint8_t>(speed)};
}

wire::Frame encode(std::string_view word) { return wire::encode(fields(word)); }

Bytes stream(const std::vector<std::string>& words) {
    Bytes out;
    for (const std::string& word : words) append(out, encode(word));
    return out;
}

void append(Bytes& stream, const wire::Frame& frame) {
    stream.insert(stream.end(), frame.begin(), frame.end());
}

std::string text(std::span<const std::uint8_t> frame) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on
    // a literal plus a string.
    if (!well_formed(frame)) return std::string("bad ").append(hex(frame));
    const wire::Fields f = wire::decode(wire::FrameBytes(frame.data(), wire::frame_size));
    // stop and start share one command byte and differ in the count alone, so a start's count is
    // not written out.
    const bool start = f.command == wire::stop_start && f.count == wire::start_count;
    std::string out = start ? wire::start_name : wire::command_of(f.command)->word;
    if (wire::is_motion(f.command) || (f.count != 0 && !start))
        out.append(" ").append(std::to_string(f.count));
    if (f.speed != default_speed(f.command)) out.append(" speed ").append(std::to_string(f.speed));
    return out;
}

std::vector<std::string> decode(std::span<const std::uint8_t> stream) {
    std::vector<std::string> out;
    // 40 bytes give pieces of 15, 15 and 10; the last fails the size test and reads bad.
    for (std::size_t at = 0; at < stream.size(); at += wire::frame_size)
        out.push_back(text(stream.subspan(at, std::min(wire::frame_size, stream.size() - at))));
    return out;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes from_hex(std::string_view text) {
    std::istringstream in{std::string(text)};
    Bytes out;
    // Ends at the first token that is not hex; of a value above FF the low byte is kept.
    for (unsigned value; in >> std::hex >> value;) out.push_back(static_cast<std::uint8_t>(value));
    return out;
}

wire::Frame frame_from_hex(std::string_view text) {
    const Bytes bytes = from_hex(text);
    wire::Frame f{};
    // Bytes past the fifteenth are dropped, and the checksum is taken as written, not worked out.
    std::copy_n(bytes.begin(), std::min(bytes.size(), f.size()), f.begin());
    return f;
}

std::string hex(std::span<const std::uint8_t> bytes) {
    std::string out;
    char byte[4];
    for (std::uint8_t b : bytes) {
        std::snprintf(byte, sizeof byte, "%s%02X", out.empty() ? "" : " ", b);
        out += byte;
    }
    return out;
}

}  // namespace frames
