// The dry run of the plot job, which tells the status row the job's frames
// and time before the real job gets far: when the job starts the host forks,
// and the child runs the rest of it on its copy of the machine in simulated
// time, against a simulated controller, then reports through a pipe (the
// estimate, and the job's strokes for the picture of the plot). The
// child never touches the terminal, the serial device or the operator's
// files, and ends at the job's end.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dryrun/job_estimate.h"
#include "pc/link_observer.h"
#include "pc/machine.h"
#include "sim/controller.h"

namespace host {

enum class DryRunState { none, running, done, failed };

// Called when the job starts on `machine`. The parent comes back with the
// dry run running (or failed); the child comes back with its copy set up
// (a simulated controller with `settings` behind the UART, a virtual clock,
// a scratch folder as the current one) to run the rest of the job.
void start_dry_run(pc::Machine& machine, const sim::Settings& settings);

// Whether the dry run has reported, without waiting for it.
DryRunState poll_dry_run();
// What it reported, once poll_dry_run() says done.
const JobEstimate& dry_run_estimate();
// The strokes of the job it ran, counted from the origin, once poll_dry_run()
// says done: given out once, then nothing until the next dry run is done.
std::optional<std::vector<sim::Segment>> take_dry_run_plan();
// The same strokes as the child sent them, the bytes of a sim::StrokeStream,
// which keep a large job's plan in a few bytes a corner.
std::optional<std::string> take_dry_run_plan_bytes();

// Ends the dry run if it is still going and tidies up after it.
void stop_dry_run();

// Starts a dry run on `machine` whenever the job starts, and stops it when
// the job ends. It hears of nothing else.
class DryRunLauncher : public pc::LinkObserver {
public:
    DryRunLauncher(pc::Machine& machine, const sim::Settings& settings)
        : machine_(machine), settings_(settings) {}

    void job(std::uint32_t tick, bool running) override;

private:
    pc::Machine& machine_;
    sim::Settings settings_;
};

// True in the child.
bool in_dry_run();
// In the child: something other than the job's end came; it ends at once,
// reporting nothing.
[[noreturn]] void abandon_dry_run();

}  // namespace host
