/*
 * Chooses a clock, wraps it so that the run can hold it, and builds the simulated or serial line
 * on that wrapped clock, which therefore has to exist first.
 */
#include "session/run_line.h"

#include "line/real_clock.h"
#include "line/serial_device.h"
#include "pc/virtual_clock.h"

namespace host {

std::string open_run_line(const Options& o, const sim::Settings& settings, ProcessSignals& signals,
                          loop::EventLoop& loop, RunLine& run) {
    std::unique_ptr<pc::Clock> machine_clock;
    // Virtual time needs both options: `fast` with a serial device still gets the real clock.
    if (o.simulate && o.fast)
        machine_clock = std::make_unique<pc::VirtualClock>();
    else
        machine_clock = std::make_unique<RealClock>(loop);
    run.clock =
        std::make_unique<HeldClock>(std::move(machine_clock), [&signals] { return signals.continues(); });
    if (o.simulate) {
        auto line = std::make_unique<SimLine>(*run.clock, settings);
        // Taken before the move, which leaves `line` null.
        run.sim = line.get();
        run.line = std::move(line);
        return {};
    }
    std::string error;
    auto device = SerialDevice::open(o.serial, *run.clock, error);
    if (!device) return error;
    run.device = device.get();
    run.line = std::move(device);
    return {};
}

}  // namespace host
