// The test machine: an in-memory screen, scripted keys, a scriptable serial
// line, a virtual clock and a temporary folder as drive D: and the current
// folder. Construct one in a test; it is current until it goes away.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/virtual_clock.h"
#include "temp_dir.h"

namespace test {

// Key bytes as the PC keyboard delivers them.
inline const std::vector<std::uint8_t> key_up = {0, 72};
inline const std::vector<std::uint8_t> key_down = {0, 80};
inline const std::vector<std::uint8_t> key_enter = {13};
inline const std::vector<std::uint8_t> key_esc = {27};

class ScriptedKeyboard : public pc::Keyboard {
public:
    std::uint8_t read() override;  // throws pc::Halt{3} when the script is empty
    void type(const std::vector<std::uint8_t>& bytes);
    void type_times(const std::vector<std::uint8_t>& bytes, int times);
    bool empty() const { return keys_.empty(); }

private:
    std::deque<std::uint8_t> keys_;
};

// A serial line driven by the test. By default it answers every complete
// 15-byte motion frame (command '1' to '6') with one byte, at once.
class ScriptLine : public pc::SerialLine {
public:
    explicit ScriptLine(pc::Clock& clock) : clock_(clock) {}

    struct Sent {
        std::uint32_t tick;
        std::uint8_t byte;
    };

    bool rx_ready() override;
    std::uint8_t rx() override;
    bool tx_ready() override { return !tx_busy; }
    void tx(std::uint8_t byte) override;
    std::uint64_t next_event_us() override;
    void configure(const pc::LineSettings& s) override { settings = s; }

    // Bytes the peer sends, ready `after_ticks` ticks from now.
    void push_rx(const std::vector<std::uint8_t>& bytes, std::uint32_t after_ticks = 0);

    // Everything the program wrote; frames::decode reads it as frames.
    std::vector<Sent> sent;
    std::vector<std::uint8_t> sent_bytes() const;
    void clear_sent() {
        sent.clear();
        pending_frame_.clear();
    }

    bool answer_motion = true;             // answer each motion frame
    std::uint32_t answer_delay_ticks = 0;  // how long the motion takes
    std::uint8_t answer_byte = 0x06;
    bool tx_busy = false;  // the transmitter never reports empty
    pc::LineSettings settings;

private:
    struct Pending {
        std::uint64_t ready_us;
        std::uint8_t byte;
    };
    pc::Clock& clock_;
    std::deque<Pending> rx_;
    std::vector<std::uint8_t> pending_frame_;
};

class TestMachine {
    TempDir folder_;  // made before the machine, removed after it

public:
    TestMachine();

    pc::Machine machine;
    pc::VirtualClock clock;
    ScriptedKeyboard keys;
    ScriptLine line{clock};
    std::vector<pc::PortAccess> port_log;              // filled while record_ports is on
    const std::filesystem::path dir = folder_.path();  // drive D: and the current folder

    void record_ports(bool on) { machine.port_log = on ? &port_log : nullptr; }
    std::uint32_t ticks() const;

    // Screen helpers (1-based columns and rows).
    std::string row_text(int row) const;                      // the 80 characters as UTF-8
    std::string text_at(int col, int row, int length) const;  // as UTF-8
    std::uint8_t attr(int col, int row) const;

    // Files in dir, read and written as raw bytes.
    std::string read_file(const std::string& name) const { return folder_.read(name); }
    void write_file(const std::string& name, const std::string& bytes) const { folder_.write(name, bytes); }

private:
    pc::MachineScope scope_{machine};
};

}  // namespace test
