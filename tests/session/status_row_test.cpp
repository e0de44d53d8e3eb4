// What the status row says of the link and of the plot job, and how often
// it may change.
#include <gtest/gtest.h>

#include <sstream>

#include "job_hook.h"
#include "outputs/trace_file.h"
#include "process/timing.h"
#include "session/job_progress.h"
#include "session/link_fan_out.h"
#include "session/link_status.h"
#include "session/report.h"
#include "session/status_throttle.h"

namespace {

using host::JobProgress;
using host::LinkCounts;

// The status hears of the bytes from the feed ahead of it, as in the host.
void send_frame(host::FrameFeed& feed, std::uint32_t tick) {
    for (int i = 0; i < 15; ++i) feed.byte_sent(tick, 0x41);
}

TEST(LinkStatus, CountsFramesOfFifteenOfferedBytesAndPassesEventsOn) {
    std::ostringstream out;
    host::TraceFile trace(out);
    host::LinkStatus status(&trace);
    host::FrameFeed feed(status);
    for (int i = 0; i < 14; ++i) feed.byte_sent(1, 0x41);
    EXPECT_TRUE(feed.mid_frame());
    EXPECT_EQ(status.counts().frames, 0u);
    feed.byte_dropped(2, 0x44);
    EXPECT_FALSE(feed.mid_frame());
    EXPECT_EQ(status.counts().frames, 1u);
    EXPECT_EQ(status.counts().last_frame_tick, 2u);
    feed.reply_timed_out(1002);
    feed.byte_received(1003, 0x06);
    feed.board_changed(1004);
    EXPECT_EQ(status.counts().timeouts, 1u);
    EXPECT_EQ(status.counts().bytes_received, 1u);
    EXPECT_NE(out.str().find("1002 ! reply time-out\n1003 < 06\n"
                             "1004 ! board file changed while the job read it; the job stopped\n"),
              std::string::npos)
        << out.str();
}

// Through the fan-out, as the host has it: a frame given up part way ends
// there for every observer, and the board file's change reaches the trace.
TEST(LinkStatus, AFrameGivenUpEndsThereForEveryObserver) {
    std::ostringstream out;
    host::TraceFile trace(out);
    host::LinkFanOut behind;
    behind.add(&trace);
    host::LinkStatus status(&behind);
    host::FrameFeed feed(status);
    for (int i = 0; i < 7; ++i) feed.byte_sent(1, 0x41);
    feed.frame_given_up(2);
    EXPECT_FALSE(feed.mid_frame());
    EXPECT_EQ(status.counts().frames, 0u);
    send_frame(feed, 3);
    feed.board_changed(4);
    EXPECT_EQ(status.counts().frames, 1u);
    EXPECT_EQ(out.str(),
              "1 > 41 41 41 41 41 41 41  # incomplete frame, 7 of 15 bytes\n"
              "3 > 41 41 41 41 41 41 41 41 41 41 41 41 41 41 41  # bad header\n"
              "4 ! board file changed while the job read it; the job stopped\n");
}

TEST(LinkStatus, JobStartAndEndAreMarkedBeforeTheNextObserverHearsOfThem) {
    test::JobHook hook;
    host::LinkFanOut behind;
    behind.add(&hook);
    host::LinkStatus status(&behind);
    host::FrameFeed feed(status);
    send_frame(feed, 3);
    std::vector<std::pair<std::uint32_t, bool>> heard;
    hook.on_job = [&](std::uint32_t tick, bool running) {
        EXPECT_EQ(status.counts().job_running, running);
        heard.push_back({tick, running});
    };
    feed.byte_received(3, 0x06);
    feed.job(40, true);
    EXPECT_EQ(status.counts().job_first_frame, 1u);
    EXPECT_EQ(status.counts().job_first_reply, 1u);
    EXPECT_EQ(status.counts().job_start_tick, 40u);
    send_frame(feed, 41);
    feed.byte_received(42, 0x06);
    // The job's progress counts from its start: one frame sent, one answered.
    const std::optional<host::JobProgress> progress = host::job_progress(status.counts(), 42, nullptr);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->frames, 1u);
    EXPECT_EQ(progress->answered, 1u);
    feed.job(50, false);
    EXPECT_EQ(heard, (std::vector<std::pair<std::uint32_t, bool>>{{40, true}, {50, false}}));
}

struct StatusCase {
    const char* what;
    LinkCounts counts;
    bool gone;
    std::optional<JobProgress> job;
    std::string line_name;
    std::string text;
    bool held = false;
};

LinkCounts counts_with(std::uint64_t frames, std::uint64_t replies, std::uint64_t timeouts) {
    LinkCounts c;
    c.frames = frames;
    c.bytes_received = replies;
    c.timeouts = timeouts;
    return c;
}

LinkCounts waiting(LinkCounts c) {
    c.waiting_reply = true;
    return c;
}

LinkCounts pausing(LinkCounts c) {
    c.pausing = true;
    return c;
}

LinkCounts in_job(LinkCounts c) {
    c.job_running = true;
    return c;
}

LinkCounts dropped(LinkCounts c, std::uint64_t bytes) {
    c.bytes_dropped = bytes;
    return c;
}

const std::string long_name = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

TEST(StatusText, SaysTheCountsAndTheStateOfTheLink) {
    const StatusCase cases[] = {
        {"idle",
         counts_with(12, 11, 1),
         false,
         {},
         "/dev/ttyUSB0",
         "/dev/ttyUSB0  frames 12  replies 11  time-outs 1  idle"},
        {"waiting",
         waiting(counts_with(2, 1, 0)),
         false,
         {},
         "simulated",
         "simulated  frames 2  replies 1  time-outs 0  awaiting reply"},
        {"pausing",
         pausing(counts_with(0, 0, 0)),
         false,
         {},
         "simulated",
         "simulated  frames 0  replies 0  time-outs 0  pausing"},
        {"gone beats waiting",
         waiting(counts_with(5, 4, 0)),
         true,
         {},
         "/dev/ttyUSB0",
         "/dev/ttyUSB0  frames 5  replies 4  time-outs 0  DEVICE GONE"},
        {"dropped bytes",
         dropped(counts_with(1, 0, 1), 1),
         false,
         {},
         "/dev/ttyS1",
         "/dev/ttyS1  frames 1  replies 0  time-outs 1  dropped bytes 1  idle"},
        {"job with its total", waiting(in_job(counts_with(121, 119, 0))), false, JobProgress{120, 364, 1130},
         "simulated", "simulated  frames 120/364  1:02 left  replies 119  time-outs 0  awaiting reply"},
        {"job before its total is known", in_job(counts_with(4, 3, 0)), false, JobProgress{3, {}, {}},
         "simulated", "simulated  frames 3/?  replies 3  time-outs 0  plotting"},
        // A long device name gives way from its start, the rest stays whole.
        {"long name", waiting(in_job(counts_with(3000, 2999, 0))), false, JobProgress{2999, 5000, 1130},
         long_name, "...port0  frames 2999/5000  1:02 left  replies 2999  time-outs 0  awaiting reply"},
        {"long name, short rest",
         counts_with(3, 2, 0),
         false,
         {},
         long_name,
         "...I_FT232R_USB_UART_A50285BI-if00-port0  frames 3  replies 2  time-outs 0  idle"},
        // Held (paused, or for a device), a job is not plotting.
        {"held in a job", in_job(counts_with(58, 51, 0)), false, JobProgress{57, 363, 655}, "simulated",
         "simulated  frames 57/363  0:35 left  replies 51  time-outs 0  held", true},
        {"gone beats held", in_job(counts_with(58, 51, 0)), true, JobProgress{57, 363, 655}, "/dev/ttyUSB0",
         "/dev/ttyUSB0  frames 57/363  0:35 left  replies 51  time-outs 0  DEVICE GONE", true},
    };
    for (const StatusCase& c : cases) {
        const std::string text = host::status_text(c.line_name, c.counts, c.gone, c.job, c.held);
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_LE(text.size(), 80u) << c.what;
    }
}

TEST(StatusThrottle, ChangesAtMostFourTimesASecondUnlessTheHostIsAboutToWait) {
    host::StatusThrottle throttle;
    EXPECT_EQ(host::throttled_status(throttle, "a", 1'000'000, false), "a");  // the first shows at once
    EXPECT_EQ(host::throttled_status(throttle, "b", 1'100'000, false), "a");
    EXPECT_EQ(host::throttled_status(throttle, "c", 1'249'999, false), "a");
    EXPECT_EQ(host::throttled_status(throttle, "c", 1'250'000, false), "c");
    EXPECT_EQ(host::throttled_status(throttle, "d", 1'260'000, true), "d");
    // An unchanged text does not restart the wait.
    EXPECT_EQ(host::throttled_status(throttle, "d", 1'400'000, false), "d");
    EXPECT_EQ(host::throttled_status(throttle, "e", 1'510'000, false), "e");
}

}  // namespace

namespace {

using Moment = host::Report::Moment;
using host::StatusRoom;

// What the terminal is handed for its row and its overlay.
struct Drawn {
    std::string status;
    std::string alert;
    bool operator==(const Drawn&) const = default;
};

Drawn drawn(host::Report& report, const std::string& notice, const Moment& moment) {
    static std::uint64_t now_us = 0;
    now_us += 1'000'000;  // past the row's throttle every time
    const host::Report::Shown shown = report.status_row("simulated  frames 9", notice, now_us, false, moment);
    return {shown.status, shown.alert};
}

void PrintTo(const Drawn& d, std::ostream* out) { *out << "{\"" << d.status << "\", \"" << d.alert << "\"}"; }

// A hint (what a key does) leads the row while a command runs, where a
// message follows the counts, for a few seconds from its first showing;
// at the end it is not said again.
TEST(ReportRow, AHintLeadsTheRowForAWhileDuringACommand) {
    std::ostringstream errors;
    host::Report report(false, errors, [] { return 0u; }, {});
    const Moment running{false, true, StatusRoom::row};
    report.hint("Space pauses; Esc while paused ends the command");
    std::uint64_t now_us = 1'000'000;
    EXPECT_EQ(report.status_row("simulated  frames 9", "", now_us, false, running).status,
              "Space pauses; Esc while paused ends the command | simulated  frames 9");
    now_us += host::hint_lead_us - 1;
    EXPECT_EQ(report.status_row("simulated  frames 10", "", now_us, true, running).status,
              "Space pauses; Esc while paused ends the command | simulated  frames 10");
    now_us += 1;
    const host::Report::Shown later = report.status_row("simulated  frames 11", "", now_us, true, running);
    EXPECT_EQ(later.status, "simulated  frames 11");
    EXPECT_EQ(later.alert, "Space pauses; Esc while paused ends the command");
    report.told_again();
    EXPECT_EQ(errors.str(), "");
}

// A message too long for the row keeps its reason there and gives up the
// host file in parentheses; the end says it whole.
TEST(ReportRow, ALongMessageKeepsItsReasonOnTheRow) {
    const std::string dos = "cannot open d:\\work\\plotter\\pcad\\comm2_p.pdf";
    const std::string whole =
        dos + " (/home/operator/work/plotter/pcad/comm2_p.pdf): No such file or directory";
    EXPECT_EQ(host::fitted_to_row(whole), dos + ": No such file or directory");
    EXPECT_EQ(host::fitted_to_row("short (kept)"), "short (kept)");
    std::ostringstream errors;
    host::Report report(false, errors, [] { return 0u; }, {});
    report.tell(whole);
    const Moment menu{true, false, StatusRoom::row};
    EXPECT_EQ(report.status_row("simulated", "", 1'000'000, true, menu).status,
              dos + ": No such file or directory | simulated");
    report.told_again();
    EXPECT_EQ(errors.str(), "plotter: " + whole + "\n");
}

// The newest message leads the row at the menu, where the end of a long one
// would be cut off, and follows the counts during a command; where the
// status shows nowhere (the Linux console at 25 rows), a running job's
// status goes over the last row with the message, the hold's notice first.
TEST(ReportRow, WhatGoesFirstAndWhatGoesOverTheScreen) {
    std::ostringstream errors;
    host::Report report(false, errors, [] { return 0u; }, {});
    report.tell("cannot open d:\\work\\plotter\\pcad\\comm2_p.pdf: No such file or directory");
    const std::string told = "cannot open d:\\work\\plotter\\pcad\\comm2_p.pdf: No such file or directory";
    const std::string paused = "paused - Space continues";
    const struct {
        std::string notice;
        Moment moment;
        Drawn shown;
    } cases[] = {
        {"", {true, false, StatusRoom::row}, {told + " | simulated  frames 9", ""}},
        {"", {false, false, StatusRoom::row}, {"simulated  frames 9", told}},
        {"", {true, false, StatusRoom::title}, {"simulated  frames 9", told}},
        {"", {false, true, StatusRoom::title}, {"simulated  frames 9", told}},
        {"", {false, true, StatusRoom::none}, {"simulated  frames 9", "simulated  frames 9 | " + told}},
        {paused,
         {false, true, StatusRoom::none},
         {paused + " | simulated  frames 9", paused + " | simulated  frames 9 | " + told}},
        {paused,
         {false, false, StatusRoom::none},
         {paused + " | simulated  frames 9", paused + " | " + told}},
        // On a row of its own the notice shows once, first: the alert,
        // which the terminal puts after the status there, does not carry it.
        {paused, {false, true, StatusRoom::row}, {paused + " | simulated  frames 9", told}},
        {"", {false, false, StatusRoom::none}, {"simulated  frames 9", told}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(drawn(report, c.notice, c.moment), c.shown)
            << c.notice << int(c.moment.room) << c.moment.at_menu << c.moment.job_running;
}

}  // namespace
