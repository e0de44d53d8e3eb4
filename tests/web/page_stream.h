// A page's event stream as a test reads it: each update event taken in as
// the page's script takes it (the screen's text, the latest status, the
// strokes), so that a test can wait for what a page would show.
#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "http_client.h"

namespace test {

class PageStream {
public:
    // Opens /events on `port` with the page's cookie `cookie` ("name=token").
    PageStream(std::uint16_t port, const std::string& cookie);

    // Reads events until `shown` holds of what the page would show (true),
    // or the stream ends or a generous while passes (false).
    bool wait_for(const std::function<bool(const PageStream&)>& shown);

    // The screen's 25 rows of text, one line each.
    const std::string& screen() const { return screen_; }
    const nlohmann::json& status() const { return status_; }
    std::size_t strokes() const { return strokes_; }
    std::size_t events() const { return events_; }

private:
    void take(const std::string& event);

    HttpConnection connection_;
    std::size_t taken_ = 0;  // bytes of received() already taken in
    std::string screen_;
    nlohmann::json status_ = nlohmann::json::object();
    std::size_t strokes_ = 0;
    std::size_t events_ = 0;
};

}  // namespace test
