// What a serial device that went away may have taken with it, judged from
// the frame in flight and what the device knew of its bytes: sent again
// whole when it was cut off, its answer taken as received when it had left
// whole and the answer was awaited, nothing otherwise.
#include "line/lost_frame.h"

#include <gtest/gtest.h>

#include "frames.h"

namespace {

struct Case {
    const char* name;
    std::vector<std::string> before;  // frames whole and answered first
    std::string in_flight;            // the frame under way
    std::size_t offered;              // its bytes offered so far
    bool awaiting_reply;
    host::Departure departure;
    bool answer_in_line;
    host::Recovery recovery;
    std::string frame;
    std::string fate;
    std::string gone_notice;  // on the status row
    std::string back_notice;
    std::string host = {};  // the host's name of the frame in flight, if it is the host's
};

const Case cases[] = {
    {"answer lost",
     {"start", "F 40"},
     "R 40",
     15,
     true,
     {0, true},
     false,
     host::Recovery::take_answer,
     "frame 2 of the job (carriage_right 40 speed 80)",
     "had left whole; its answer is lost",
     "line gone: frame 2 (R 40) left whole, answer lost",
     "line back: frame 2 as answered"},
    {"answer read before the device went",
     {"start"},
     "R 40",
     15,
     true,
     {0, true},
     true,
     host::Recovery::nothing,
     "frame 1 of the job (carriage_right 40 speed 80)",
     "had left whole and was answered",
     "line gone: frame 1 (R 40) left whole, answered",
     "line back"},
    {"a frame that wants no answer",
     {"start", "F 40"},
     "free",
     15,
     false,
     {0, true},
     false,
     host::Recovery::nothing,
     "frame 2 of the job (carriage_free)",
     "had left whole",
     "line gone: frame 2 (free) left whole",
     "line back"},
    {"cut off in the middle",
     {"start", "F 40"},
     "R 40",
     7,
     false,
     {1, true},
     false,
     host::Recovery::resend,
     "frame 2 of the job (carriage_right 40)",
     "was cut off after 6 of 15 bytes",
     "line gone: frame 2 (R 40) cut off at 6/15 bytes",
     "line back: frame 2 to be resent"},
    {"cut off before its first byte",
     {"start", "F 40"},
     "R 40",
     1,
     false,
     {1, true},
     false,
     host::Recovery::resend,
     "frame 2 of the job",
     "was cut off after 0 of 15 bytes",
     "line gone: frame 2 cut off at 0/15 bytes",
     "line back: frame 2 to be resent"},
    {"written whole, not all of it left",
     {"start"},
     "F 40",
     15,
     true,
     {0, false},
     false,
     host::Recovery::resend,
     "frame 1 of the job (rails_forward 40 speed 80)",
     "was cut off after 15 of 15 bytes (not all of them had left the machine)",
     "line gone: frame 1 (F 40) cut off at 15/15 bytes",
     "line back: frame 1 to be resent"},
    {"last byte refused",
     {"start"},
     "F 40",
     15,
     true,
     {1, true},
     false,
     host::Recovery::resend,
     "frame 1 of the job (rails_forward 40 speed 80)",
     "was cut off after 14 of 15 bytes",
     "line gone: frame 1 (F 40) cut off at 14/15 bytes",
     "line back: frame 1 to be resent"},
    // The host's own frames around a pause, named as the host's.
    {"the host's pen-up frame cut off",
     {"start", "F 40"},
     "up 10",
     7,
     false,
     {1, true},
     false,
     host::Recovery::resend,
     "the host's pen-up frame (carriage_up 10)",
     "was cut off after 6 of 15 bytes",
     "line gone: the host's pen-up frame (up 10) cut off at 6/15 bytes",
     "line back: the host's pen-up frame to be resent",
     "pen-up frame"},
    {"the host's pen-up frame's answer lost",
     {"start", "F 40"},
     "up 10",
     15,
     true,
     {0, true},
     false,
     host::Recovery::take_answer,
     "the host's pen-up frame (carriage_up 10 speed 80)",
     "had left whole; its answer is lost",
     "line gone: the host's pen-up frame (up 10) left whole, answer lost",
     "line back: the host's pen-up frame as answered",
     "pen-up frame"},
    {"the host's pen-down frame left whole",
     {"start", "F 40", "up 10"},
     "free",
     15,
     false,
     {0, true},
     false,
     host::Recovery::nothing,
     "the host's pen-down frame (carriage_free)",
     "had left whole",
     "line gone: the host's pen-down frame (free) left whole",
     "line back",
     "pen-down frame"},
    {"nothing sent yet",
     {},
     "",
     0,
     false,
     {0, true},
     false,
     host::Recovery::nothing,
     "",
     "no frame was under way",
     "line gone: no frame was under way",
     "line back"},
};

class LostFrameCase : public ::testing::TestWithParam<Case> {};

TEST_P(LostFrameCase, IsJudgedFromWhatTheDeviceKnew) {
    const Case& c = GetParam();
    host::FrameInFlight f;
    host::FrameFeed feed(f);
    // The start frame goes before the job, as the plot job's own frames follow it.
    const frames::Bytes before = frames::stream(c.before);
    std::size_t i = 0;
    for (; i < before.size() && i < wire::frame_size; ++i) feed.byte_sent(0, before[i]);
    feed.job(0, true);
    for (; i < before.size(); ++i) feed.byte_sent(0, before[i]);
    if (!c.in_flight.empty()) {
        if (!c.host.empty()) f.next_is_hosts(c.host);
        const wire::Frame frame = frames::encode(c.in_flight);
        for (std::size_t j = 0; j < c.offered; ++j) feed.byte_sent(0, frame[j]);
    }
    feed.reply_wait(0, c.awaiting_reply);

    const host::LostFrame lost = host::assess_lost_frame(f, c.departure, c.answer_in_line);
    EXPECT_EQ(lost.recovery, c.recovery);
    EXPECT_EQ(lost.frame, c.frame);
    EXPECT_EQ(lost.fate, c.fate);
    EXPECT_EQ(host::gone_notice(lost), c.gone_notice);
    EXPECT_EQ(host::back_notice(lost), c.back_notice);
    if (c.recovery == host::Recovery::resend) {
        const wire::Frame frame = frames::encode(c.in_flight);
        EXPECT_EQ(lost.resend, frames::Bytes(frame.begin(), frame.begin() + static_cast<long>(c.offered)));
    } else {
        EXPECT_TRUE(lost.resend.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LostFrameCase, ::testing::ValuesIn(cases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

// The host's name goes with the one frame it was given for; a command's
// frames settled at its end leave none in doubt, and the frames after them
// count on.
TEST(FrameInFlight, NamesOnlyTheHostsOwnFrameAndSettlesAtTheCommandsEnd) {
    host::FrameInFlight f;
    host::FrameFeed feed(f);
    const auto send = [&feed](const std::string& frame) {
        for (std::uint8_t byte : frames::encode(frame)) feed.byte_sent(0, byte);
    };
    send("start");
    f.next_is_hosts("stop frame");
    EXPECT_EQ(f.host_name(), "");
    send("stop");
    EXPECT_EQ(f.host_name(), "stop frame");
    send("R 40");
    EXPECT_EQ(f.host_name(), "");
    EXPECT_EQ(f.number(), 3u);
    feed.reply_wait(0, true);
    f.settle();
    EXPECT_FALSE(f.awaiting_reply());
    EXPECT_EQ(host::assess_lost_frame(f, {0, true}, false).fate, "no frame was under way");
    send("L 40");
    EXPECT_EQ(f.number(), 4u);
    EXPECT_EQ(host::assess_lost_frame(f, {0, true}, false).frame, "frame 4 (carriage_left 40 speed 80)");
}

// What the operator reads when the device goes, what Space will do once it
// is back, and what the trace says as the job goes on, for each way.
TEST(LostFrameTexts, NameTheFrameAndWhatSpaceWillDo) {
    host::LostFrame resend;
    resend.recovery = host::Recovery::resend;
    resend.frame = "frame 5 of the job (carriage_right 40)";
    resend.fate = "was cut off after 6 of 15 bytes";
    host::LostFrame answer;
    answer.recovery = host::Recovery::take_answer;
    answer.frame = "frame 5 of the job (carriage_right 40 speed 80)";
    answer.fate = "had left whole; its answer is lost";
    host::LostFrame none;
    none.fate = "no frame was under way";
    EXPECT_EQ(host::loss_text(resend),
              "frame 5 of the job (carriage_right 40) was cut off after 6 of 15 bytes");
    EXPECT_EQ(host::loss_text(none), "no frame was under way");
    EXPECT_EQ(host::plan_text(resend),
              "frame 5 of the job (carriage_right 40) will be sent again from its first byte");
    EXPECT_EQ(host::plan_text(answer),
              "the answer to frame 5 of the job (carriage_right 40 speed 80) will be taken as received");
    EXPECT_EQ(host::plan_text(none), "nothing was in doubt");
    EXPECT_EQ(host::going_on_text(resend),
              "going on: frame 5 of the job (carriage_right 40) sent again from its first byte");
    EXPECT_EQ(host::going_on_text(answer),
              "going on: the answer to frame 5 of the job (carriage_right 40 speed 80) taken as received");
    EXPECT_EQ(host::going_on_text(none), "going on");
}

}  // namespace
