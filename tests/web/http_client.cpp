/*
 * Speaks HTTP over a loopback TCP socket with the request's bytes sent exactly as given.
 * raw_request builds a request as one string; http_exchange sends it on a new HttpConnection,
 * reads until the server closes and cuts what came into a Reply. Reads append to received_, so a
 * marker or a head split over several reads is still found whole. Each wait for bytes has its own
 * bound of patience_ms, which starts anew whenever some arrive.
 */
#include "http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace test {

namespace {

// Long enough for a loaded machine; a test that waits so long has failed.
constexpr int patience_ms = 20'000;

}  // namespace

std::string Reply::header(std::string_view name) const {
    std::size_t at = 0;
    while ((at = head.find("\r\n", at)) != std::string::npos) {
        at += 2;
        const std::size_t colon = head.find(':', at);
        const std::size_t end = head.find("\r\n", at);
        // In a line without a colon, the one found lies past the line's end. The line is skipped:
        // at still points into it, so the next search finds its end and moves on.
        if (colon == std::string::npos || colon > end) continue;
        std::string key = head.substr(at, colon - at);
        if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            std::size_t value = colon + 1;
            while (value < end && head[value] == ' ') ++value;
            return head.substr(value, end - value);
        }
    }
    return "";
}

HttpConnection::HttpConnection(std::uint16_t port, int receive_buffer) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Set before connect, because TCP settles its window scaling while connecting.
    if (fd_ >= 0 && receive_buffer > 0)
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd_);
        fd_ = -1;
    }
}

HttpConnection::~HttpConnection() {
    if (fd_ >= 0) close(fd_);
}

bool HttpConnection::send(std::string_view bytes) {
    while (!bytes.empty()) {
        // send may take only a part, so the rest goes round again. MSG_NOSIGNAL makes a closed
        // peer an error here instead of a SIGPIPE that would end the test program.
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool HttpConnection::read_until(std::string_view marker) {
    while (received_.find(marker) == std::string::npos)
        if (!read_more()) return false;
    return true;
}

bool HttpConnection::read_more() {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, patience_ms) <= 0) return false;
    char buffer[65536];
    const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    received_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool HttpConnection::closed_by_server() {
    for (;;) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, patience_ms) <= 0) return false;
        char buffer[4096];
        const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        // An error such as a reset counts as closed, like an orderly end.
        if (n <= 0) return true;
        received_.append(buffer, static_cast<std::size_t>(n));
    }
}

std::string raw_request(std::string_view method, std::string_view path, std::string_view host,
                        std::string_view extra, std::string_view body) {
    std::string r;
    r.append(method).append(" ").append(path).append(" HTTP/1.1\r\nHost: ").append(host).append("\r\n");
    r.append(extra);
    if (!body.empty()) r.append("Content-Length: ").append(std::to_string(body.size())).append("\r\n");
    r.append("Connection: close\r\n\r\n").append(body);
    return r;
}

Reply http_exchange(std::uint16_t port, const std::string& request) {
    HttpConnection c(port);
    Reply reply;
    if (!c.connected() || !c.send(request)) return reply;
    c.closed_by_server();
    const std::string& all = c.received();
    const std::size_t end = all.find("\r\n\r\n");
    if (all.rfind("HTTP/1.", 0) != 0 || end == std::string::npos) return reply;
    // "HTTP/1.1 " is nine characters, so the status digits start at offset 9.
    reply.status = std::atoi(all.c_str() + 9);
    // The head keeps the line end of its last header, since header() looks for one after each
    // line.
    reply.head = all.substr(0, end + 2);
    reply.body = all.substr(end + 4);
    return reply;
}

}  // namespace test
