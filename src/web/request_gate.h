// What the server answers a request, decided before anything is served:
// the Host header must name us, the token must come in the cookie (or, on
// the first visit, in the address, which is then moved into the cookie),
// and a key needs the page's own header, a JSON body and, where the
// browser tells them, its own origin. No file of the machine is ever served.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "web/key_queue.h"
#include "web/web_address.h"

namespace web {

// A request as the server received it: the parts the gate looks at.
struct Request {
    std::string method;
    std::string path;                        // without the query
    std::optional<std::string> query_token;  // ?token=
    std::string host, cookie, origin, content_type, key_header, fetch_site;
    std::string body;
    bool body_too_large = false;
};

enum class Route { none, page, script, styles, events, key };

struct Verdict {
    int status = 200;
    Route route = Route::none;
    std::string location, set_cookie;  // a redirect's
    std::string reason;                // a refusal's, as its body
    KeyBytes key;                      // a key taken (204)
};

// What the gate holds a request against.
struct Gate {
    std::string token;
    WebAddress address;
    std::uint16_t port = 0;  // the port actually served
    std::string machine_name;
    bool view_only = false;
};

// The largest key request's body.
inline constexpr std::size_t key_body_limit = 256;

// The cookie that keeps the token: one a port, so that two pages served on
// one machine (a steering one and a watching one) keep their own.
std::string cookie_name(std::uint16_t port);

Verdict judge(const Gate& gate, const Request& request);

}  // namespace web
