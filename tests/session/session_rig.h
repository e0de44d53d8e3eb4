// A session run in the test's process on fakes: a terminal and keyboard
// (FakeTerminal, with the menu's keys as the --keys script), a serial
// device (FakeDevice), the process's signals, and time, virtual all of it:
// the program's clock and the host's wall clock both move only as the run
// waits. No terminal, pseudo-terminal or child process is involved, and a
// whole job takes a blink.
#pragma once

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

#include "fake_device.h"
#include "fake_terminal.h"
#include "loop/event_loop.h"
#include "pc/virtual_clock.h"
#include "process/monotonic_time.h"
#include "process/signals.h"
#include "settings/options.h"
#include "temp_dir.h"

namespace test {

// Signals that come when the test says.
class FakeSignals : public host::ProcessSignals {
public:
    int pending = 0;
    unsigned continued = 0;  // a stop and a continue of the process: one more
    int pending_stop() override { return pending; }
    unsigned continues() override { return continued; }
    int wake_fd() override { return -1; }
    void drain_wake() override {}
};

class WallTime : public host::HostTime {
public:
    explicit WallTime(pc::VirtualClock& wall) : wall_(wall) {}
    std::uint64_t now_us() override { return wall_.now(); }

private:
    pc::VirtualClock& wall_;
};

// Key lists for the menu, from its first entry.
inline constexpr const char* to_rails_forward = "down,down,enter";
inline constexpr const char* to_test_job = "down,down,down,down,down,down,down,down,down,down,enter";
// From the entry last chosen, the one below it: the exit after "test".
inline constexpr const char* then_exit = "down,enter";
// The demo board's job, then the exit.
inline const std::string job_then_exit = std::string(to_test_job) + "," + then_exit;

class SessionRig {
public:
    // The run's folder is the current one while the rig lives; the board is
    // the demo board, the trace goes to trace.txt, there is no picture.
    SessionRig();
    ~SessionRig();

    // The --keys script, as a --keys list ("down,enter", "space@57").
    void keys(const std::string& list);
    // Runs a session to its end; the exit status.
    int run();

    // The trace's lines of the host's own ("paused by the operator"), in order.
    std::vector<std::string> host_notes() const;
    std::string trace() const { return folder.read("trace.txt"); }
    // What the plotter took, during the run and after it.
    PlotterRecord plotter;

    TempDir folder{"session-test"};
    host::Options options;
    pc::VirtualClock wall;
    FakeTerminal terminal{wall};
    FakeSignals signals;
    loop::EventLoop loop;  // never waited in: every clock and terminal of the rig is virtual
    WallTime time{wall};
    std::ostringstream errors;
    // What the device is set up with before the run opens it.
    std::function<void(FakeDevice&)> set_up_device;
    // The device, while the run has it open.
    FakeDevice* device = nullptr;

private:
    std::filesystem::path left_;  // the current folder before
};

// What the plotter takes of a run of `keys` (a --keys list) with nothing in
// its way, to hold another run's against.
PlotterRecord uninterrupted(const std::string& keys);

// Whether the plotter has taken `n` whole frames.
inline auto frames_taken(SessionRig& rig, std::size_t n) {
    return [&rig, n] { return rig.plotter.whole() >= n; };
}

using Words = std::vector<std::string>;
using Taken = std::vector<PlotterRecord::Taken>;

inline const host::KeyBytes space = {' '};
inline const host::KeyBytes esc = {27};

}  // namespace test
