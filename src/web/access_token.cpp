/*
 * Draws a token from the kernel, compares two and vets one, in functions that share no state; a
 * drawn token, 32 hex digits, passes the vetting.
 */
#include "web/access_token.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace web {

std::string make_token() {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
        // A signal came before any byte did, so the same request is made again; a short read goes
        // on from `got`.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        got += static_cast<std::size_t>(n);
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    for (const std::uint8_t b : bytes) {
        // High half first: 0x3f becomes "3f".
        token += digits[b >> 4];
        token += digits[b & 15];
    }
    return token;
}

bool same_token(std::string_view shown, std::string_view token) {
    // Two empty strings would compare equal below, so the empty result of a failed make_token() is
    // refused here.
    if (shown.size() != token.size() || token.empty()) return false;
    unsigned char differ = 0;
    for (std::size_t i = 0; i < token.size(); ++i) differ |= static_cast<unsigned char>(shown[i] ^ token[i]);
    return differ == 0;
}

std::string token_refusal(std::string_view token) {
    if (token.size() < 16) return "a web token needs at least 16 characters";
    for (const char c : token) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (!plain) return "a web token may hold only letters, digits and - _ . ~";
    }
    return {};
}

}  // namespace web
