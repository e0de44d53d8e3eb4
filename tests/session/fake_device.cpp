/*
 * Simulates a serial line whose far end gathers written bytes into frames, logs them and queues
 * answers, and which vanishes at planned bytes. Bytes collect in under_way_ until take_frame
 * judges them, and rx hands out queued answers once two clocks allow it. Presence goes from
 * present to gone to back through go_away, reopen and take_up; while gone, writes are dropped. A
 * partial frame in under_way_ outlives the departure, so the next bytes written land behind it.
 */
#include "fake_device.h"

#include <algorithm>

#include "frames.h"

namespace test {

std::vector<std::string> PlotterRecord::frames() const { return frames(0, taken.size()); }

std::vector<std::string> PlotterRecord::frames(std::size_t from, std::size_t to) const {
    std::vector<std::string> words;
    for (std::size_t i = from; i < to && i < taken.size(); ++i) words.push_back(taken[i].frame);
    return words;
}

std::size_t PlotterRecord::whole() const {
    std::size_t n = 0;
    // A search from position 0 only tests the prefix, and the comparison adds 1 or 0.
    for (const Taken& t : taken) n += t.frame.rfind("bad", 0) != 0;
    return n;
}

bool FakeDevice::rx_ready() {
    return presence_ != host::Presence::gone && !answers_.empty() &&
           answers_.front().ready_us <= clock_.now_us() && wall_.now() >= answers_held_until_wall_us_;
}

std::uint8_t FakeDevice::rx() {
    if (!rx_ready()) return 0;
    const std::uint8_t byte = answers_.front().byte;
    answers_.pop_front();
    return byte;
}

std::uint64_t FakeDevice::next_event_us() {
    if (presence_ == host::Presence::gone || answers_.empty()) return pc::no_event;
    // The rest of the wall's hold is moved onto the program's clock: wall at 2 s, hold until 5 s
    // and clock at 0.7 s give 3.7 s, or the answer's own time if later.
    if (wall_.now() < answers_held_until_wall_us_)
        return std::max(answers_.front().ready_us,
                        clock_.now_us() + (answers_held_until_wall_us_ - wall_.now()));
    return answers_.front().ready_us;
}

void FakeDevice::tx(std::uint8_t byte) {
    if (presence_ == host::Presence::gone) return;
    const Away* away = aways_.empty() ? nullptr : &aways_.front();
    // The counter since the return moves only while an entry with frame 0 is at the front.
    const bool goes_now =
        away && (away->frame == 0 ? ++written_since_back_ == away->byte
                                  : frames_taken_ + 1 == away->frame && under_way_.size() + 1 == away->byte);
    if (goes_now && away->byte < wire::frame_size) {
        // go_away removes the entry `away` points to, so the pointer is not used afterwards.
        go_away({1, true});  // this byte never reached the plotter
        return;
    }
    if (goes_now && !away->drained) {
        go_away({0, false});  // taken by the machine, never sent
        return;
    }
    under_way_.push_back(byte);
    if (under_way_.size() == wire::frame_size) take_frame();
    if (goes_now) go_away({0, true});
}

void FakeDevice::take_frame() {
    const std::uint64_t us = clock_.now_us();
    const std::string word = frames::text(under_way_);
    if (word.rfind("bad", 0) != 0) {
        ++frames_taken_;
        record_.taken.push_back({us, pc::ticks_at(us), word});
        under_way_.clear();
        const bool answer_lost = !aways_.empty() && frames_taken_ == aways_.front().frame &&
                                 aways_.front().byte == wire::frame_size;
        if (wire::is_motion(frames::fields(word).command) && !answer_lost) {
            const std::uint64_t ready =
                answer_delay_ticks == 0 ? us : pc::tick_start_us(pc::full_ticks_at(us) + answer_delay_ticks);
            answers_.push_back({ready, 0x06});
        }
        return;
    }
    // A frame cut off and begun again: what came before the next header is
    // given up, as the controller does.
    std::size_t next = 1;
    while (next + 1 < under_way_.size() && !(under_way_[next] == 'A' && under_way_[next + 1] == 'Z')) ++next;
    // A last byte that may begin the next header is kept for it.
    if (next + 1 >= under_way_.size()) next = under_way_.size() - (under_way_.back() == 'A' ? 1 : 0);
    // With 3 bytes left from a cut-off frame and 12 of the next, the header is found at index 3: 3
    // bytes are recorded as bad and 12 stay.
    record_.taken.push_back({us, pc::ticks_at(us), frames::text(std::span(under_way_).first(next))});
    // The search starts at 1, so at least one byte goes and tx's test for exactly frame_size can
    // match again.
    under_way_.erase(under_way_.begin(), under_way_.begin() + static_cast<std::ptrdiff_t>(next));
}

void FakeDevice::go_away(const host::Departure& departure) {
    presence_ = host::Presence::gone;
    if (!aways_.empty()) aways_.pop_front();  // once
    departure_ = departure;
    gone_at_us_ = wall_.now();
    answers_.clear();
    if (on_gone) on_gone();
}

bool FakeDevice::reopen(std::string& error) {
    if (presence_ != host::Presence::gone) return true;
    // Gone at 3 s for 1 s, it fails before 4 s and succeeds from 4 s on.
    if (wall_.now() < gone_at_us_ + away_for_us) {
        error = "cannot open serial device /dev/plotter: No such file or directory";
        return false;
    }
    presence_ = host::Presence::back;
    written_since_back_ = 0;
    ++record_.reopens;
    return true;
}

void FakeDevice::take_up() {
    if (presence_ == host::Presence::back) presence_ = host::Presence::present;
}

}  // namespace test
