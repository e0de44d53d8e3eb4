// Requests to the web face: the input is a request line, header lines and a
// body, as a browser or anyone on the network may send them. Whatever comes,
// only a request that names this host and shows the token is served, only a
// page's own key request presses a key (a whole PC key), an event id gives
// a position or none, and the events the page is sent are valid JSON.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "fuzz_targets.h"
#include "web/access_token.h"
#include "web/page_events.h"
#include "web/request_gate.h"
#include "web/web_address.h"

namespace {

constexpr std::string_view token = "0123456789abcdef0123456789abcdef";

// Cuts the first line off rest, without its newline. With no newline left, all of rest is the line
// and rest becomes empty, so a loop over lines ends.
std::string_view next_line(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return line;
}

// The view is passed by value, so the lines consumed here are still in the caller's view for
// check_events(). A repeated header keeps its last value.
web::Request request_of(std::string_view input, std::string& last_event_id) {
    web::Request r;
    const std::string_view first = next_line(input);
    const std::size_t space = first.find(' ');
    r.method = std::string(first.substr(0, space));
    std::string target = space == std::string_view::npos ? "" : std::string(first.substr(space + 1));
    // "GET /a?token=xyz" gives the path "/a" and the query token "xyz": 7 is the length of
    // "?token=". The token is copied out before resize() cuts it off the target.
    if (const std::size_t q = target.find("?token="); q != std::string::npos) {
        r.query_token = target.substr(q + 7);
        target.resize(q);
    }
    r.path = target;
    while (!input.empty()) {
        const std::string_view line = next_line(input);
        if (line.empty()) break;
        // A line without ": " is all name with an empty value, so a bare "Host" sets an empty
        // host.
        const std::size_t colon = line.find(": ");
        const std::string_view name = line.substr(0, colon);
        const std::string value = colon == std::string_view::npos ? "" : std::string(line.substr(colon + 2));
        if (name == "Host") r.host = value;
        if (name == "Cookie") r.cookie = value;
        if (name == "Origin") r.origin = value;
        if (name == "Content-Type") r.content_type = value;
        if (name == "X-Plotter-Key") r.key_header = value;
        if (name == "Sec-Fetch-Site") r.fetch_site = value;
        if (name == "Last-Event-ID") last_event_id = value;
    }
    // One byte past the limit is the most that is copied; the flag comes from the full size left
    // behind the headers.
    r.body = std::string(input.substr(0, web::key_body_limit + 1));
    r.body_too_large = input.size() > web::key_body_limit;
    return r;
}

// Sorts verdicts by status: 400 and above is a refusal, 303 answers a token given in the query,
// and anything else must already carry the token in its cookie. The host check comes first for
// both accepted cases.
void check_verdict(const web::Gate& gate, const web::Request& r, const web::Verdict& v) {
    if (v.status >= 400) {
        fuzz_check(v.route == web::Route::none && v.key.empty(), "a refusal serves nothing");
        return;
    }
    fuzz_check(web::host_names_us(r.host, gate.address, gate.port, gate.machine_name),
               "served only to its host");
    if (v.status == 303) {
        fuzz_check(r.query_token && *r.query_token == token, "the cookie only for the token");
        return;
    }
    fuzz_check(r.cookie.find(std::string(token)) != std::string::npos, "served only with the token");
    fuzz_check(v.route != web::Route::none, "a route served is one of the page's");
    if (v.route != web::Route::key) {
        fuzz_check(v.key.empty(), "only a key request presses a key");
        return;
    }
    fuzz_check(!gate.view_only && r.key_header == "1" && r.method == "POST", "a key only from the page");
    fuzz_check(r.content_type.rfind("application/json", 0) == 0 && !r.body_too_large, "a key only as JSON");
    // One byte, or a zero followed by a nonzero code: {0, 72} passes, {0, 0} and {72, 0} do not.
    fuzz_check(v.key.size() == 1 || (v.key.size() == 2 && v.key[0] == 0 && v.key[1] != 0), "a whole PC key");
}

void check_events(std::string_view input, const std::string& last_event_id) {
    web::SnapshotBoard board;
    web::FaceState face;
    for (std::size_t i = 0; i < face.cells.size() && i < input.size(); ++i)
        face.cells[i] = static_cast<std::uint8_t>(input[i]);
    face.status.line = std::string(input.substr(0, 200));  // any bytes, UTF-8 or not
    face.offer =
        web::ResumeOffer{std::string(input.substr(0, 40)), {{std::string(input.substr(0, 9)), "esc"}}};
    // The snapshot and the stroke go in before catch_up(), so that the event is built from a board
    // that has been given both.
    board.publish(face);
    board.add_strokes({{web::StrokeKind::done, static_cast<std::int32_t>(input.size()), -1, 0, 2147483647}});
    const web::StreamPosition from = web::parse_position(last_event_id);
    const std::string event = web::update_event(board.catch_up(from, web::strokes_per_event), true, false);
    const std::size_t data = event.find("\ndata: ");
    fuzz_check(data != std::string::npos && event.ends_with("\n\n"), "an event is whole");
    // 7 skips "\ndata: " and 9 adds the two closing newlines: "id: 1\ndata: {}\n\n" has size 16
    // with data at 5, which leaves 2 characters, "{}".
    const std::string body = event.substr(data + 7, event.size() - data - 9);
    fuzz_check(body.find('\n') == std::string::npos, "an event's data is one line");
    // With exceptions off, parse() returns a discarded value for bad JSON instead of throwing.
    fuzz_check(!nlohmann::json::parse(body, nullptr, false).is_discarded(), "an event's data is JSON");
}

}  // namespace

int fuzz_web_requests(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    web::Gate gate;
    gate.token = std::string(token);
    gate.port = 8080;
    gate.machine_name = "workshop-pc";
    gate.view_only = size > 0 && (data[0] & 1) != 0;
    static const web::WebAddress served[] = {
        {"127.0.0.1", 0}, {"0.0.0.0", 0}, {"192.168.1.20", 0}, {"::1", 0}};
    gate.address = served[size > 0 ? (data[0] >> 1) & 3 : 0];
    // The request line read as an address the operator named, too.
    std::string_view rest = input;
    std::string error;
    const std::optional<web::WebAddress> named = web::parse_web_address(next_line(rest), error);
    fuzz_check(named.has_value() == error.empty(), "an address, or a reason");

    std::string last_event_id;
    // Fills last_event_id as well, so it has to run before check_events().
    const web::Request r = request_of(input, last_event_id);
    check_verdict(gate, r, web::judge(gate, r));
    check_events(input, last_event_id);
    return 0;
}
