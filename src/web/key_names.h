// The keys a page may press, by the names its script sends: the arrows,
// Enter, Esc, Space, and O (the resume offer's "from the origin").
#pragma once

#include <optional>
#include <string_view>

#include "web/key_queue.h"

namespace web {

// The PC key of a page's key name; none for a name it does not know.
std::optional<KeyBytes> key_of_name(std::string_view name);

}  // namespace web
