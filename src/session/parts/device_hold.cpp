/*
 * Keeps the run standing while its serial device is away, and settles what becomes of the frame or
 * answer lost with it. before_turn() starts a hold whose turns call look() to reopen the device;
 * the hold ends in go_on() or end_command(). During an operator's pause watch() and watched() do
 * this work inside the pause, and at the menu menu_turn() reopens the device without a hold.
 * assess() sets away_ and lost_, back_ means open again but not yet taken up, and take_up() clears
 * both flags.
 */
#include "session/parts/device_hold.h"

#include <poll.h>

#include <algorithm>
#include <span>
#include <string>

#include "outputs/trace_file.h"
#include "pc/machine.h"
#include "process/timing.h"
#include "session/host_frames.h"
#include "wire/frame.h"

namespace host {

void DeviceHold::before_turn() {
    if (lost()) hold();
}

// A device that is back but not taken up still counts as lost. A command already ending is not
// held again: end_command() may have left the program to take its answer with the device still
// away.
bool DeviceHold::lost() const { return device_.presence() != Presence::present && !ending(run_.state); }

void DeviceHold::assess(bool at_menu) {
    const LostFrame lost = assess_lost_frame(run_.in_flight, device_.departure(), device_.rx_ready());
    // Compared before lost_ is overwritten, so that a hold following a pause does not report the
    // same loss twice. A loss first noticed at the menu leaves hold_told_ false and is still
    // reported by a later hold.
    const bool same = away_ && lost.frame == lost_.frame && lost.fate == lost_.fate;
    lost_ = lost;
    // Done once per absence: a later call while still away keeps the time the give-up limit counts
    // from. The 0 makes the first look try to reopen at once.
    if (!away_) {
        away_ = true;
        back_ = device_.presence() == Presence::back;
        hold_told_ = false;
        away_since_us_ = time_.now_us();
        next_reopen_us_ = 0;
    }
    Report& report = run_.report;
    if (at_menu) {
        report.trace("serial device " + device_.name() + " went away at the menu");
        report.headless("serial device " + device_.name() + " went away at the menu");
    } else if (!hold_told_ || !same) {
        hold_told_ = true;
        report.trace("held: " + loss_text(lost_));
        report.headless("serial device " + device_.name() + " went away: " + loss_text(lost_) +
                        "; held until it is back");
    } else {
        return;
    }
    if (!device_.comes_back()) report.trace(not_coming_back_text(device_.name()));
    report.flush_trace();
}

void DeviceHold::hold() {
    assess(false);
    const auto turn = [this] {
        look(run_.hold, on_reconnect_ == OnReconnect::go_on);
        run_.hold.set_reason(back_ ? back_notice(lost_) : gone_notice(lost_));
    };
    if (run_.hold.hold(gone_notice(lost_), turn) == HoldEnd::abort) {
        // Outside a command (the start frame, the exit frame) there is none
        // to end: the run ends.
        if (run_.state == RunState::menu) end_run();
        // This can return, when it takes the lost answer as received; the return below then keeps
        // go_on() from running as well.
        end_command();
        return;
    }
    go_on();
}

void DeviceHold::look(RunHold& hold, bool by_itself) {
    Report& report = run_.report;
    // An opened device can vanish again before the operator continues; clearing back_ starts the
    // tries anew and takes the permission to continue away below.
    if (back_) device_.check_node(true);
    if (back_ && device_.presence() == Presence::gone) {
        back_ = false;
        report.trace("serial device gone again");
    }
    const std::uint64_t now = time_.now_us();
    if (!back_ && now >= next_reopen_us_) {
        // The limit is tested just before a try that is due, so the run may end somewhat after it
        // has passed. A limit of 0 means waiting without end.
        if (headless_ && give_up_after_us_ > 0 && now - away_since_us_ >= give_up_after_us_) give_up();
        next_reopen_us_ = now + reopen_interval_us;
        std::string error;
        back_ = device_.reopen(error);
        if (back_) {
            report.trace("serial device back: " + device_.name() + " opened again (" + device_.node_path() +
                         ")");
            report.headless("serial device " + device_.name() + " is back: " + plan_text(lost_) +
                            (by_itself ? "" : "; Space goes on, Esc ends the command"));
            report.flush_trace();
            // watch() passes false here, so a reconnection does not end the operator's own pause.
            if (by_itself) hold.go_on();
        }
    }
    hold.set_can_continue(back_);
    // Without a terminal the hold does not wait for keys: it waits here for
    // the next try, or for a signal.
    if (!back_ && !terminal_.gives_keys()) {
        pc::Clock& inner = run_.line.clock->inner();
        // The reopen above may have taken longer than the interval. The min() then gives a wait of
        // 0 where the unsigned subtraction would wrap: due at 500 and now 700 is 500 - 500.
        const std::uint64_t wait_us = next_reopen_us_ - std::min(next_reopen_us_, time_.now_us());
        inner.wait_until(inner.now_us() + wait_us, signals_.wake_fd(), POLLIN);
        signals_.drain_wake();
    }
}

// Call this once the device is open again. The flags are cleared before the owed frames go out, so
// a loss from then on is assessed as a new one. lost_ is left as it is, because go_on() and
// end_command() still read it afterwards.
void DeviceHold::take_up() {
    device_.take_up();
    away_ = back_ = false;
    run_.frames.send_owed();
}

void DeviceHold::go_on() {
    Report& report = run_.report;
    take_up();
    report.trace(going_on_text(lost_));
    report.headless(going_on_text(lost_));
    switch (lost_.recovery) {
        case Recovery::resend:
            report.trace("host: sent again " + hex_bytes(lost_.resend));
            // The callback is for a whole frame of the program's: a shorter remainder or a frame
            // of the host's goes again without it.
            if (lost_.resend.size() == wire::frame_size && !lost_.hosts && on_frame_goes_again)
                on_frame_goes_again();
            // A device that goes again meanwhile holds the run again at the
            // program's next step, with the same frame in doubt.
            for (std::size_t i = 0; i < lost_.resend.size() && !device_.gone(); ++i)
                send_host_bytes(device_, *run_.line.clock, nullptr, std::span(lost_.resend).subspan(i, 1));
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
void DeviceHold::end_command() {
    if (back_) take_up();
    if (lost_.recovery == Recovery::take_answer) {
        run_.report.trace("the answer to " + lost_.frame +
                          " taken as received; the command ends before its next frame");
        device_.take_as_received(taken_answer);
        // A pause asked before the loss is carried over into the ending state, not dropped.
        run_.state = run_.state == RunState::pause_asked ? RunState::ending_pause_asked : RunState::ending;
        return;
    }
    if (lost_.recovery == Recovery::resend) give_up_frame();
    // The program will not read this reply any more. Without the event LinkStatus would keep
    // waiting_reply set, and the row would go on showing a reply wait after the command.
    if (run_.in_flight.awaiting_reply()) run_.feed.reply_wait(run_.control.now_tick(), false);
    run_.control.end_command();
}

// The check lets end_run() and give_up() call this whatever was lost; with nothing to send again
// it does nothing.
void DeviceHold::give_up_frame() {
    if (lost_.recovery != Recovery::resend) return;
    run_.report.trace_never_left(device_.departure().unsent);
    run_.feed.frame_given_up(run_.control.now_tick());
}

// Esc outside a command is an ordinary end with the success status, while give_up() exits with
// another one. Both close the line before they throw.
void DeviceHold::end_run() {
    give_up_frame();
    const std::string what = lost_.frame.empty() ? std::string() : ", " + lost_.frame + " given up";
    run_.report.trace("run ended by the operator while the serial device was away" + what);
    run_.report.tell("serial device " + device_.name() + " away: the run ended with Esc" + what);
    run_.line.line->close();
    throw pc::Halt{exit_success};
}

void DeviceHold::give_up() {
    give_up_frame();
    const std::string text = "serial device " + device_.name() + " not back after " +
                             std::to_string(give_up_after_us_ / 1'000'000) +
                             " s (--give-up-after): the run ends";
    run_.report.trace(text);
    run_.report.tell(text);
    run_.line.line->close();
    throw pc::Halt{exit_keys_ran_out};
}

// --- during a pause ---------------------------------------------------------

void DeviceHold::watch(RunHold& hold, const std::string& reason) {
    // The loss is assessed on the turn that finds it; later turns go straight on to look().
    if (!away_) {
        device_.check_node(false);
        if (device_.presence() == Presence::present) return;
        assess(false);
    }
    look(hold, false);
    hold.set_reason(reason + (back_ ? "; line back" : "; line gone"));
}

// The device is looked for once more before the pen goes down on it.
void DeviceHold::watched(HoldEnd end) {
    if (!away_) {
        device_.check_node(true);
        if (device_.presence() == Presence::present) return;
        // The command is ending anyway, so there is nothing to hold for; away_ stays false and a
        // later check finds the loss.
        if (end == HoldEnd::abort) return;
        hold();
        return;
    }
    if (back_) {
        // Continuing makes the loss good. On Esc the device is taken up for the owed frames, but
        // the lost frame is not sent again.
        if (end == HoldEnd::resume)
            go_on();
        else
            take_up();
        return;
    }
    // Continuing without a device turns the pause into a device hold. After Esc away_ stays set,
    // and menu_turn() goes on trying.
    if (end == HoldEnd::resume) hold();
}

// --- at the menu ------------------------------------------------------------

void DeviceHold::menu_turn() {
    if (run_.state != RunState::menu) return;
    device_.check_node(false);
    if (device_.presence() == Presence::present) return;
    if (!away_) assess(true);
    const std::uint64_t now = time_.now_us();
    Report& report = run_.report;
    // A device found back needs no reopening and goes straight to being taken up. A failed try
    // returns with away_ still set, for a later turn.
    if (device_.presence() == Presence::gone) {
        if (now < next_reopen_us_) return;
        next_reopen_us_ = now + reopen_interval_us;
        std::string error;
        if (!device_.reopen(error)) return;
        report.trace("serial device back: " + device_.name() + " opened again (" + device_.node_path() + ")");
    }
    report.headless("serial device " + device_.name() + " is back");
    take_up();
    report.flush_trace();
}

// The menu's wait wakes to look for the device, and while it is away to
// try it again.
int DeviceHold::wait_ms() {
    if (run_.state != RunState::menu) return -1;
    const std::uint64_t now = time_.now_us();
    if (!away_) return static_cast<int>(node_check_interval_us / 1000);
    // Rounded down: 1900 microseconds left give 1 ms, and less than 1000 give 0. The menu may thus
    // wake a little early, and menu_turn() returns until the try is due.
    return static_cast<int>((next_reopen_us_ - std::min(next_reopen_us_, now)) / 1000);
}

}  // namespace host
