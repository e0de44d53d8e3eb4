// Where a page is served, as the operator names it ([ADDRESS:]PORT), and
// which Host headers name it: an address that a DNS name could be made to
// point at from elsewhere (DNS rebinding) is refused unless it is this one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace web {

struct WebAddress {
    std::string ip = "127.0.0.1";  // a numeric address; IPv6 without brackets
    std::uint16_t port = 0;        // 0: the system picks a free one
    bool ipv6() const;
    bool loopback() const;
    bool any() const;  // 0.0.0.0 or ::, every address of the machine
    bool operator==(const WebAddress&) const = default;
};

// "8080", "127.0.0.1:8080", "localhost:0", "0.0.0.0:8080", "[::1]:8080".
// None, with `error` set, for anything else.
std::optional<WebAddress> parse_web_address(std::string_view text, std::string& error);

// The address as it goes into a URL, with the port actually served.
std::string url_host(const WebAddress& address, std::uint16_t port);

// Whether a request's Host header names the page served on `address` at
// `port`: the address itself, "localhost" when that is served, any numeric
// address of the machine when it serves on all of them, or the
// machine's own name (`machine_name`, as gethostname() gives it, or with
// ".local" after it).
bool host_names_us(std::string_view host, const WebAddress& address, std::uint16_t port,
                   std::string_view machine_name);

}  // namespace web
