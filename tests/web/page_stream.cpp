/*
 * Turns the bytes of an event stream into the state a page would show. wait_for reads through
 * connection_, cuts off each event that a blank line has ended and hands it to take, which updates
 * only the parts the event carries. taken_ marks where the next event starts, so half an event
 * stays until the rest has come.
 */
#include "page_stream.h"

namespace test {

using nlohmann::json;

PageStream::PageStream(std::uint16_t port, const std::string& cookie) : connection_(port) {
    // HTTP/1.0, so that the stream comes without chunks between its events.
    connection_.send("GET /events HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
                     "\r\nCookie: " + cookie + "\r\n\r\n");
}

void PageStream::take(const std::string& event) {
    const std::size_t at = event.find("\ndata: ");
    if (at == std::string::npos) return;
    const json data = json::parse(event.substr(at + 7), nullptr, false);
    if (data.is_discarded()) return;
    ++events_;
    if (data.contains("screen")) {
        screen_.clear();
        for (const json& row : data["screen"]["rows"]) {
            for (const json& run : row) screen_ += run[1].get<std::string>();
            screen_ += "\n";
        }
    }
    if (data.contains("status")) status_ = data["status"];
    if (data.contains("strokes")) {
        const json& s = data["strokes"];
        // The total the page holds, not this event's share: from 5 with two strokes gives 7.
        strokes_ = s["from"].get<std::size_t>() + s["s"].size();
    }
}

bool PageStream::wait_for(const std::function<bool(const PageStream&)>& shown) {
    for (;;) {
        const std::string& all = connection_.received();
        std::size_t end;
        while ((end = all.find("\n\n", taken_)) != std::string::npos) {
            take(all.substr(taken_, end - taken_));
            taken_ = end + 2;
        }
        // Asked only once all complete events are in, so a state that a later event has already
        // replaced can go unseen.
        if (shown(*this)) return true;
        if (!connection_.read_more()) return false;
    }
}

}  // namespace test
