// The secret a page must show: made from the system's random source at each
// start (or taken from the settings), and compared in constant time.
#pragma once

#include <string>
#include <string_view>

namespace web {

// 32 hexadecimal digits (128 bits) from getrandom(); empty if the system
// gave none, which the caller must treat as a failure.
std::string make_token();

// Whether `shown` is `token`, in a time that depends only on their lengths.
bool same_token(std::string_view shown, std::string_view token);

// Why `token` cannot guard a page (too short, or characters that cannot go
// into an address or a cookie as they are); empty when it can.
std::string token_refusal(std::string_view token);

}  // namespace web
