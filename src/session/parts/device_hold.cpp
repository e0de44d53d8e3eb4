#include "session/parts/device_hold.h"

#include <poll.h>

#include <algorithm>
#include <span>
#include <string>

#include "line/stop_frame.h"
#include "outputs/trace_file.h"
#include "process/timing.h"
#include "wire/frame.h"

namespace host {

void DeviceHold::before_turn() {
    if (lost()) hold();
}

void DeviceHold::look_again() {
    device_.check_node(true);
    if (lost()) hold();
}

bool DeviceHold::lost() const { return device_.presence() != Presence::present && !ending(run_.state); }

void DeviceHold::hold() {
    Report& report = run_.report;
    const LostFrame lost = assess_lost_frame(run_.in_flight, device_.departure(), device_.rx_ready());
    report.trace("held: " + loss_text(lost));
    if (!device_.comes_back()) report.trace(not_coming_back_text(device_.name()));
    report.headless("serial device " + device_.name() + " went away: " + loss_text(lost) +
                    "; held until it is back");
    report.flush_trace();
    next_reopen_us_ = 0;
    bool back = false;
    const auto turn = [&] { look(lost, back); };
    while (run_.hold.hold(gone_notice(lost), turn) == HoldEnd::abort) {
        // Outside a command (the start frame, the exit frame) there is none to end.
        if (run_.state != RunState::menu) {
            end_command(lost);
            return;
        }
    }
    go_on(lost);
}

void DeviceHold::look(const LostFrame& lost, bool& back) {
    Report& report = run_.report;
    if (back) device_.check_node(true);
    if (back && device_.presence() == Presence::gone) {
        back = false;
        report.trace("serial device gone again");
    }
    const std::uint64_t now = time_.now_us();
    if (!back && now >= next_reopen_us_) {
        next_reopen_us_ = now + reopen_interval_us;
        std::string error;
        back = device_.reopen(error);
        if (back) {
            report.trace("serial device back: " + device_.name() + " opened again (" + device_.node_path() +
                         ")");
            const bool by_itself = on_reconnect_ == OnReconnect::go_on;
            report.headless("serial device " + device_.name() + " is back: " + plan_text(lost) +
                            (by_itself ? "" : "; Space goes on, Esc ends the command"));
            report.flush_trace();
            if (by_itself) run_.hold.go_on();
        }
    }
    run_.hold.set_can_continue(back);
    if (back) run_.hold.set_reason(back_notice(lost));
    // Without a terminal the hold does not wait for keys: it waits here for
    // the next try, or for a signal.
    if (!back && !terminal_.active()) {
        pc::Clock& inner = run_.line.clock->inner();
        const std::uint64_t wait_us = next_reopen_us_ - std::min(next_reopen_us_, time_.now_us());
        inner.wait_until(inner.now_us() + wait_us, signals_.wake_fd(), POLLIN);
        signals_.drain_wake();
    }
}

void DeviceHold::go_on(const LostFrame& lost) {
    Report& report = run_.report;
    device_.take_up();
    report.trace(going_on_text(lost));
    report.headless(going_on_text(lost));
    switch (lost.recovery) {
        case Recovery::resend:
            report.trace("host: sent again " + hex_bytes(lost.resend));
            if (lost.resend.size() == wire::frame_size && on_frame_recalled) on_frame_recalled();
            // A device that goes again meanwhile holds the run again at the
            // program's next step, with the same frame in doubt.
            for (std::size_t i = 0; i < lost.resend.size() && !device_.gone(); ++i)
                send_host_bytes(device_, *run_.line.clock, nullptr, std::span(lost.resend).subspan(i, 1));
            break;
        case Recovery::take_answer:
            device_.take_as_received(taken_answer);
            break;
        case Recovery::nothing:
            break;
    }
}

// The motion whose answer the device took with it had left whole: it counts
// in the position, so the command ends only after the program has taken
// that answer, before its next frame.
void DeviceHold::end_command(const LostFrame& lost) {
    device_.take_up();
    if (lost.recovery == Recovery::take_answer) {
        run_.report.trace("the answer to " + lost.frame +
                          " taken as received; the command ends before its next frame");
        device_.take_as_received(taken_answer);
        run_.state = run_.state == RunState::pause_asked ? RunState::ending_pause_asked : RunState::ending;
        return;
    }
    if (lost.recovery == Recovery::resend) run_.feed.frame_given_up(run_.control.now_tick());
    if (run_.in_flight.awaiting_reply()) run_.feed.reply_wait(run_.control.now_tick(), false);
    run_.control.end_command();
}

}  // namespace host
