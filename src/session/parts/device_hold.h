// A serial device that went away holds the run at once, wherever the
// program is (inside a frame or a reply wait too): the program sees a line
// that is not ready, on a clock that stands still. The hold looks for the
// device a few times a second; once it is back, Space (or --on-reconnect
// continue) sends the frame it cut off again, or takes the answer it took
// with it as received, and the run goes on; Esc ends the command.
#pragma once

#include <cstdint>
#include <functional>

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
    DeviceHold(RunContext& run, DeviceLine& device, OnReconnect on_reconnect,
               const OperatorTerminal& terminal, ProcessSignals& signals, HostTime& time)
        : run_(run),
          device_(device),
          on_reconnect_(on_reconnect),
          terminal_(terminal),
          signals_(signals),
          time_(time) {}

    void before_turn() override;
    // Told when a frame that had been offered whole goes again: it had not
    // left after all (the job's journal takes it back).
    std::function<void()> on_frame_recalled;
    // Looks for the device at once (after a pause, before the pen goes
    // down), and holds the run if it has gone.
    void look_again();

private:
    // Once the command is to end at its next frame, nothing more goes to the line.
    bool lost() const;
    void hold();
    // One turn of the hold; `back` tells whether the device is open again.
    void look(const LostFrame& lost, bool& back);
    void go_on(const LostFrame& lost);
    // Esc: a frame cut off is given up and the command ends (throws
    // pc::CommandAborted); an answer the device took with it is taken as
    // received first, so that its motion counts, and the command ends
    // before its next frame.
    void end_command(const LostFrame& lost);

    RunContext& run_;
    DeviceLine& device_;
    OnReconnect on_reconnect_;
    const OperatorTerminal& terminal_;
    ProcessSignals& signals_;
    HostTime& time_;
    std::uint64_t next_reopen_us_ = 0;  // host time, while the device is away
};

}  // namespace host
