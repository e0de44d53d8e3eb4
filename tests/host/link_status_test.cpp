// What the status line says of the link, and when a frame is half sent.
#include <gtest/gtest.h>

#include <sstream>

#include "host/link_status.h"
#include "host/trace_file.h"

namespace {

// A dropped byte counts towards its frame like a sent one: fourteen sent and one dropped make
// fifteen, so the frame is complete and mid_frame() turns false.
TEST(LinkStatus, CountsFramesOfFifteenOfferedBytesAndPassesEventsOn) {
    std::ostringstream out;
    host::TraceFile trace(out);
    host::LinkStatus status(&trace);
    for (int i = 0; i < 14; ++i) status.byte_sent(1, 0x41);
    EXPECT_TRUE(status.mid_frame());
    EXPECT_EQ(status.counts().frames, 0u);
    status.byte_dropped(2, 0x44);
    EXPECT_FALSE(status.mid_frame());
    EXPECT_EQ(status.counts().frames, 1u);
    status.reply_wait(2, true);
    EXPECT_EQ(host::status_text("/dev/ttyUSB0", status.counts(), false),
              "/dev/ttyUSB0  frames 1  time-outs 0  dropped bytes 1  waiting for reply");
    status.reply_timed_out(1002);
    status.reply_wait(1002, false);
    status.byte_received(1003, 0x06);
    EXPECT_EQ(host::status_text("simulated", status.counts(), false),
              "simulated  frames 1  time-outs 1  dropped bytes 1  ready");
    // The third argument puts DEVICE GONE where ready stood; the counts stay.
    EXPECT_EQ(host::status_text("/dev/ttyUSB0", status.counts(), true),
              "/dev/ttyUSB0  frames 1  time-outs 1  dropped bytes 1  DEVICE GONE");
    // The two lines must be adjacent, so the end of the wait at 1002 may put no line of its own
    // between them.
    EXPECT_NE(out.str().find("1002 ! reply time-out\n1003 < 06\n"), std::string::npos) << out.str();
}

TEST(LinkStatus, PauseShows) {
    host::LinkStatus status;
    status.pausing(5, true);
    // With nothing dropped that count is left out, while zero frames and time-outs still show.
    EXPECT_EQ(host::status_text("simulated", status.counts(), false),
              "simulated  frames 0  time-outs 0  pause");
}

}  // namespace
