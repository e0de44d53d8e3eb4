// A plain HTTP client for the web face's tests, on a loopback socket: a
// request written as it goes on the wire, the reply read as it comes, so
// that a test can send what no browser would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace test {

struct Reply {
    int status = 0;  // 0: the server closed without an answer
    std::string head, body;
    // A header's value, or "" (the first one of its name, any case).
    std::string header(std::string_view name) const;
};

class HttpConnection {
public:
    // `receive_buffer` (bytes, if not 0) bounds what the socket takes in
    // unread, so that a test that reads nothing fills it soon.
    explicit HttpConnection(std::uint16_t port, int receive_buffer = 0);
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    bool connected() const { return fd_ >= 0; }
    bool send(std::string_view bytes);
    // Reads until `marker` has come (true), the peer closed or a generous
    // while passed (false). What came is in received().
    bool read_until(std::string_view marker);
    // Reads what comes next, waiting a generous while: false when the peer
    // closed or nothing came.
    bool read_more();
    // Whether the server closes the connection within a generous while.
    bool closed_by_server();
    const std::string& received() const { return received_; }
    void forget_received() { received_.clear(); }

private:
    int fd_ = -1;
    std::string received_;
};

// A request line and its headers: GET `path` with Host `host`, and `extra`
// header lines (each ending in \r\n), then a blank line and `body`.
std::string raw_request(std::string_view method, std::string_view path, std::string_view host,
                        std::string_view extra = "", std::string_view body = "");

// Sends `request` on a new connection and reads the whole reply.
Reply http_exchange(std::uint16_t port, const std::string& request);

}  // namespace test
