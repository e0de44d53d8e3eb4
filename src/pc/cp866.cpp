/*
 * Converts text between CP866 bytes and UTF-8, one character at a time and without keeping state.
 * Bytes become code points by table lookup and go out through append_utf8. The way back decodes
 * each sequence and searches the same table in reverse, so both directions agree.
 */
#include "pc/cp866.h"

namespace pc {

namespace {
// The glyphs a PC shows for the control bytes 1..31.
constexpr char32_t low_glyphs[32] = {
    U' ',   0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
}  // namespace

char32_t cp866_to_unicode(std::uint8_t byte) {
    if (byte < 128) return byte;
    return cp866_detail::high_half[byte - 128];
}

char32_t cp866_glyph(std::uint8_t byte) {
    if (byte < 32) return low_glyphs[byte];
    if (byte == 127) return 0x2302;
    return cp866_to_unicode(byte);
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // The lead byte takes the bits above the low six: U+0416 becomes 0xD0 0x96.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string cp866_to_utf8(const std::string& cp866) {
    std::string out;
    for (char c : cp866) append_utf8(out, cp866_to_unicode(static_cast<std::uint8_t>(c)));
    return out;
}

std::string utf8_to_cp866(const std::string& utf8) {
    std::string out;
    // The loop has no step of its own: decode_utf8 moves i on by at least one byte, even on an
    // error.
    for (std::size_t i = 0; i < utf8.size();) {
        int b = unicode_to_cp866(cp866_detail::decode_utf8(utf8.data(), utf8.size(), i));
        // Invalid input arrives as U+FFFD, which the table lacks, so it also gives -1.
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

}  // namespace pc
