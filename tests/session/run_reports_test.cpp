// What the operator is told of the run as it happens: the board changing
// always, the program's messages and the link's faults only without a
// screen, each fault once per command.
#include "session/run_reports.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "outputs/trace_file.h"
#include "pc/cp866.h"
#include "session/link_fan_out.h"
#include "session/link_status.h"

namespace {

using pc::operator""_cp866;
using Told = std::vector<std::string>;
using Events = std::function<void(host::RunReports&)>;

// One row of the table: the events given to a fresh RunReports, and exactly what it must tell for
// them, in order.
struct ReportCase {
    const char* what;
    bool headless;
    Events events;
    Told told;
};

TEST(RunReports, TellsWhatHappensOncePerCommand) {
    const ReportCase cases[] = {
        {"time-outs once a command",
         true,
         [](host::RunReports& r) {
             // Three time-outs, two texts: the second falls in the same command as the first, and
             // next_command() lets the third be told.
             r.reply_timed_out(1);
             r.reply_timed_out(2);
             r.next_command();
             r.reply_timed_out(3);
         },
         {host::reply_timeout_text, host::reply_timeout_text}},
        {"dropped bytes once a command, apart from time-outs",
         true,
         [](host::RunReports& r) {
             // The time-out in between does not make the second drop news again: each kind of
             // fault is remembered by itself.
             r.byte_dropped(1, 0x41);
             r.reply_timed_out(2);
             r.byte_dropped(3, 0x5A);
         },
         {host::byte_dropped_text, host::reply_timeout_text}},
        {"the program's messages as lines",
         true,
         [](host::RunReports& r) {
             // The closing "\n\r" must be gone from what is told, and the code page 866 bytes of
             // the second message must come out as the source's own encoding.
             r.message(1, "file open error\n\r");
             r.message(2, "нет памяти под буфер данных\n\r"_cp866);
         },
         {"file open error", "нет памяти под буфер данных"}},
        {"the board changing",
         true,
         [](host::RunReports& r) { r.board_changed(5); },
         {host::board_changed_text}},
        {"a screen shows the rest",
         false,
         [](host::RunReports& r) {
             // The same kinds of events as above, but with `headless` false only the board change
             // is told.
             r.reply_timed_out(1);
             r.byte_dropped(2, 0x41);
             r.message(3, "file open error\n\r");
             r.board_changed(4);
         },
         {host::board_changed_text}},
    };
    for (const ReportCase& c : cases) {
        Told told;
        // Made anew for each case, so no fault already told in one case silences the next.
        host::RunReports reports([&](const std::string& m) { told.push_back(m); }, c.headless);
        c.events(reports);
        // Compares the whole list, so an extra text or a wrong order fails too.
        EXPECT_EQ(told, c.told) << c.what;
    }
}

// The reports sit behind the status and the fan-out: both pass on what
// the reports act on.
TEST(RunReports, HearOfTheBoardAndTheMessagesThroughTheStatus) {
    Told told;
    // Headless, as the message would not be told otherwise.
    host::RunReports reports([&](const std::string& m) { told.push_back(m); }, true);
    host::LinkFanOut fan_out;
    fan_out.add(&reports);
    host::LinkStatus status(&fan_out);
    status.message(1, "log file open error\n\r");
    status.board_changed(2);
    EXPECT_EQ(told, (Told{"log file open error", host::board_changed_text}));
}

}  // namespace
