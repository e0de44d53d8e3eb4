// Code page 866: the character set of every text of the program.
// Literals are written in UTF-8 in the source and become CP866 bytes at
// compile time through the _cp866 suffix, so no escape bytes are scattered
// through the code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

// Unicode code point of a CP866 byte; bytes below 128 are ASCII.
char32_t cp866_to_unicode(std::uint8_t byte);

// What a PC screen shows for a cell byte: as cp866_to_unicode, except that
// the control bytes show their classic glyphs and 0 shows as a blank.
char32_t cp866_glyph(std::uint8_t byte);

// The CP866 byte of a code point, or -1 when the code page has none.
constexpr int unicode_to_cp866(char32_t cp);

// Whole-string conversions (invalid UTF-8 and unmapped code points become '?').
std::string cp866_to_utf8(const std::string& cp866);
std::string utf8_to_cp866(const std::string& utf8);
void append_utf8(std::string& out, char32_t cp);

namespace cp866_detail {

inline constexpr char32_t high_half[128] = {
    // 0x80..0xAF: А..Я а..п
    0x0410,
    0x0411,
    0x0412,
    0x0413,
    0x0414,
    0x0415,
    0x0416,
    0x0417,
    0x0418,
    0x0419,
    0x041A,
    0x041B,
    0x041C,
    0x041D,
    0x041E,
    0x041F,
    0x0420,
    0x0421,
    0x0422,
    0x0423,
    0x0424,
    0x0425,
    0x0426,
    0x0427,
    0x0428,
    0x0429,
    0x042A,
    0x042B,
    0x042C,
    0x042D,
    0x042E,
    0x042F,
    0x0430,
    0x0431,
    0x0432,
    0x0433,
    0x0434,
    0x0435,
    0x0436,
    0x0437,
    0x0438,
    0x0439,
    0x043A,
    0x043B,
    0x043C,
    0x043D,
    0x043E,
    0x043F,
    // 0xB0..0xDF: shades and box drawing
    0x2591,
    0x2592,
    0x2593,
    0x2502,
    0x2524,
    0x2561,
    0x2562,
    0x2556,
    0x2555,
    0x2563,
    0x2551,
    0x2557,
    0x255D,
    0x255C,
    0x255B,
    0x2510,
    0x2514,
    0x2534,
    0x252C,
    0x251C,
    0x2500,
    0x253C,
    0x255E,
    0x255F,
    0x255A,
    0x2554,
    0x2569,
    0x2566,
    0x2560,
    0x2550,
    0x256C,
    0x2567,
    0x2568,
    0x2564,
    0x2565,
    0x2559,
    0x2558,
    0x2552,
    0x2553,
    0x256B,
    0x256A,
    0x2518,
    0x250C,
    0x2588,
    0x2584,
    0x258C,
    0x2590,
    0x2580,
    // 0xE0..0xEF: р..я
    0x0440,
    0x0441,
    0x0442,
    0x0443,
    0x0444,
    0x0445,
    0x0446,
    0x0447,
    0x0448,
    0x0449,
    0x044A,
    0x044B,
    0x044C,
    0x044D,
    0x044E,
    0x044F,
    // 0xF0..0xFF
    0x0401,
    0x0451,
    0x0404,
    0x0454,
    0x0407,
    0x0457,
    0x040E,
    0x045E,
    0x00B0,
    0x2219,
    0x00B7,
    0x221A,
    0x2116,
    0x00A4,
    0x25A0,
    0x00A0,
};

// Decodes one UTF-8 sequence at s[i], advancing i; returns U+FFFD on error.
constexpr char32_t decode_utf8(const char* s, std::size_t n, std::size_t& i) {
    auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    char32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= n) return 0xFFFD;
        auto c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (c & 0x3F);
        ++i;
    }
    return cp;
}

template <std::size_t N>
struct Utf8Literal {
    char bytes[N]{};
    constexpr Utf8Literal(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
    }
};

template <std::size_t N>
constexpr std::size_t code_points(const Utf8Literal<N>& lit) {
    std::size_t count = 0;
    for (std::size_t i = 0; i + 1 < N; ++count) decode_utf8(lit.bytes, N - 1, i);
    return count;
}

template <Utf8Literal L>
constexpr auto convert() {
    std::array<char, code_points(L) + 1> out{};
    std::size_t j = 0;
    for (std::size_t i = 0; i + 1 < sizeof(L.bytes);) {
        int b = unicode_to_cp866(decode_utf8(L.bytes, sizeof(L.bytes) - 1, i));
        if (b < 0) throw "character has no code in CP866";  // compile-time error
        out[j++] = static_cast<char>(b);
    }
    return out;
}

template <Utf8Literal L>
inline constexpr auto converted = convert<L>();

}  // namespace cp866_detail

constexpr int unicode_to_cp866(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    for (int i = 0; i < 128; ++i)
        if (cp866_detail::high_half[i] == cp) return 0x80 + i;
    return -1;
}

// "Главное меню"_cp866 is a zero-terminated CP866 string with static storage.
template <cp866_detail::Utf8Literal L>
constexpr const char* operator""_cp866() {
    return cp866_detail::converted<L>.data();
}

}  // namespace pc
