// Frames as the program puts them on the wire, for the simulator's tests.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "sim/frame_decoder.h"

namespace simtest {

// "41 5A 31 ..." to bytes.
inline std::vector<std::uint8_t> hex_bytes(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::uint8_t> out;
    // The loop ends at the first word that does not read as hex, and a value above FF keeps just
    // its low byte.
    unsigned value;
    while (in >> std::hex >> value) out.push_back(static_cast<std::uint8_t>(value));
    return out;
}

// Short input leaves the rest of the frame zero; bytes beyond the frame's size are dropped.
inline sim::Frame to_frame(const std::vector<std::uint8_t>& bytes) {
    sim::Frame f{};
    for (std::size_t i = 0; i < f.size() && i < bytes.size(); ++i) f[i] = bytes[i];
    return f;
}

// A frame built the way the sender builds it, checksum included.
inline sim::Frame make_frame(char command, int count = 0, int speed = 0) {
    sim::Frame f{};
    f[0] = 'A';
    f[1] = 'Z';
    f[2] = static_cast<std::uint8_t>(command);
    // The count travels as 16 bits, low byte in f[3] and high byte in f[5]: 300 is 0x012C, so 2C
    // and 01.
    const auto c = static_cast<std::uint16_t>(count);
    f[3] = static_cast<std::uint8_t>(c & 0xFF);
    f[4] = static_cast<std::uint8_t>(speed);
    f[5] = static_cast<std::uint8_t>(c >> 8);
    // Summed last because it covers bytes 0 to 12: for stop_frame 65 + 90 + 48 = 203, so f[13] is
    // 0 and f[14] is CB.
    unsigned sum = 0;
    for (int i = 0; i < 13; ++i) sum += f[i];
    f[13] = static_cast<std::uint8_t>((sum >> 8) & 0xFF);
    f[14] = static_cast<std::uint8_t>(sum & 0xFF);
    return f;
}

inline sim::Frame motion(char command, int count) { return make_frame(command, count, 80); }
inline sim::Frame free_frame() { return make_frame('7'); }
inline sim::Frame stop_frame() { return make_frame('0'); }
inline sim::Frame start_frame() { return make_frame('0', 1); }

inline void append(std::vector<std::uint8_t>& stream, const sim::Frame& f) {
    stream.insert(stream.end(), f.begin(), f.end());
}

}  // namespace simtest
