/*
 * Serves the page with libmicrohttpd, whose one internal thread runs the callbacks, next to a
 * pusher thread. on_request gathers a request's body, has judge decide and lets answer send the
 * result. For /events, send_events makes a StreamSlot that read_stream drains until there is
 * nothing to send, and then parks by suspending its connection; push_loop waits on the board and
 * resumes the parked ones. The server's mutex guards the slots, their `suspended` flags and
 * `stopping`, which is what lets stop() end parked streams before it stops the daemon.
 */
#include "web/web_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "web/event_stream.h"
#include "web/page_assets.h"
#include "web/request_gate.h"

namespace web {

// A stream and the connection it goes out on; `suspended` is guarded by the
// server's mutex, the rest belongs to the server's thread.
struct StreamSlot {
    WebServer::Impl* server;
    MHD_Connection* connection;
    EventStream stream;
    // Set together with the suspension and cleared by resume_all, so that each parking is matched
    // by one resume.
    bool suspended = false;
};

struct WebServer::Impl {
    Impl(SnapshotBoard& b, KeyQueue& k, ServerSettings s) : board(b), keys(k), settings(std::move(s)) {}

    // Board and queue are held by reference and must outlive the server, whose threads use them
    // until stop() has returned.
    SnapshotBoard& board;
    KeyQueue& keys;
    ServerSettings settings;
    Gate gate;
    MHD_Daemon* daemon = nullptr;
    std::thread pusher;
    // Atomic because the board's wait reads it under the board's mutex, not under the one below.
    std::atomic<bool> stop_pushing{false};
    std::condition_variable pusher_wake;
    mutable std::mutex mutex;
    // Apart from stop_pushing, as read_stream must test it under the same lock under which it
    // parks.
    bool stopping = false;
    // The streams whose response still exists: send_events adds them, and free_stream takes them
    // out and deletes them.
    std::set<StreamSlot*> slots;

    void push_loop();
    void resume_all();
};

namespace {

// The body of a request, gathered over the access handler's calls.
struct PendingRequest {
    std::string body;
    bool too_large = false;
};

std::string header(MHD_Connection* c, const char* name) {
    // A missing header reads as empty, which the gate takes as "not sent" for Origin and
    // Sec-Fetch-Site.
    const char* value = MHD_lookup_connection_value(c, MHD_HEADER_KIND, name);
    return value ? value : "";
}

// What every answer carries: nothing cached, sniffed, framed or referred.
void add_common_headers(MHD_Response* r) {
    MHD_add_response_header(r, "Cache-Control", "no-store");
    MHD_add_response_header(r, "X-Content-Type-Options", "nosniff");
    MHD_add_response_header(r, "X-Frame-Options", "DENY");
    MHD_add_response_header(r, "Referrer-Policy", "no-referrer");
}

MHD_Result send(MHD_Connection* c, int status, MHD_Response* r) {
    add_common_headers(r);
    const MHD_Result result = MHD_queue_response(c, static_cast<unsigned>(status), r);
    // Queuing takes a reference of its own, so this drops only ours; the caller must not touch `r`
    // after send().
    MHD_destroy_response(r);
    return result;
}

MHD_Result send_text(MHD_Connection* c, int status, const std::string& text) {
    const std::string body = text + "\n";
    MHD_Response* r =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_MUST_COPY);
    MHD_add_response_header(r, "Content-Type", "text/plain; charset=utf-8");
    return send(c, status, r);
}

MHD_Result send_asset(MHD_Connection* c, std::string_view body, const char* type) {
    MHD_Response* r =
        MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()), MHD_RESPMEM_PERSISTENT);
    MHD_add_response_header(r, "Content-Type", type);
    // Everything is denied unless named, inline scripts and styles included; connect-src is what
    // lets the page reach /events and /key.
    MHD_add_response_header(r, "Content-Security-Policy",
                            "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
                            "img-src 'self' data: blob:; base-uri 'none'; form-action 'none'; "
                            "frame-ancestors 'none'");
    return send(c, 200, r);
}

// Called on the server's thread whenever the connection can take more. Returning 0 is meant only
// for a connection just suspended; otherwise the library would call again at once and spin.
ssize_t read_stream(void* cls, std::uint64_t, char* buf, std::size_t max) {
    auto* slot = static_cast<StreamSlot*>(cls);
    std::size_t count = 0;
    switch (slot->stream.next(buf, max, count, EventStream::Clock::now())) {
        case EventStream::Next::bytes:
            return static_cast<ssize_t>(count);
        case EventStream::Next::end:
            return MHD_CONTENT_READER_END_OF_STREAM;
        case EventStream::Next::wait:
            break;
    }
    // One lock covers the test and the parking. stop() sets `stopping` under it, so a stream
    // either sees the flag and ends, or is already marked for the last resume_all.
    std::lock_guard lock(slot->server->mutex);
    if (slot->server->stopping) return MHD_CONTENT_READER_END_OF_STREAM;
    // Parked until the pusher sees a change (or a keep-alive is due): a
    // page costs nothing while the run stands still.
    slot->suspended = true;
    MHD_suspend_connection(slot->connection);
    return 0;
}

// Runs when the response is destroyed, whether the stream ended or the page went away. The slot
// leaves the set before it is deleted, so resume_all cannot meet a dangling pointer.
void free_stream(void* cls) {
    auto* slot = static_cast<StreamSlot*>(cls);
    {
        std::lock_guard lock(slot->server->mutex);
        slot->server->slots.erase(slot);
    }
    delete slot;
}

MHD_Result send_events(WebServer::Impl& server, MHD_Connection* c) {
    // On a first connection the header is empty, which parses to the position of a stream that has
    // sent nothing.
    const StreamPosition from = parse_position(header(c, "Last-Event-ID"));
    auto* slot = new StreamSlot{&server, c,
                                EventStream(server.board, from, server.settings.view_only,
                                            server.settings.push_interval, server.settings.keep_alive)};
    MHD_Response* r =
        MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 32 * 1024, read_stream, slot, free_stream);
    if (!r) {
        // With no response, free_stream will not be called, so the slot is deleted here; it is not
        // in the set yet.
        delete slot;
        return MHD_NO;
    }
    {
        // The lock must be released before send(): if queuing fails, destroying the response runs
        // free_stream, which takes the same mutex.
        std::lock_guard lock(server.mutex);
        server.slots.insert(slot);
    }
    MHD_add_response_header(r, "Content-Type", "text/event-stream; charset=utf-8");
    return send(c, 200, r);
}

Request request_of(MHD_Connection* c, const char* url, const char* method, const PendingRequest& pending) {
    Request r;
    r.method = method;
    r.path = url;
    // Left unset when the address has no token, so that judge turns to the cookie.
    if (const char* token = MHD_lookup_connection_value(c, MHD_GET_ARGUMENT_KIND, "token"))
        r.query_token = token;
    r.host = header(c, MHD_HTTP_HEADER_HOST);
    r.cookie = header(c, MHD_HTTP_HEADER_COOKIE);
    r.origin = header(c, MHD_HTTP_HEADER_ORIGIN);
    r.content_type = header(c, MHD_HTTP_HEADER_CONTENT_TYPE);
    r.key_header = header(c, "X-Plotter-Key");
    r.fetch_site = header(c, "Sec-Fetch-Site");
    r.body = pending.body;
    r.body_too_large = pending.too_large;
    return r;
}

MHD_Result answer(WebServer::Impl& server, MHD_Connection* c, const Verdict& v) {
    if (v.status == 303) {
        MHD_Response* r = MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT);
        MHD_add_response_header(r, "Location", v.location.c_str());
        MHD_add_response_header(r, "Set-Cookie", v.set_cookie.c_str());
        return send(c, 303, r);
    }
    if (v.status >= 400) return send_text(c, v.status, v.reason);
    switch (v.route) {
        case Route::page:
            return send_asset(c, page_html(), "text/html; charset=utf-8");
        case Route::script:
            return send_asset(c, page_script(), "text/javascript; charset=utf-8");
        case Route::styles:
            return send_asset(c, page_styles(), "text/css; charset=utf-8");
        case Route::events:
            return send_events(server, c);
        case Route::key:
            // The verdict is already 204, but a queue that refuses the key turns it into a 503,
            // and the page learns that the key was not taken.
            if (!server.keys.push(v.key)) return send_text(c, 503, "too many keys waiting");
            return send(c, 204, MHD_create_response_from_buffer(0, nullptr, MHD_RESPMEM_PERSISTENT));
        case Route::none:
            break;
    }
    return send_text(c, 404, "no such page");
}

// Called several times for one request: first with *con_cls null, then once for each piece of
// body, and at last with *upload_size at 0, when the answer is due.
MHD_Result on_request(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                      const char* upload, std::size_t* upload_size, void** con_cls) {
    auto& server = *static_cast<WebServer::Impl*>(cls);
    auto* pending = static_cast<PendingRequest*>(*con_cls);
    if (!pending) {
        pending = new PendingRequest;
        *con_cls = pending;
        const std::string length = header(c, MHD_HTTP_HEADER_CONTENT_LENGTH);
        std::size_t declared = 0;
        const auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), declared);
        // An absent length is no fault, but one that overflows is too large; the body is counted
        // below as well, since a chunked one declares no length.
        if (!length.empty() && (ec != std::errc() || declared > key_body_limit)) pending->too_large = true;
        return MHD_YES;
    }
    // An oversized body is still read to its end but not kept: with 200 bytes held, a piece of 57
    // passes the limit of 256 and is dropped. Setting *upload_size to 0 tells the library the
    // piece was consumed.
    if (*upload_size > 0) {
        if (pending->body.size() + *upload_size > key_body_limit)
            pending->too_large = true;
        else
            pending->body.append(upload, *upload_size);
        *upload_size = 0;
        return MHD_YES;
    }
    return answer(server, c, judge(server.gate, request_of(c, url, method, *pending)));
}

void on_completed(void*, MHD_Connection*, void** con_cls, MHD_RequestTerminationCode) {
    // Runs however the request ended, also when the connection broke before an answer; deleting a
    // null pointer does nothing.
    delete static_cast<PendingRequest*>(*con_cls);
    *con_cls = nullptr;
}

void no_log(void*, const char*, va_list) {}

// `a.ip` must already be a numeric address, as parse_web_address leaves it. sockaddr_storage has
// room for either family.
sockaddr_storage socket_address(const WebAddress& a) {
    sockaddr_storage storage{};
    if (a.ipv6()) {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(a.port);
        inet_pton(AF_INET6, a.ip.c_str(), &in6->sin6_addr);
    } else {
        auto* in4 = reinterpret_cast<sockaddr_in*>(&storage);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(a.port);
        inet_pton(AF_INET, a.ip.c_str(), &in4->sin_addr);
    }
    return storage;
}

std::string machine_name() {
    char name[256] = {};
    // A truncated name may come back without its terminating zero, so the last byte of the zeroed
    // buffer is kept out of reach. A failure gives an empty name, which no Host matches.
    if (gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace

void WebServer::Impl::resume_all() {
    // Gathered under the lock and resumed after it, because the thread this wakes soon wants the
    // same mutex in read_stream.
    std::vector<MHD_Connection*> parked;
    {
        std::lock_guard lock(mutex);
        for (StreamSlot* slot : slots) {
            if (!slot->suspended) continue;
            slot->suspended = false;
            parked.push_back(slot->connection);
        }
    }
    // A suspended connection is not closed by the server's thread, so each
    // is still there to resume.
    for (MHD_Connection* c : parked) MHD_resume_connection(c);
}

// Wakes the parked streams once a push interval when the board changed,
// and once a keep-alive interval in any case.
void WebServer::Impl::push_loop() {
    std::uint64_t seen = board.changes();
    while (!stop_pushing) {
        const std::uint64_t now = board.wait_for_change(seen, settings.keep_alive, stop_pushing);
        if (stop_pushing) break;
        // Changes that arrive during the pause below are not lost: if `seen` is 7 and the count
        // reaches 10 meanwhile, the next wait returns at once and one resume serves all three.
        seen = now;
        resume_all();
        std::unique_lock lock(mutex);
        // This pause also paces the loop once the board is closed, when wait_for_change no longer
        // blocks.
        pusher_wake.wait_for(lock, settings.push_interval, [&] { return stop_pushing.load(); });
    }
}

WebServer::WebServer(SnapshotBoard& board, KeyQueue& keys, ServerSettings settings)
    : impl_(std::make_unique<Impl>(board, keys, std::move(settings))) {}

// The pusher has to be joined before Impl goes, as destroying a joinable std::thread terminates
// the program.
WebServer::~WebServer() { stop(); }

bool WebServer::start(std::string& error) {
    Impl& s = *impl_;
    if (s.keys.fd() < 0) {
        error = "no event descriptor for the page's keys";
        return false;
    }
    // The server's threads take none of the process's signals: they stay
    // with the thread that runs the program, whose handlers expect them.
    sigset_t all, before;
    sigfillset(&all);
    // New threads inherit the mask of the thread that creates them, so it is set around
    // start_threads and restored whether that succeeds or not.
    pthread_sigmask(SIG_BLOCK, &all, &before);
    const bool started = start_threads(error);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

bool WebServer::start_threads(std::string& error) {
    Impl& s = *impl_;
    const WebAddress& a = s.settings.address;
    sockaddr_storage storage = socket_address(a);
    // MHD_suspend_connection works only on a daemon started with MHD_ALLOW_SUSPEND_RESUME.
    const unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME |
                           (a.ipv6() ? MHD_USE_IPv6 : 0);
    // The options are variadic and nothing converts them: the connection limit and the timeout
    // must be unsigned int, the memory limit size_t. The socket address given here decides the
    // port, not a.port.
    s.daemon = MHD_start_daemon(flags, a.port, nullptr, nullptr, on_request, &s,                //
                                MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&storage),    //
                                MHD_OPTION_CONNECTION_LIMIT, s.settings.connection_limit,       //
                                MHD_OPTION_CONNECTION_TIMEOUT, s.settings.idle_timeout_s,       //
                                MHD_OPTION_CONNECTION_MEMORY_LIMIT, s.settings.request_memory,  //
                                MHD_OPTION_NOTIFY_COMPLETED, on_completed, &s,                  //
                                MHD_OPTION_EXTERNAL_LOGGER, no_log, nullptr,                    //
                                MHD_OPTION_END);
    if (!s.daemon) {
        error = "cannot serve the page on " + url_host(a, a.port) + ": " + std::strerror(errno);
        return false;
    }
    s.gate.token = s.settings.token;
    s.gate.address = a;
    s.gate.port = port();
    s.gate.machine_name = s.settings.machine_name.empty() ? machine_name() : s.settings.machine_name;
    s.gate.view_only = s.settings.view_only;
    // Started last, so a daemon that failed to start leaves no thread behind to join.
    s.pusher = std::thread([&s] { s.push_loop(); });
    return true;
}

void WebServer::stop() {
    Impl& s = *impl_;
    // Makes a second call harmless, such as the destructor's after an explicit stop().
    if (!s.daemon) return;
    // Set before either wake, because both of the pusher's waits test it when they wake.
    s.stop_pushing = true;
    s.board.wake_waiters();
    {
        // Taking the mutex here also keeps the notification below from falling between the
        // pusher's look at stop_pushing and its sleep.
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    s.pusher_wake.notify_all();
    if (s.pusher.joinable()) s.pusher.join();
    // No stream parks any more; those parked are woken to end.
    s.resume_all();
    // The library wants no connection still suspended at this point. The mutex must be free too,
    // since ending the streams runs free_stream.
    MHD_stop_daemon(s.daemon);
    s.daemon = nullptr;
}

std::uint16_t WebServer::port() const {
    if (!impl_->daemon) return 0;
    // Asks for the port really bound, which differs from the settings when they say 0 and the
    // system picks one.
    const MHD_DaemonInfo* info = MHD_get_daemon_info(impl_->daemon, MHD_DAEMON_INFO_BIND_PORT);
    return info ? info->port : 0;
}

std::string WebServer::url() const {
    // Only meaningful while the server runs, as port() is 0 before start() and after stop(). The
    // result carries the token, so whoever has it can open the page.
    return "http://" + url_host(impl_->settings.address, port()) + "/?token=" + impl_->settings.token;
}

std::size_t WebServer::streams() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->slots.size();
}

}  // namespace web
