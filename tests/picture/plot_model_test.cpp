// The host's model of the plotter from the frames sent and the answers
// received: which strokes it shows, in which ink, and where the pen is.
#include <gtest/gtest.h>

#include <vector>

#include "frames.h"
#include "picture/plot_model.h"
#include "session/link_status.h"

namespace {

wire::Frame motion(char command, int count) { return frames::encode(command, count, frames::motion_speed); }

using host::Ink;
using host::ViewSegment;

void send(host::PlotModel& model, const wire::Frame& frame, std::uint32_t tick = 1) {
    for (const std::uint8_t b : frame) model.byte_sent(tick, b);
}

constexpr std::uint8_t ack = 0x06;

TEST(PlotModel, MotionsTurnDrawnWhenAnsweredAndThePenFollowsTheAnswers) {
    host::LinkStatus status;
    host::FrameFeed feed(status);
    host::PlotModel model(&feed);

    send(model, motion('4', 100));  // carriage right, pen raised
    EXPECT_EQ(model.view().segments, (std::vector<ViewSegment>{{{0, 0}, {100, 0}, Ink::travel}}));
    EXPECT_EQ(model.view().pen, (sim::Point{0, 0}));
    model.byte_received(2, ack);
    EXPECT_EQ(model.view().pen, (sim::Point{100, 0}));

    send(model, frames::encode(wire::carriage_free));  // pen on the paper, no answer owed
    send(model, motion('1', 50));                      // rails forward: draws
    send(model, motion('5', 5));                       // carriage down: no stroke
    // Sent, not yet answered: still to come, and the pen has not moved.
    EXPECT_EQ(model.view().segments, (std::vector<ViewSegment>{{{0, 0}, {100, 0}, Ink::travel},
                                                               {{100, 0}, {100, 50}, Ink::planned}}));
    EXPECT_EQ(model.view().pen, (sim::Point{100, 0}));

    model.byte_received(3, ack);
    EXPECT_EQ(model.view().segments[1].ink, Ink::drawn);
    EXPECT_EQ(model.view().pen, (sim::Point{100, 50}));

    // The carriage motion's answer never comes: the program moves on.
    model.reply_timed_out(1003);
    send(model, motion('3', 100));  // carriage left
    EXPECT_EQ(model.view().segments[2], (ViewSegment{{100, 50}, {0, 50}, Ink::planned}));
    model.byte_received(1004, ack);
    EXPECT_EQ(model.view().segments[2].ink, Ink::drawn);
    EXPECT_EQ(model.view().pen, (sim::Point{0, 50}));

    // A stray byte answers nothing and changes nothing.
    const std::uint64_t version = model.version();
    model.byte_received(1005, ack);
    EXPECT_EQ(model.version(), version);
    EXPECT_EQ(model.view().segments.size(), 3u);

    // Every event went on to the next observer.
    EXPECT_EQ(status.counts().frames, 5u);
    EXPECT_EQ(status.counts().bytes_received, 4u);
    EXPECT_EQ(status.counts().timeouts, 1u);
}

TEST(PlotModel, ADroppedByteNeverReachesThePlotter) {
    host::PlotModel model;
    const wire::Frame frame = motion('4', 100);
    for (std::size_t i = 0; i + 1 < frame.size(); ++i) model.byte_sent(1, frame[i]);
    model.byte_dropped(2, frame.back());
    EXPECT_TRUE(model.view().segments.empty());
    EXPECT_EQ(model.controller().decoder().pending(), 14u);
}

TEST(PlotModel, AJobStartsAFreshPictureWithItsPlanLaidFromWhereThePenStands) {
    host::PlotModel model;
    send(model, motion('4', 30));
    model.byte_received(2, ack);
    send(model, motion('1', 20));
    model.byte_received(3, ack);

    const std::uint64_t before = model.version();
    model.job(4, true);
    EXPECT_NE(model.version(), before);
    EXPECT_EQ(model.job_origin(), (sim::Point{30, 20}));
    EXPECT_TRUE(model.view().segments.empty());
    EXPECT_EQ(model.view().pen, (sim::Point{30, 20}));

    // The dry run counts from (0, 0) at the job's start.
    model.set_planned({{{0, 0}, {0, 10}, false}, {{0, 10}, {5, 10}, true}}, model.job_origin());
    send(model, motion('1', 10));
    model.byte_received(5, ack);
    model.job(6, false);
    EXPECT_EQ(model.view().segments, (std::vector<ViewSegment>{{{30, 20}, {30, 30}, Ink::travel},
                                                               {{30, 30}, {35, 30}, Ink::planned},
                                                               {{30, 20}, {30, 30}, Ink::travel}}));
    // The next job clears the plan too.
    model.job(7, true);
    EXPECT_TRUE(model.view().segments.empty());
}

// A motion sent before the job whose answer comes after its start moves the
// pen but is not drawn into the job's picture; the job's own are.
TEST(PlotModel, AnAnswerThatComesAfterTheJobStartedDrawsNothingIntoIt) {
    host::PlotModel model;
    send(model, motion('4', 30));
    model.job(2, true);
    model.byte_received(3, ack);
    EXPECT_TRUE(model.view().segments.empty());
    EXPECT_EQ(model.view().pen, (sim::Point{30, 0}));
    send(model, motion('1', 20), 4);
    model.byte_received(5, ack);
    EXPECT_EQ(model.view().segments, (std::vector<ViewSegment>{{{30, 0}, {30, 20}, Ink::travel}}));
}

}  // namespace
