/*
 * Builds the clock and then the line of a run, simulated or real. The clock comes first because
 * either line is constructed with it.
 */
#include "host/run_line.h"

#include "host/real_clock.h"
#include "host/serial_device.h"
#include "pc/virtual_clock.h"

namespace host {

std::string open_run_line(const Options& o, const sim::Settings& settings, std::function<void()> on_gone,
                          RunLine& run) {
    if (o.simulate) {
        if (o.fast)
            run.clock = std::make_unique<pc::VirtualClock>();
        else
            run.clock = std::make_unique<RealClock>();
        auto line = std::make_unique<SimLine>(*run.clock, settings);
        // Taken before the move empties `line`; the object itself stays put, so run.sim points,
        // without owning, at what run.line owns.
        run.sim = line.get();
        run.line = std::move(line);
        return {};
    }
    run.clock = std::make_unique<RealClock>();
    std::string error;
    auto device = SerialDevice::open(o.serial, *run.clock, error);
    if (!device) return error;
    device->on_gone = std::move(on_gone);
    run.line = std::move(device);
    return {};
}

}  // namespace host
