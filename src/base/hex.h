// Bytes written as hex digits, as the trace, the screen file, the frame
// record and the journal show them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace base {

enum class HexCase { upper, lower };

// Appends the byte's two hex digits ("0A", or "0a").
inline void append_hex(std::string& text, std::uint8_t byte, HexCase hex_case = HexCase::upper) {
    const char* digits = hex_case == HexCase::upper ? "0123456789ABCDEF" : "0123456789abcdef";
    text += digits[byte >> 4];
    text += digits[byte & 0x0F];
}

inline std::string hex_byte(std::uint8_t byte) {
    std::string text;
    append_hex(text, byte);
    return text;
}

// The bytes as hex, a space between two: "41 5A 31".
inline std::string hex_bytes(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        if (!text.empty()) text += ' ';
        append_hex(text, byte);
    }
    return text;
}

}  // namespace base
