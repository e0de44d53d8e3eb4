/*
 * Carries a run's state to its web pages and brings their keys back. The servers share one board,
 * which takes the screen, status and strokes, and one key queue. The queue's descriptor wakes the
 * event loop, whose callback moves the keys into arrived_ for take_keys(). start() comes first, as
 * it makes the servers and the watch that keys depend on; stop() removes the watch, then closes
 * the board and the servers.
 */
#include "session/parts/web_face.h"

#include <poll.h>

#include <algorithm>
#include <limits>

#include "dryrun/job_estimate.h"
#include "web/access_token.h"
#include "web/web_address.h"

namespace host {

namespace {

// Often enough that a page follows the plot as the terminal does; the
// event streams send at most four times a second whatever comes in.
constexpr std::uint64_t publish_interval_us = 100'000;
// Keys from pages waiting for the program: as many as a page may queue.
constexpr std::size_t most_waiting_key_bytes = 128;

// Limits a value to the 32-bit range instead of letting it wrap: 3,000,000,000 becomes
// 2,147,483,647.
std::int32_t clamped(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

web::Stroke stroke_of(sim::Point from, sim::Point to, web::StrokeKind kind) {
    return {kind, clamped(from.x), clamped(from.y), clamped(to.x), clamped(to.y)};
}

web::StatusFields fields_of(const RunStatus& s) {
    web::StatusFields f;
    f.line = status_line(s);
    f.link = s.link + ", " + activity_text(s.activity);
    f.frames = static_cast<std::int64_t>(s.frames);
    f.replies = static_cast<std::int64_t>(s.replies);
    f.timeouts = static_cast<std::int64_t>(s.timeouts);
    if (s.job) {
        f.job_sent = static_cast<std::int64_t>(s.job->frames);
        // Without a known total or time left, these fields keep their defaults.
        if (s.job->total) f.job_total = static_cast<std::int64_t>(*s.job->total);
        if (s.job->ticks_left) f.time_left = duration_text(*s.job->ticks_left);
    }
    f.paused = s.paused;
    f.held = s.held;
    f.notice = s.notice;
    f.message = s.message;
    return f;
}

// The keys that answer the journal's offer, as its text names them (a job
// with a frame in doubt is not resumed where it stopped: no Space).
web::ResumeOffer offer_of(const std::string& text) {
    web::ResumeOffer offer{text, {}};
    // The word is looked for in the notice itself, so rewording that text can take this choice
    // away.
    if (text.find("Space") != std::string::npos)
        offer.choices.push_back({"Resume where it stopped (Space)", "space"});
    offer.choices.push_back({"Resume from the job's origin (O)", "o"});
    offer.choices.push_back({"Start as usual (Esc)", "esc"});
    return offer;
}

}  // namespace

WebFace::WebFace(const Options& options, loop::EventLoop& loop, HostTime& time)
    : options_(options),
      loop_(loop),
      time_(time),
      waits_(options.keys.empty() && options.timed_keys.empty()) {}

WebFace::~WebFace() { stop(); }

std::string WebFace::start(std::ostream& errors) {
    struct Page {
        const std::string& address;
        bool view_only;
    };
    // The steering page comes first, so that address() gives its URL when both pages are served.
    for (const Page page : {Page{options_.web, false}, Page{options_.web_view_only, true}}) {
        if (page.address.empty()) continue;
        std::string error;
        web::ServerSettings settings;
        settings.address = *web::parse_web_address(page.address, error);
        settings.view_only = page.view_only;
        // A token from the options goes to the steering page alone; the watching page gets one of
        // its own, so its URL does not give away the steering token.
        settings.token =
            !page.view_only && !options_.web_token.empty() ? options_.web_token : web::make_token();
        if (settings.token.empty())
            return "no random token for the web page: the system gave no random bytes";
        // Listed before it starts, so stop() also reaches a server whose start failed.
        servers_.push_back(std::make_unique<web::WebServer>(board_, keys_, settings));
        if (!servers_.back()->start(error)) return (page.view_only ? "--web-view-only: " : "--web: ") + error;
        errors << "plotter: " << (page.view_only ? "watching page: " : "web page: ") << servers_.back()->url()
               << "\n";
    }
    errors.flush();
    // Keys nobody takes (a headless run with --keys) are bounded here too.
    watch_ = loop_.watch(keys_.fd(), POLLIN, [this](short) {
        const KeyBytes keys = keys_.take();
        // A batch is kept whole or dropped whole: with 120 bytes waiting, 8 more fit, but 9 are
        // all lost.
        if (arrived_.size() + keys.size() <= most_waiting_key_bytes)
            arrived_.insert(arrived_.end(), keys.begin(), keys.end());
    });
    notice_ = (options_.web.empty() ? "watching page: " : "web page: ") + address();
    return {};
}

std::string WebFace::address() const { return servers_.empty() ? std::string() : servers_.front()->url(); }

void WebFace::publish(const RunStatus& status, const pc::TextScreen& screen, bool offering, bool now) {
    const std::uint64_t at = time_.now_us();
    // A call turned away changes nothing, so its strokes go with the next one that passes. After a
    // publish at 1,000,000 us, a call at 1,050,000 returns here and one at 1,100,000 goes on.
    if (published_ && !now && at - published_us_ < publish_interval_us) return;
    published_ = true;
    published_us_ = at;
    web::FaceState face;
    face.cells = screen.video();
    if (screen.cursor_visible()) {
        face.cursor_col = screen.cursor_col();
        face.cursor_row = screen.cursor_row();
    }
    face.status = fields_of(status);
    const sim::Point pen = model_.pen();
    // The place comes from the model, but whether the pen is down comes from the run's status.
    face.pen = web::PenPlace{clamped(pen.x), clamped(pen.y), status.position.pen_down};
    if (offering) face.offer = offer_of(status.notice);
    board_.publish(face);
    publish_strokes();
}

// The strokes answered since the last look; after a job's start, or once
// more have been answered than the model keeps one by one, all of the
// job's strokes again.
void WebFace::publish_strokes() {
    std::vector<web::Stroke> strokes;
    const auto add = [&strokes](const ViewSegment& s) {
        strokes.push_back(
            stroke_of(s.from, s.to, s.ink == Ink::drawn ? web::StrokeKind::done : web::StrokeKind::travel));
    };
    // Increments are enough only within the same job and while the model still keeps each stroke
    // since answered_seen_.
    if (model_.jobs() != jobs_seen_ || !model_.keeps_answered_since(answered_seen_)) {
        board_.clear_strokes();
        model_.done().for_each_segment([&](const sim::Segment& s) { add(PlotModel::done_segment(s)); });
        jobs_seen_ = model_.jobs();
    } else {
        model_.for_each_answered_since(answered_seen_, add);
    }
    // Moved on after a full resend too, so that the next call adds only newer strokes.
    answered_seen_ = model_.answered();
    board_.add_strokes(strokes);
}

void WebFace::plan_arrived(const sim::StrokeStream& plan) {
    std::vector<web::Stroke> strokes;
    plan.for_each_segment([&](const sim::Segment& s) {
        // Travel moves are left out of the plan.
        if (s.drawn) strokes.push_back(stroke_of(s.from, s.to, web::StrokeKind::plan));
    });
    board_.set_plan(std::move(strokes));
}

KeyBytes WebFace::take_keys() {
    KeyBytes keys;
    // The swap leaves arrived_ empty, so each key is handed out once and the whole room is free
    // again.
    keys.swap(arrived_);
    return keys;
}

void WebFace::wait(int timeout_ms) {
    // The callback has already taken these keys from the queue, so sleeping now could leave them
    // unanswered until something else wakes the loop.
    if (!arrived_.empty()) return;
    // The sign is tested before the cast, which would turn -1 into a huge number. A timeout of 250
    // ms adds 250,000,000 ns.
    const std::uint64_t deadline =
        timeout_ms < 0 ? loop::never : monotonic_ns() + std::uint64_t(timeout_ms) * 1'000'000;
    loop_.wait(deadline);
}

void WebFace::stop() {
    if (watch_) loop_.unwatch(watch_);
    // Cleared because stop() can run again from the destructor, and the handle must not be
    // unwatched twice.
    watch_ = 0;
    board_.close();
    for (const auto& server : servers_) server->stop();
}

}  // namespace host
