// Keys of the host: a --keys list (the input up to its first zero byte) and
// terminal key codes (the rest, five bytes each: a key-code flag and a code).
// Whatever comes in, the keyboard must deliver whole PC keys: a 0 byte only
// as the first of an extended key's two bytes.
#include <string>
#include <string_view>

#include "fuzz_targets.h"
#include "terminal/keys.h"

namespace {

// An extended key's second byte is a scan code, never 0.
void check_whole_keys(const host::KeyBytes& bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != 0) continue;
        fuzz_check(i + 1 < bytes.size() && bytes[i + 1] != 0, "a 0 byte is followed by a scan code");
        ++i;
    }
}

void key_list(std::string_view list) {
    host::KeyBytes bytes{0x55};
    std::string error;
    const bool ok = host::parse_key_list(list, bytes, error);
    fuzz_check(ok == error.empty(), "a bad list, and only a bad list, gives a reason");
    if (!ok) return;
    fuzz_check(bytes.size() <= 2 * (list.size() + 1), "each entry is one key");
    check_whole_keys(bytes);
}

void terminal_keys(const std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at + 5 <= size; at += 5) {
        const bool is_key_code = (data[at] & 1) != 0;
        const std::uint32_t code = std::uint32_t{data[at + 1]} | std::uint32_t{data[at + 2]} << 8 |
                                   std::uint32_t{data[at + 3]} << 16 | std::uint32_t{data[at + 4]} << 24;
        const host::KeyBytes bytes = host::pc_key_bytes(is_key_code, code);
        fuzz_check(bytes.size() <= 2, "a terminal key is at most one PC key");
        check_whole_keys(bytes);
    }
}

}  // namespace

int fuzz_host_keys(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    key_list(input.substr(0, zero));
    if (zero != std::string_view::npos) terminal_keys(data + zero + 1, size - zero - 1);
    return 0;
}
