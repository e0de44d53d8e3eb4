// The dry run of the plot job, which tells the status row the job's frames
// and time before the real job gets far: when the job starts the host forks,
// and the child runs the rest of it on its copy of the machine in simulated
// time, against a simulated controller, then reports through a pipe (the
// estimate, and the job's strokes for the picture of the plot). The
// child never touches the terminal, the serial device or the operator's
// files, and ends at the job's end.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "dryrun/job_estimate.h"
#include "pc/link_observer.h"
#include "pc/machine.h"
#include "sim/controller.h"

namespace host {

class OperatorTerminal;

enum class DryRunState { none, running, done, failed };

// A dry run as a run asks for it and about it; ForkedDryRun is the real one.
class DryRun {
public:
    virtual ~DryRun() = default;

    // Called when the job starts on `machine`. The parent comes back with the
    // dry run running (or failed); the child comes back with its copy set up
    // (a simulated controller with `settings` behind the UART, a virtual clock,
    // a scratch folder as the current one) to run the rest of the job.
    virtual void start(pc::Machine& machine, const sim::Settings& settings) = 0;
    // Whether the dry run has reported, without waiting for it.
    virtual DryRunState poll() = 0;
    // What it reported, once poll() says done.
    virtual const JobEstimate& estimate() const = 0;
    // The strokes of the job it ran, counted from the origin, once poll()
    // says done, as the child sent them (the bytes of a sim::StrokeStream,
    // which keep a large job's plan in a few bytes a corner): given out
    // once, then nothing until the next dry run is done.
    virtual std::optional<std::string> take_plan_bytes() = 0;
    // The same strokes, read.
    std::optional<std::vector<sim::Segment>> take_plan();
    // Ends the dry run if it is still going and tidies up after it.
    virtual void stop() = 0;
    // True in the child.
    virtual bool in_child() const = 0;
};

// The dry run in a forked child of this process.
class ForkedDryRun final : public DryRun {
public:
    // `terminal`, if any, is the parent's, which the child forgets.
    explicit ForkedDryRun(OperatorTerminal* terminal = nullptr) : terminal_(terminal) {}
    ~ForkedDryRun() override;
    ForkedDryRun(const ForkedDryRun&) = delete;
    ForkedDryRun& operator=(const ForkedDryRun&) = delete;

    void start(pc::Machine& machine, const sim::Settings& settings) override;
    DryRunState poll() override;
    const JobEstimate& estimate() const override { return estimate_; }
    std::optional<std::string> take_plan_bytes() override;
    void stop() override;
    bool in_child() const override { return is_child_; }

private:
    void set_up_child(pc::Machine& m, const sim::Settings& settings, std::uint32_t start_tick, pid_t parent,
                      int report_fd);
    void cut_off_from_terminal();
    bool make_scratch_folder();
    void remove_scratch_folder();
    void reap(bool wait);
    void end_child(DryRunState outcome);
    bool read_report();
    bool take_report();

    OperatorTerminal* terminal_;
    // The parent's side.
    pid_t child_ = -1;
    bool reaped_ = true;
    int report_fd_ = -1;
    // The report: the estimate, the plan's length (8 bytes), the plan.
    std::string report_;
    std::uint64_t started_ns_ = 0;
    DryRunState state_ = DryRunState::none;
    JobEstimate estimate_;
    std::string plan_;  // of the last dry run done, until taken
    bool plan_ready_ = false;
    std::filesystem::path scratch_;
    // The child's side.
    bool is_child_ = false;
};

// Starts a dry run on `machine` whenever the job starts, and stops it when
// the job ends. It hears of nothing else.
class DryRunLauncher : public pc::LinkObserver {
public:
    DryRunLauncher(DryRun& dry_run, pc::Machine& machine, const sim::Settings& settings)
        : dry_run_(dry_run), machine_(machine), settings_(settings) {}

    void job(std::uint32_t tick, bool running) override;

private:
    DryRun& dry_run_;
    pc::Machine& machine_;
    sim::Settings settings_;
};

// In the child: something other than the job's end came; it ends at once,
// reporting nothing.
[[noreturn]] void abandon_dry_run();

}  // namespace host
