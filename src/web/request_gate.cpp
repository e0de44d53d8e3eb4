/*
 * Decides what a request is answered before anything is served: judge takes the parts of a request
 * and returns a Verdict, which its caller carries out. Checks run from the general to the
 * particular: the Host, the method, the token, then the route, with judge_key as the last step for
 * a key. Each refusal returns at once, so the later checks may rely on the earlier ones.
 */
#include "web/request_gate.h"

#include <nlohmann/json.hpp>

#include "web/access_token.h"
#include "web/key_names.h"

namespace web {

namespace {

Verdict refuse(int status, std::string reason) {
    Verdict v;
    v.status = status;
    v.reason = std::move(reason);
    return v;
}

// Whether any cookie of the page's name carries the token.
bool cookie_has_token(const std::string& cookies, const std::string& name, const std::string& token) {
    // The scan goes on after a match, as several cookies may share the name and a stale one must
    // not hide a good one.
    bool found = false;
    std::size_t at = 0;
    while (at < cookies.size()) {
        std::size_t end = cookies.find(';', at);
        if (end == std::string::npos) end = cookies.size();
        // In "a=1; plotter-8080=T" the second pair starts with a space, which has to go before the
        // names can compare equal.
        std::string_view pair(cookies.data() + at, end - at);
        while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
        const std::size_t eq = pair.find('=');
        if (eq != std::string_view::npos && pair.substr(0, eq) == name)
            found = same_token(pair.substr(eq + 1), token) || found;
        at = end + 1;
    }
    return found;
}

Route route_of(const std::string& path) {
    if (path == "/") return Route::page;
    if (path == "/page.js") return Route::script;
    if (path == "/page.css") return Route::styles;
    if (path == "/events") return Route::events;
    if (path == "/key") return Route::key;
    return Route::none;
}

Verdict judge_key(const Gate& gate, const Request& request) {
    if (gate.view_only) return refuse(403, "this page only watches");
    // A form on another site cannot set this header, and a script there would first need a
    // preflight OPTIONS request, which judge refuses with 405.
    if (request.key_header != "1") return refuse(403, "a key needs the page's own header");
    if (!request.origin.empty() && request.origin != "http://" + request.host)
        return refuse(403, "a key from another site");
    if (!request.fetch_site.empty() && request.fetch_site != "same-origin")
        return refuse(403, "a key from another site");
    // A prefix test, so "application/json; charset=utf-8" passes too.
    if (request.content_type.rfind("application/json", 0) != 0) return refuse(415, "a key comes as JSON");
    if (request.body_too_large) return refuse(413, "too long for a key");
    // With exceptions turned off, malformed text gives a discarded value, which is no object and
    // so ends in the 400 below.
    const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (!body.is_object() || !body.contains("key") || !body["key"].is_string())
        return refuse(400, "no key named");
    const std::optional<KeyBytes> key = key_of_name(body["key"].get<std::string>());
    if (!key) return refuse(400, "no such key");
    Verdict v;
    v.status = 204;
    v.route = Route::key;
    v.key = *key;
    return v;
}

}  // namespace

std::string cookie_name(std::uint16_t port) { return "plotter-" + std::to_string(port); }

Verdict judge(const Gate& gate, const Request& request) {
    if (!host_names_us(request.host, gate.address, gate.port, gate.machine_name))
        return refuse(403, "this page is not served under that name");
    const Route route = route_of(request.path);
    const bool posts = route == Route::key;
    // HEAD passes wherever GET does; /key takes POST alone.
    if (request.method != (posts ? "POST" : "GET") && !(request.method == "HEAD" && !posts))
        return refuse(405, "not a method this page takes");

    if (route == Route::page && request.query_token) {
        if (!same_token(*request.query_token, gate.token)) return refuse(401, "wrong token");
        // The token leaves the address bar: the page is asked for again with
        // it in a cookie that no script and no other site's request sees.
        Verdict v;
        // 303 makes the browser GET "/" next, now without a token in the query, so that request is
        // judged by its cookie.
        v.status = 303;
        v.location = "/";
        v.set_cookie = cookie_name(gate.port) + "=" + gate.token + "; Path=/; HttpOnly; SameSite=Strict";
        return v;
    }
    if (!cookie_has_token(request.cookie, cookie_name(gate.port), gate.token))
        return refuse(401, "open the address with its token that the plotter program printed");
    if (route == Route::none) return refuse(404, "no such page");
    if (route == Route::key) return judge_key(gate, request);
    Verdict v;
    v.route = route;
    return v;
}

}  // namespace web
