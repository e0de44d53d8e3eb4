#include "frames.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <sstream>
#include <stdexcept>

namespace frames {

namespace {

struct Name {
    char command;
    const char* word;
};

// Stop and start share the command '0'; the count tells them apart.
constexpr Name names[] = {{command::forward, "F"}, {command::back, "B"},    {command::left, "L"},
                          {command::right, "R"},   {command::down, "down"}, {command::up, "up"},
                          {command::free, "free"}, {command::stop, "stop"}};

const char* word_of(char c) {
    for (const Name& n : names)
        if (n.command == c) return n.word;
    return nullptr;
}

int default_speed(char c) { return is_motion(c) ? motion_speed : 0; }

bool well_formed(std::span<const std::uint8_t> f) {
    if (f.size() != frame_size || f[0] != 'A' || f[1] != 'Z' || !word_of(static_cast<char>(f[2])))
        return false;
    for (std::size_t i = 6; i < 13; ++i)
        if (f[i] != 0) return false;
    return (f[13] << 8 | f[14]) == checksum(f.first(13));
}

std::invalid_argument not_a_word(std::string_view word) {
    return std::invalid_argument(std::string("not a frame of the text form: \"").append(word).append("\""));
}

}  // namespace

bool is_motion(char c) { return c >= command::forward && c <= command::up; }

std::uint16_t checksum(std::span<const std::uint8_t> first_13) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < 13 && i < first_13.size(); ++i) sum += first_13[i];
    return static_cast<std::uint16_t>(sum);
}

Frame encode(char command, int count, int speed) {
    const auto c = static_cast<std::uint16_t>(count);
    Frame f{'A',
            'Z',
            static_cast<std::uint8_t>(command),
            static_cast<std::uint8_t>(c & 0xFF),
            static_cast<std::uint8_t>(speed),
            static_cast<std::uint8_t>(c >> 8)};
    const std::uint16_t sum = checksum(f);
    f[13] = static_cast<std::uint8_t>(sum >> 8);
    f[14] = static_cast<std::uint8_t>(sum & 0xFF);
    return f;
}

// A word is its name, the count (which motions must have), then "speed"
// and the speed where it is not the usual one.
Fields fields(std::string_view word) {
    std::vector<std::string> tokens;
    std::istringstream in{std::string(word)};
    for (std::string token; in >> token;) tokens.push_back(token);
    std::size_t at = 1;
    auto number = [&](int& out) {
        if (at >= tokens.size()) return false;
        const std::string& t = tokens[at];
        const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), out);
        if (error != std::errc{} || end != t.data() + t.size()) return false;
        ++at;
        return true;
    };
    if (tokens.empty()) throw not_a_word(word);
    Fields f;
    if (tokens[0] == "start") {
        f = {command::stop, 1, 0};
    } else {
        for (const Name& n : names)
            if (tokens[0] == n.word) f.command = n.command;
        if (!f.command) throw not_a_word(word);
        f.speed = default_speed(f.command);
        if (!number(f.count) && is_motion(f.command)) throw not_a_word(word);
    }
    if (at < tokens.size() && tokens[at] == "speed") {
        ++at;
        if (!number(f.speed)) throw not_a_word(word);
    }
    if (at != tokens.size()) throw not_a_word(word);
    return f;
}

Frame encode(std::string_view word) {
    const Fields f = fields(word);
    return encode(f.command, f.count, f.speed);
}

Bytes stream(const std::vector<std::string>& words) {
    Bytes out;
    for (const std::string& word : words) append(out, encode(word));
    return out;
}

void append(Bytes& stream, const Frame& frame) { stream.insert(stream.end(), frame.begin(), frame.end()); }

std::string text(std::span<const std::uint8_t> frame) {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on
    // a literal plus a string.
    if (!well_formed(frame)) return std::string("bad ").append(hex(frame));
    const char c = static_cast<char>(frame[2]);
    const int count = static_cast<std::int16_t>(frame[3] | frame[5] << 8);
    const int speed = frame[4];
    std::string out = c == command::stop && count == 1 ? "start" : word_of(c);
    if (is_motion(c) || (count != 0 && out != "start")) out.append(" ").append(std::to_string(count));
    if (speed != default_speed(c)) out.append(" speed ").append(std::to_string(speed));
    return out;
}

std::vector<std::string> decode(std::span<const std::uint8_t> stream) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < stream.size(); at += frame_size)
        out.push_back(text(stream.subspan(at, std::min(frame_size, stream.size() - at))));
    return out;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes from_hex(std::string_view text) {
    std::istringstream in{std::string(text)};
    Bytes out;
    for (unsigned value; in >> std::hex >> value;) out.push_back(static_cast<std::uint8_t>(value));
    return out;
}

Frame frame_from_hex(std::string_view text) {
    const Bytes bytes = from_hex(text);
    Frame f{};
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
