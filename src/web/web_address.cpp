/*
 * Turns the operator's [ADDRESS:]PORT into a WebAddress and decides whether a Host header names
 * the page served there. Both directions read text strictly: a port must be digits to its end and
 * an address must satisfy inet_pton, so nothing is looked up in DNS. parse_web_address explains a
 * failure in `error`, while host_names_us just answers false.
 */
#include "web/web_address.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "base/format.h"

namespace web {

namespace {

// inet_pton wants all four decimal parts, so a short form such as "127.1" is no address here.
bool is_ipv4(const std::string& text) {
    in_addr a{};
    return inet_pton(AF_INET, text.c_str(), &a) == 1;
}

bool is_ipv6(const std::string& text) {
    in6_addr a{};
    return inet_pton(AF_INET6, text.c_str(), &a) == 1;
}

std::optional<std::uint16_t> port_of(std::string_view text) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end is checked because from_chars stops quietly at the first non-digit: "80x" would
    // otherwise be 80. "70000" fails the range, and a number too big for unsigned sets ec.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

std::string lower(std::string_view text) {
    std::string out(text);
    // tolower is undefined for negative values, hence the unsigned char.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The host part of a Host header and its port, the brackets of IPv6 taken off.
bool split_host(std::string_view host, std::string& name, std::optional<std::uint16_t>& port) {
    std::string_view port_text;
    bool has_port = false;
    // `host` must not be empty, which host_names_us checks before it calls.
    if (host.front() == '[') {
        const std::size_t close = host.find(']');
        if (close == std::string_view::npos) return false;
        // In "[::1]:8080" the bracket closes at 4, so the name is the 3 characters "::1" and the
        // rest is ":8080".
        name = std::string(host.substr(1, close - 1));
        const std::string_view rest = host.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            port_text = rest.substr(1);
            has_port = true;
        }
    } else {
        // Two colons without brackets are refused, as the port could not be told from the last
        // group of an IPv6 address.
        const std::size_t colon = host.find(':');
        if (colon != std::string_view::npos && host.find(':', colon + 1) != std::string_view::npos)
            return false;
        name = std::string(host.substr(0, colon));
        if (colon != std::string_view::npos) {
            port_text = host.substr(colon + 1);
            has_port = true;
        }
    }
    if (name.empty()) return false;
    if (has_port) {
        // A colon with nothing after it counts as a malformed port, not as a missing one.
        port = port_of(port_text);
        if (!port) return false;
    }
    return true;
}

}  // namespace

bool WebAddress::ipv6() const { return ip.find(':') != std::string::npos; }

bool WebAddress::loopback() const {
    if (ipv6()) return ip == "::1";
    return ip.rfind("127.", 0) == 0;
}

bool WebAddress::any() const { return ip == "0.0.0.0" || ip == "::"; }

std::optional<WebAddress> parse_web_address(std::string_view text, std::string& error) {
    WebAddress address;
    // Without a colon the whole text is the port and the address stays at its default, 127.0.0.1.
    std::string_view port_text = text;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find("]:");
        if (close == std::string_view::npos) {
            error = "an IPv6 address goes in brackets before its port: [::1]:8080";
            return std::nullopt;
        }
        address.ip = std::string(text.substr(1, close - 1));
        port_text = text.substr(close + 2);
        if (!is_ipv6(address.ip)) {
            error = base::format("'%s' is no IPv6 address", address.ip.c_str());
            return std::nullopt;
        }
    } else if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
        address.ip = lower(text.substr(0, colon));
        port_text = text.substr(colon + 1);
        // `ip` has to be numeric, as the socket address is made from it with inet_pton.
        if (address.ip == "localhost") address.ip = "127.0.0.1";
        // An unbracketed "::1:80" splits at its last colon and fails here, hence the hint about
        // brackets.
        if (!is_ipv4(address.ip)) {
            error =
                base::format("'%s' is no IPv4 address (an IPv6 one goes in brackets)", address.ip.c_str());
            return std::nullopt;
        }
    }
    const std::optional<std::uint16_t> port = port_of(port_text);
    if (!port) {
        // port_text is a view with no terminating zero, so its length goes along.
        error = base::format("'%.*s' is no port (0 to 65535)", static_cast<int>(port_text.size()),
                             port_text.data());
        return std::nullopt;
    }
    address.port = *port;
    return address;
}

std::string url_host(const WebAddress& address, std::uint16_t port) {
    // The brackets keep the address's own colons apart from the one before the port.
    const std::string ip = address.ipv6() ? "[" + address.ip + "]" : address.ip;
    return ip + ":" + std::to_string(port);
}

bool host_names_us(std::string_view host, const WebAddress& address, std::uint16_t port,
                   std::string_view machine_name) {
    std::string name;
    std::optional<std::uint16_t> named_port;
    if (host.empty() || !split_host(host, name, named_port)) return false;
    // Browsers leave the port out of Host when it is HTTP's default, so a missing one means 80.
    if (named_port.value_or(80) != port) return false;
    name = lower(name);
    const bool numeric = is_ipv4(name) || is_ipv6(name);
    if (numeric) {
        // Serving on every address, the page accepts any numeric Host: a literal address involves
        // no DNS name that could be rebound.
        if (address.any()) return true;
        if (name == address.ip) return true;
        return false;
    }
    if (name == "localhost") return address.loopback() || address.any();
    // A page served on loopback alone is not reached by the machine's name, so that name is
    // refused even when it matches.
    if (address.loopback()) return false;
    const std::string machine = lower(machine_name);
    // An empty machine name matches nothing; without that test a Host of ".local" would pass.
    return !machine.empty() && (name == machine || name == machine + ".local");
}

}  // namespace web
