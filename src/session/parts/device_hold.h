// A serial device that went away holds the run at once, wherever the
// program is (inside a frame or a reply wait too, of the program's or of
// the host's own): the program sees a line that is not ready, on a clock
// that stands still. The hold looks for the device a few times a second;
// once it is back, Space (or --on-reconnect continue) sends the frame it cut
// off again, or takes the answer it took with it as received, and the run
// goes on; Esc ends the command, or the run at the start and exit frames.
// Headless, a device that stays away longer than --give-up-after ends the
// run. A device that goes during a pause shows in the pause at once, and
// one that goes at the menu shows at the menu and is taken up there when it
// comes back, with the stop frame a command ended meanwhile still owes it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "line/device_line.h"
#include "line/lost_frame.h"
#include "process/monotonic_time.h"
#include "process/signals.h"
#include "session/parts/session_part.h"
#include "settings/options.h"
#include "terminal/operator_terminal.h"

namespace host {

class DeviceHold : public SessionPart {
public:
    DeviceHold(RunContext& run, DeviceLine& device, const Options& options, const OperatorTerminal& terminal,
               ProcessSignals& signals, HostTime& time)
        : run_(run),
          device_(device),
          on_reconnect_(options.on_reconnect),
          headless_(options.headless),
          give_up_after_us_(std::uint64_t{options.give_up_after_s} * 1'000'000),
          terminal_(terminal),
          signals_(signals),
          time_(time) {}

    void before_turn() override;
    // Told when a frame of the program's that had been offered whole is
    // about to go to the line again: it had not left after all (the job's
    // journal takes it back and waits for it to leave).
    std::function<void()> on_frame_goes_again;
    void command_ended() override { menu_turn(); }
    void menu_turn() override;
    int wait_ms() override;

    // A turn of a hold of another part's (the pause, whose reason is
    // `reason`): a device that goes shows in that hold at once, Space cannot
    // end it while the device is away, and the device is looked for as in a
    // hold of its own, but the hold does not end by itself once it is back.
    void watch(RunHold& hold, const std::string& reason);
    // That hold has ended: a device back is taken up; one still away holds
    // the run, unless the command is to end.
    void watched(HoldEnd end);

private:
    // Once the command is to end at its next frame, nothing more goes to the line.
    bool lost() const;
    void hold();
    // Judges what the device took with it, and tells it: that it went at
    // the menu, or what the hold holds for (unless told already).
    void assess(bool at_menu);
    // One turn while the device is away or back but not taken up: the
    // tries to open it again, a device gone again, the headless limit.
    // `by_itself`: the hold goes on at once once it is back.
    void look(RunHold& hold, bool by_itself);
    // The device back is the line again, and gets what it is owed.
    void take_up();
    void go_on();
    // Esc: a frame cut off is given up and the command ends (throws
    // pc::CommandAborted); an answer the device took with it is taken as
    // received first, so that its motion counts, and the command ends
    // before its next frame.
    void end_command();
    // Esc outside a command (the start or the exit frame): the frame is
    // given up and the run ends (throws pc::Halt).
    [[noreturn]] void end_run();
    // Headless, the device has been away too long (throws pc::Halt).
    [[noreturn]] void give_up();
    // The frame cut off will never go: what of it left, for the trace.
    void give_up_frame();

    RunContext& run_;
    DeviceLine& device_;
    OnReconnect on_reconnect_;
    bool headless_;
    std::uint64_t give_up_after_us_;  // 0: never
    const OperatorTerminal& terminal_;
    ProcessSignals& signals_;
    HostTime& time_;

    // From the device's going to its taking up.
    bool away_ = false;
    bool back_ = false;       // open again, not yet taken up
    bool hold_told_ = false;  // what a hold holds for has been told
    LostFrame lost_;
    std::uint64_t away_since_us_ = 0;   // host time
    std::uint64_t next_reopen_us_ = 0;  // host time
};

}  // namespace host
