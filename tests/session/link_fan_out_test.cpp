// The fan-out behind the status passes every event of the link on, to each
// of its observers in the order they were added: a new kind of event that
// it forgot would reach neither the trace nor the dry run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    fan.byte_sent(1, 0x41);
    fan.byte_received(2, 6);
    fan.byte_dropped(3, 0x5A);
    fan.reply_timed_out(4);
    fan.reply_wait(5, true);
    fan.pausing(6, true);
    fan.job(7, true);
    fan.board_changed(8);
    EXPECT_EQ(log, (std::vector<std::string>{"a sent 1 65", "b sent 1 65", "a received 2 6", "b received 2 6",
                                             "a dropped 3 90", "b dropped 3 90", "a timed_out 4 0",
                                             "b timed_out 4 0", "a reply_wait 5 1", "b reply_wait 5 1",
                                             "a pausing 6 1", "b pausing 6 1", "a job 7 1", "b job 7 1",
                                             "a board_changed 8 0", "b board_changed 8 0"}));
}

}  // namespace
