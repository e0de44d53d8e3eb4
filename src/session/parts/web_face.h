// The web face of a run (--web, --web-view-only): the servers of its pages,
// what they are shown (the screen, the status, the picture of the plot from
// a model of its own, the resume offer), published from the session's
// thread, and the keys pressed on them, which come in through a descriptor
// the run's loop watches and go on as keys typed at the terminal.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "loop/event_loop.h"
#include "pc/text_screen.h"
#include "picture/plot_model.h"
#include "process/monotonic_time.h"
#include "session/run_status.h"
#include "settings/options.h"
#include "terminal/keys.h"
#include "web/key_queue.h"
#include "web/snapshot_board.h"
#include "web/web_server.h"

namespace host {

class WebFace {
public:
    WebFace(const Options& options, loop::EventLoop& loop, HostTime& time);
    ~WebFace();
    WebFace(const WebFace&) = delete;
    WebFace& operator=(const WebFace&) = delete;

    // Serves the pages and tells their addresses, tokens and all, on
    // `errors`; why not when it cannot (an address in use, no random
    // source).
    std::string start(std::ostream& errors);
    // Whether a headless run waits for the pages' keys: it has no --keys.
    bool waits_for_keys() const { return waits_; }
    // The page's full address (the steering one's, else the watching one's).
    std::string address() const;

    // The model the picture is drawn from, at the link pipeline's web stage.
    pc::LinkObserver& observer() { return model_; }
    // The run as it is now, for the pages: at most once a publish interval,
    // unless `now` (nothing may be drawn for a while).
    void publish(const RunStatus& status, const pc::TextScreen& screen, bool offering, bool now);
    // The dry run's strokes still to come, as the picture laid them.
    void plan_arrived(const sim::StrokeStream& plan);

    // Keys pressed on pages since the last look, oldest first.
    KeyBytes take_keys();
    // Sleeps until a page's key, a caught signal, another watched descriptor
    // or `timeout_ms` (-1: for ever): the headless run's key wait.
    void wait(int timeout_ms);
    // The address shown at the menu until the first key, from anywhere.
    std::string notice() const { return notice_; }
    void key_taken() { notice_.clear(); }

    // The run ends: the pages are told and the servers stop.
    void stop();

private:
    void publish_strokes();

    const Options& options_;
    loop::EventLoop& loop_;
    HostTime& time_;
    bool waits_ = false;
    web::SnapshotBoard board_;
    web::KeyQueue keys_;
    KeyBytes arrived_;
    std::vector<std::unique_ptr<web::WebServer>> servers_;
    loop::Handle watch_ = 0;
    std::string notice_;
    PlotModel model_;
    std::uint64_t jobs_seen_ = 0;
    std::uint64_t answered_seen_ = 0;
    std::uint64_t published_us_ = 0;
    bool published_ = false;
};

}  // namespace host
