// A terminal of the test's making for a session: it shows nothing but keeps
// what the run drew (the status row, the alert, the position line), and
// types the keys of a script, each step once what it waits for holds. A
// wait for keys lets the host's time run (the wall clock of the test) as
// long as the wait would last.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "pc/virtual_clock.h"
#include "terminal/operator_terminal.h"

namespace test {

class FakeTerminal : public host::OperatorTerminal {
public:
    explicit FakeTerminal(pc::VirtualClock& wall) : wall_(wall) {}

    // Once `when` holds (looked at whenever the run looks for keys), types
    // `keys` and runs `then`, if any. Each step waits for those before it.
    void step(std::function<bool()> when, const host::KeyBytes& keys, std::function<void()> then = {});
    // Whether the status row shows `text` now.
    bool showing(const std::string& text) const;

    // Everything drawn, each once as it came: the status rows, the alerts
    // and the position lines (the screen's first row, up to its blanks).
    std::vector<std::string> statuses;
    std::vector<std::string> alerts;
    std::vector<std::string> positions;
    // Waits that found nothing to type: after this many the terminal hangs
    // up, so that a run waiting for a key no step will type ends.
    int patience = 2000;
    // Where the status shows while the terminal is open.
    host::StatusRoom room = host::StatusRoom::row;

    bool available(std::string&) override { return true; }
    bool open(std::string&) override;
    void close() override { open_ = false; }
    bool active() const override { return open_; }
    void abandon() override { open_ = false; }
    void draw(const pc::TextScreen& screen, const std::string& status, const std::string& alert) override;
    host::StatusRoom status_room() const override { return open_ ? room : host::StatusRoom::none; }
    host::KeyWait wait_keys(host::KeyBytes& keys, int timeout_ms) override;
    host::ColourMode colour_mode() const override { return host::ColourMode::none; }
    std::uint64_t resizes() const override { return 0; }
    short colour_pair(short, short) override { return 0; }

private:
    struct Step {
        std::function<bool()> when;
        host::KeyBytes keys;
        std::function<void()> then;
    };
    pc::VirtualClock& wall_;
    std::deque<Step> steps_;
    bool open_ = false;
    int fruitless_ = 0;
};

}  // namespace test
