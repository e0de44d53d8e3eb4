/*
 * Finds a page's key name in a small fixed table, by exact match with case counting.
 */
#include "web/key_names.h"

#include <array>
#include <utility>

namespace web {

std::optional<KeyBytes> key_of_name(std::string_view name) {
    // Built once, on the first call; a hit returns a copy of its bytes.
    static const std::array<std::pair<std::string_view, KeyBytes>, 8> keys{{
        {"up", {0, 72}},
        {"down", {0, 80}},
        {"left", {0, 75}},
        {"right", {0, 77}},
        {"enter", {13}},
        {"esc", {27}},
        {"space", {32}},
        {"o", {'o'}},
    }};
    for (const auto& [key_name, bytes] : keys)
        if (key_name == name) return bytes;
    return std::nullopt;
}

}  // namespace web
