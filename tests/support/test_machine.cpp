/*
 * Stands in for the PC's devices, so that a test can script them and look at the result. Keys and
 * received bytes wait in queues that the test fills; bytes the program sends are logged with their
 * tick, and a full motion frame can queue its own answer. Time comes from the virtual clock alone,
 * so a delayed answer becomes readable only once that clock has reached it.
 */
#include "test_machine.h"

#include "frames.h"
#include "pc/clock.h"
#include "pc/cp866.h"

namespace test {

// --- ScriptedKeyboard ----------------------------------------------------

std::uint8_t ScriptedKeyboard::read() {
    // Ends the program under test when it asks for more keys than were scripted, where a real
    // keyboard would block.
    if (keys_.empty()) throw pc::Halt{3};
    std::uint8_t key = keys_.front();
    keys_.pop_front();
    return key;
}

void ScriptedKeyboard::type(const std::vector<std::uint8_t>& bytes) {
    keys_.insert(keys_.end(), bytes.begin(), bytes.end());
}

void ScriptedKeyboard::type_times(const std::vector<std::uint8_t>& bytes, int times) {
    for (int i = 0; i < times; ++i) type(bytes);
}

// --- ScriptLine ----------------------------------------------------------

bool ScriptLine::rx_ready() { return !rx_.empty() && rx_.front().ready_us <= clock_.now_us(); }

std::uint8_t ScriptLine::rx() {
    if (!rx_ready()) return 0;
    std::uint8_t byte = rx_.front().byte;
    rx_.pop_front();
    return byte;
}

void ScriptLine::tx(std::uint8_t byte) {
    sent.push_back({pc::ticks_at(clock_.now_us()), byte});
    pending_frame_.push_back(byte);
    // Frames are told by count alone, every 15 bytes from the last clear_sent, without looking for
    // a header.
    if (pending_frame_.size() < wire::frame_size) return;
    const std::uint8_t command = pending_frame_[wire::command_at];
    pending_frame_.clear();
    if (answer_motion && wire::is_motion(command)) push_rx({answer_byte}, answer_delay_ticks);
}

std::uint64_t ScriptLine::next_event_us() { return rx_.empty() ? pc::no_event : rx_.front().ready_us; }

void ScriptLine::push_rx(const std::vector<std::uint8_t>& bytes, std::uint32_t after_ticks) {
    const std::uint64_t now = clock_.now_us();
    // A delay runs from the tick now in progress, not from this microsecond: during tick 10, a
    // delay of 2 gives the start of tick 12.
    const std::uint64_t ready =
        after_ticks == 0 ? now : pc::tick_start_us(pc::full_ticks_at(now) + after_ticks);
    for (std::uint8_t b : bytes) rx_.push_back({ready, b});
}

std::vector<std::uint8_t> ScriptLine::sent_bytes() const {
    std::vector<std::uint8_t> bytes;
    for (const Sent& s : sent) bytes.push_back(s.byte);
    return bytes;
}

// --- TestMachine ---------------------------------------------------------

TestMachine::TestMachine() {
    machine.keyboard = &keys;
    machine.clock = &clock;
    machine.uart.attach(&line);
    machine.drives.map_drive('d', dir);
    machine.drives.set_current(dir);
}

std::uint32_t TestMachine::ticks() const { return pc::ticks_at(clock.now()); }

std::string TestMachine::text_at(int col, int row, int length) const {
    std::string out;
    // Cut off at the right edge: column 78 with length 10 gives the three characters of columns 78
    // to 80.
    for (int c = col; c < col + length && c <= pc::screen_cols; ++c)
        pc::append_utf8(out, pc::cp866_glyph(machine.screen.char_at(c, row)));
    return out;
}

std::string TestMachine::row_text(int row) const { return text_at(1, row, pc::screen_cols); }

std::uint8_t TestMachine::attr(int col, int row) const { return machine.screen.attr_at(col, row); }

}  // namespace test
