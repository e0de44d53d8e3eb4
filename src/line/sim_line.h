// The simulated plotter behind the UART (--simulate): bytes go to a model of
// the motion controller, taking the time they would take on the wire, and
// the controller's answers come back when its motions are done.
#pragma once

#include <cstdint>
#include <deque>

#include "line/host_line.h"
#include "pc/clock.h"
#include "pc/link_observer.h"
#include "pc/wire_timing.h"
#include "sim/controller.h"

namespace host {

class SimLine : public HostLine {
public:
    SimLine(pc::Clock& clock, sim::Settings settings) : clock_(clock), controller_(settings) {}

    void configure(const pc::LineSettings& settings) override;
    bool rx_ready() override;
    std::uint8_t rx() override;
    bool tx_ready() override;
    void tx(std::uint8_t byte) override;
    std::uint64_t next_event_us() override;
    std::uint64_t next_input_us() override;

    std::string name() const override { return "simulated"; }
    void close() override {}

    const sim::Controller& controller() const { return controller_; }
    // A job starts on the plotter: see sim::Controller::begin_job.
    void begin_job() { controller_.begin_job(); }

private:
    struct Incoming {
        std::uint64_t arrives_us;
        std::uint8_t byte;
    };
    void take_answers();

    pc::Clock& clock_;
    sim::Controller controller_;
    pc::WireTiming wire_;             // the program's bytes on their way out
    std::uint64_t back_free_us_ = 0;  // when the last answer has come in
    std::deque<Incoming> incoming_;   // answers on the wire back
};

// Each job of the program starts a new part of the simulated drawing, so
// that many jobs in one run keep a drawing of bounded size.
class SimJobStarts : public pc::LinkObserver {
public:
    explicit SimJobStarts(SimLine& line) : line_(line) {}
    void job(std::uint32_t, bool running) override {
        if (running) line_.begin_job();
    }

private:
    SimLine& line_;
};

// How long one byte takes on a line with these settings (start bit, data,
// parity, stop bits), rounded up to whole microseconds; 0 without a baud rate.
std::uint64_t byte_time_us(const pc::LineSettings& settings);

}  // namespace host
