// The fan-out behind the status passes every event of the link on, to each
// of its observers in the order they were added: a new kind of event that
// it (or the feed ahead of it) forgot would reach neither the trace nor the
// dry run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frames.h"
#include "session/link_fan_out.h"

namespace {

class Recorder : public pc::LinkObserver {
public:
    Recorder(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void byte_sent(std::uint32_t t, std::uint8_t b) override { add("sent", t, b); }
    void byte_received(std::uint32_t t, std::uint8_t b) override { add("received", t, b); }
    void byte_dropped(std::uint32_t t, std::uint8_t b) override { add("dropped", t, b); }
    void reply_timed_out(std::uint32_t t) override { add("timed_out", t, 0); }
    void reply_wait(std::uint32_t t, bool on) override { add("reply_wait", t, on); }
    void pausing(std::uint32_t t, bool on) override { add("pausing", t, on); }
    void job(std::uint32_t t, bool on) override { add("job", t, on); }
    void board_changed(std::uint32_t t) override { add("board_changed", t, 0); }

private:
    void add(const char* what, std::uint32_t tick, unsigned value) {
        log_.push_back(name_ + " " + what + " " + std::to_string(tick) + " " + std::to_string(value));
    }
    std::vector<std::string>& log_;
    std::string name_;
};

TEST(LinkFanOut, PassesEveryEventToEachObserverInOrder) {
    std::vector<std::string> log;
    Recorder first(log, "a"), second(log, "b");
    host::LinkFanOut fan;
    fan.add(&first);
    fan.add(&second);
    host::FrameFeed feed(fan);
    feed.byte_sent(1, 0x41);
    feed.byte_received(2, 6);
    feed.byte_dropped(3, 0x5A);
    feed.reply_timed_out(4);
    feed.reply_wait(5, true);
    feed.pausing(6, true);
    feed.job(7, true);
    feed.board_changed(8);
    EXPECT_EQ(log, (std::vector<std::string>{"a sent 1 65", "b sent 1 65", "a received 2 6", "b received 2 6",
                                             "a dropped 3 90", "b dropped 3 90", "a timed_out 4 0",
                                             "b timed_out 4 0", "a reply_wait 5 1", "b reply_wait 5 1",
                                             "a pausing 6 1", "b pausing 6 1", "a job 7 1", "b job 7 1",
                                             "a board_changed 8 0", "b board_changed 8 0"}));
}

// A frame watch among them hears of a frame once its last byte is offered,
// in its own turn: after the observers before it have heard of that byte,
// before those after it.
class FrameRecorder : public host::FrameWatch {
public:
    explicit FrameRecorder(std::vector<std::string>& log) : log_(log) {}
    void frame_offered(std::uint32_t t, const wire::OfferedFrame& frame) override {
        log_.push_back("frame " + std::to_string(t) + " " + frames::text(frame.bytes));
    }

private:
    std::vector<std::string>& log_;
};

TEST(LinkFanOut, AFrameWatchHearsOfTheFrameInItsTurn) {
    std::vector<std::string> log;
    Recorder first(log, "a"), last(log, "b");
    FrameRecorder watch(log);
    host::LinkFanOut fan;
    fan.add(&first);
    fan.add(&watch);
    fan.add(&last);
    host::FrameFeed feed(fan);
    const wire::Frame free = frames::encode("free");
    for (std::size_t i = 0; i + 1 < free.size(); ++i) feed.byte_sent(1, free[i]);
    log.clear();
    feed.byte_dropped(2, free.back());
    EXPECT_EQ(log, (std::vector<std::string>{"a dropped 2 210", "frame 2 free", "b dropped 2 210"}));
}

}  // namespace
