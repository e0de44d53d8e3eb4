// What the server answers, decided before anything is served: the Host,
// the token (in the address once, then in the cookie), and what a key
// request must carry so that no other site can press one.
#include <gtest/gtest.h>

#include "web/request_gate.h"

namespace {

using web::Request;
using web::Route;

constexpr const char* token = "0123456789abcdef0123456789abcdef";

// The port matters twice: it is part of the Host that is accepted and of the cookie's name,
// plotter-8080.
web::Gate gate(bool view_only = false) {
    web::Gate g;
    g.token = token;
    g.address = {"127.0.0.1", 0};
    g.port = 8080;
    g.machine_name = "workshop-pc";
    g.view_only = view_only;
    return g;
}

// A request that passes the gate as it stands, so that a test can spoil one thing at a time. The
// token's cookie comes second, after one the gate has to pass over.
Request request(const char* method, const char* path) {
    Request r;
    r.method = method;
    r.path = path;
    r.host = "127.0.0.1:8080";
    r.cookie = std::string("theme=dark; plotter-8080=") + token;
    return r;
}

// Adds to request() what a key press must carry. The name goes into the JSON unescaped, so it must
// hold no quote or backslash.
Request key(const char* name) {
    Request r = request("POST", "/key");
    r.key_header = "1";
    r.content_type = "application/json";
    r.origin = "http://127.0.0.1:8080";
    r.fetch_site = "same-origin";
    r.body = std::string("{\"key\":\"") + name + "\"}";
    return r;
}

// A right token in the address is answered with a redirect to the bare path and the cookie, so the
// address the browser ends on no longer shows the token.
TEST(RequestGate, TheFirstVisitMovesTheTokenIntoACookie) {
    Request first = request("GET", "/");
    first.cookie.clear();
    first.query_token = token;
    const web::Verdict v = web::judge(gate(), first);
    EXPECT_EQ(v.status, 303);
    EXPECT_EQ(v.location, "/");
    EXPECT_EQ(v.set_cookie, std::string("plotter-8080=") + token + "; Path=/; HttpOnly; SameSite=Strict");

    // Changes only the last of the 32 characters, from f to 0: a token that is nearly right is
    // still refused.
    first.query_token = std::string(token).replace(31, 1, "0");
    EXPECT_EQ(web::judge(gate(), first).status, 401);
}

TEST(RequestGate, EveryRouteNeedsTheTokenAndTheRightHost) {
    struct Case {
        const char* method;
        const char* path;
        Route route;
    };
    const Case routes[] = {{"GET", "/", Route::page},
                           {"GET", "/page.js", Route::script},
                           {"GET", "/page.css", Route::styles},
                           {"GET", "/events", Route::events},
                           {"HEAD", "/", Route::page}};
    for (const Case& c : routes) {
        Request r = request(c.method, c.path);
        EXPECT_EQ(web::judge(gate(), r).route, c.route) << c.path;
        // In turn: no cookie, an empty token, the right token under another port's name, a wrong
        // last digit, and the right token with one digit too many. The last would pass if only the
        // beginning were compared.
        for (const char* cookie : {"", "plotter-8080=", "plotter-8081=0123456789abcdef0123456789abcdef",
                                   "plotter-8080=0123456789abcdef0123456789abcdee",
                                   "plotter-8080=0123456789abcdef0123456789abcdef0"}) {
            r.cookie = cookie;
            EXPECT_EQ(web::judge(gate(), r).status, 401) << c.path << " with " << cookie;
        }
        // Built anew, because the loop above left a bad cookie in r; the refusal must come from
        // the Host alone.
        r = request(c.method, c.path);
        r.host = "rebound.example:8080";
        EXPECT_EQ(web::judge(gate(), r).status, 403) << c.path;
    }
    // No file of the machine, by any path.
    for (const char* path : {"/etc/passwd", "/../etc/passwd", "/page.js/../x", "//", "/index.html"})
        EXPECT_EQ(web::judge(gate(), request("GET", path)).status, 404) << path;
    // A path the server knows gives 405 for a wrong method, where an unknown path gives 404.
    EXPECT_EQ(web::judge(gate(), request("POST", "/")).status, 405);
    EXPECT_EQ(web::judge(gate(), request("GET", "/key")).status, 405);
    EXPECT_EQ(web::judge(gate(), request("DELETE", "/events")).status, 405);
}

TEST(RequestGate, AKeyFromThePageIsTaken) {
    struct Case {
        const char* name;
        web::KeyBytes bytes;
    };
    // The arrows are two bytes, 0 and a scan code, as the PC keyboard delivers them; the others
    // are one character byte.
    const Case keys[] = {{"up", {0, 72}}, {"down", {0, 80}}, {"left", {0, 75}}, {"right", {0, 77}},
                         {"enter", {13}}, {"esc", {27}},     {"space", {32}},   {"o", {'o'}}};
    for (const Case& c : keys) {
        const web::Verdict v = web::judge(gate(), key(c.name));
        EXPECT_EQ(v.status, 204) << c.name << ": " << v.reason;
        EXPECT_EQ(v.key, c.bytes) << c.name;
    }
    // A browser that sends neither Origin nor Sec-Fetch-Site is taken too.
    Request plain = key("up");
    // Both are checked only when present. The key header and the content type are still there and
    // still needed.
    plain.origin.clear();
    plain.fetch_site.clear();
    EXPECT_EQ(web::judge(gate(), plain).status, 204);
}

// What another site's form or script could send, and what no key is.
TEST(RequestGate, AKeyNeedsThePagesOwnHeaderAndBody) {
    struct Case {
        const char* why;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*change)(Request&);
        int status;
    };
    const Case cases[] = {
        {"no key header", [](Request& r) { r.key_header.clear(); }, 403},
        {"another key header", [](Request& r) { r.key_header = "yes"; }, 403},
        {"another origin", [](Request& r) { r.origin = "http://evil.example"; }, 403},
        {"a cross-site fetch", [](Request& r) { r.fetch_site = "cross-site"; }, 403},
        {"a form's body", [](Request& r) { r.content_type = "application/x-www-form-urlencoded"; }, 415},
        {"no content type", [](Request& r) { r.content_type.clear(); }, 415},
        {"too long", [](Request& r) { r.body_too_large = true; }, 413},
        {"not JSON", [](Request& r) { r.body = "key=up"; }, 400},
        {"no key named", [](Request& r) { r.body = "{\"k\":\"up\"}"; }, 400},
        {"a number", [](Request& r) { r.body = "{\"key\":13}"; }, 400},
        {"no such key", [](Request& r) { r.body = "{\"key\":\"f1\"}"; }, 400},
        {"an array", [](Request& r) { r.body = "[\"up\"]"; }, 400},
        {"no cookie", [](Request& r) { r.cookie.clear(); }, 401},
    };
    for (const Case& c : cases) {
        // Each case starts from a key press that would be taken and changes one thing, so the
        // status belongs to that change.
        Request r = key("up");
        c.change(r);
        const web::Verdict v = web::judge(gate(), r);
        EXPECT_EQ(v.status, c.status) << c.why;
        // A refusal must carry no key bytes, so that a caller looking only at the key has nothing
        // to press.
        EXPECT_TRUE(v.key.empty()) << c.why;
    }
    // With view_only, a key press that is right in every other way is refused, while the event
    // stream stays open to the same cookie.
    const web::Verdict watching = web::judge(gate(true), key("space"));
    EXPECT_EQ(watching.status, 403);
    EXPECT_EQ(web::judge(gate(true), request("GET", "/events")).route, Route::events);
}

}  // namespace
