// The web face's server: libmicrohttpd in a thread of its own serves the
// page, its event stream and its keys, reading the run from a SnapshotBoard
// and handing keys on through a KeyQueue, so that the session never waits
// for a browser. One more thread wakes the waiting streams at most a few
// times a second when the board has changed.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "web/key_queue.h"
#include "web/snapshot_board.h"
#include "web/web_address.h"

namespace web {

struct ServerSettings {
    WebAddress address;
    std::string token;
    bool view_only = false;           // the page watches and cannot press keys
    std::string machine_name;         // the name the Host header may give; empty: gethostname()
    unsigned connection_limit = 128;  // pages, streams and idle connections together
    unsigned idle_timeout_s = 30;     // a connection that neither sends nor takes for so long is closed
    std::size_t request_memory = 16 * 1024;  // the request line and headers of one request
    std::chrono::milliseconds push_interval{250};
    std::chrono::milliseconds keep_alive{10'000};
};

class WebServer {
public:
    WebServer(SnapshotBoard& board, KeyQueue& keys, ServerSettings settings);
    ~WebServer();
    WebServer(const WebServer&) = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Listens and serves; false with `error` set when it cannot.
    bool start(std::string& error);
    // Ends every stream and stops serving; safe to call twice.
    void stop();

    std::uint16_t port() const;
    // The page's full address with its token, to open in a browser.
    std::string url() const;
    // How many event streams are open now.
    std::size_t streams() const;

    struct Impl;

private:
    bool start_threads(std::string& error);

    std::unique_ptr<Impl> impl_;
};

}  // namespace web
