#include "dryrun/dry_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/write_all.h"
#include "dryrun/dry_plan.h"
#include "line/frame_feed.h"
#include "line/sim_line.h"
#include "pc/virtual_clock.h"
#include "process/monotonic_time.h"
#include "process/timing.h"
#include "terminal/operator_terminal.h"

namespace host {

namespace {

// Below the niceness of the real job, which must not wait for its estimate.
constexpr int child_niceness = 10;

// The report: the estimate, the plan's length (8 bytes), the plan.
constexpr std::size_t report_head = sizeof(JobEstimate) + sizeof(std::uint64_t);

// Counts the frames the child's job sends and records its strokes, and
// ends the child at the job's end with its report.
class JobFrameCounter : public FrameWatch {
public:
    JobFrameCounter(std::uint32_t start_tick, int report_fd)
        : start_tick_(start_tick), report_fd_(report_fd) {}

    void frame_offered(std::uint32_t tick, const wire::OfferedFrame& frame) override {
        frame_ticks_.add(tick - start_tick_);
        plan_.frame_offered(frame);
    }
    void job(std::uint32_t tick, bool running) override {
        if (running) abandon_dry_run();  // a job inside the job: not the one measured
        const JobEstimate e = estimate_from(frame_ticks_, tick - start_tick_);
        const std::string strokes = plan_.finish();
        const std::uint64_t length = strokes.size();
        const bool written = base::write_all(report_fd_, &e, sizeof e) &&
                             base::write_all(report_fd_, &length, sizeof length) &&
                             base::write_all(report_fd_, strokes.data(), strokes.size());
        ::_exit(written ? 0 : 1);
    }

private:
    std::uint32_t start_tick_;
    int report_fd_;
    FrameTickLog frame_ticks_;
    DryPlanRecorder plan_;
};

// The plot job reads no key; should anything ask, the dry run is over.
class NoKeys : public pc::Keyboard {
public:
    std::uint8_t read() override { abandon_dry_run(); }
};

}  // namespace

ForkedDryRun::~ForkedDryRun() {
    if (!is_child_) stop();
}

// Nothing of the child may reach the terminal, even a sanitizer's report,
// and the terminal's signals end it rather than set the parent's flags.
void ForkedDryRun::cut_off_from_terminal() {
    if (terminal_) terminal_->abandon();
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    if (null > 2) ::close(null);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGWINCH}) ::signal(sig, SIG_DFL);
}

void ForkedDryRun::set_up_child(pc::Machine& m, const sim::Settings& settings, std::uint32_t start_tick,
                                pid_t parent, int report_fd) {
    is_child_ = true;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);  // the parent went before the line above
    cut_off_from_terminal();
    [[maybe_unused]] const int niceness = ::nice(child_niceness);
    // The child's pieces last until it _exits, which runs no destructors.
    auto* clock = new pc::VirtualClock;
    clock->advance_us(m.clock->now_us());
    auto* line = new SimLine(*clock, sim::counting_only(settings));
    line->configure(m.uart.settings());
    m.clock = clock;
    m.uart.attach(line);
    m.observer = new FrameFeed(*new JobFrameCounter(start_tick, report_fd));
    m.keyboard = new NoKeys;
    m.on_idle = nullptr;
    m.on_frame_start = nullptr;
    m.on_busy = nullptr;
    m.drives.set_current(scratch_);
}

bool ForkedDryRun::make_scratch_folder() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "plotter-dry-run-XXXXXX").string();
    if (ec || ::mkdtemp(pattern.data()) == nullptr) return false;
    scratch_ = pattern;
    return true;
}

void ForkedDryRun::remove_scratch_folder() {
    if (scratch_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(scratch_, ec);
    scratch_.clear();
}

void ForkedDryRun::reap(bool wait) {
    if (reaped_ || child_ <= 0) return;
    int status = 0;
    pid_t got;
    do {
        got = ::waitpid(child_, &status, wait ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    reaped_ = got != 0;
}

void ForkedDryRun::end_child(DryRunState outcome) {
    if (!reaped_) ::kill(child_, SIGKILL);
    reap(true);
    if (report_fd_ >= 0) ::close(report_fd_);
    report_fd_ = -1;
    child_ = -1;
    remove_scratch_folder();
    state_ = outcome;
}

// Takes what the pipe holds; true once the pipe has closed.
bool ForkedDryRun::read_report() {
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(report_fd_, chunk, sizeof chunk);
        if (n > 0) {
            report_.append(chunk, static_cast<std::size_t>(n));
            if (report_.size() > report_head + dry_plan_most_bytes) return true;  // no report of ours
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n == 0;
    }
}

// Whether the report is whole: the estimate, and as much plan as it says.
bool ForkedDryRun::take_report() {
    std::uint64_t length = 0;
    if (report_.size() < report_head) return false;
    std::memcpy(&length, report_.data() + sizeof(JobEstimate), sizeof length);
    if (report_.size() - report_head != length) return false;
    std::memcpy(&estimate_, report_.data(), sizeof estimate_);
    plan_ = report_.substr(report_head);
    plan_ready_ = true;
    return true;
}

void ForkedDryRun::start(pc::Machine& m, const sim::Settings& settings) {
    stop();
    state_ = DryRunState::failed;
    plan_.clear();
    plan_ready_ = false;
    int fds[2];
    if (!make_scratch_folder()) return;
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        remove_scratch_folder();
        return;
    }
    const std::uint32_t start_tick = pc::ticks_at(m.clock->now_us());
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        set_up_child(m, settings, start_tick, parent, fds[1]);
        return;
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        remove_scratch_folder();
        return;
    }
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    // Room for a large plan in few turns of the parent (best effort).
    ::fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);
    child_ = pid;
    reaped_ = false;
    report_fd_ = fds[0];
    report_.clear();
    started_ns_ = monotonic_ns();
    state_ = DryRunState::running;
}

DryRunState ForkedDryRun::poll() {
    if (state_ != DryRunState::running) return state_;
    if (read_report()) {
        const bool complete = take_report();
        report_ = std::string();
        end_child(complete ? DryRunState::done : DryRunState::failed);
    } else if (monotonic_ns() - started_ns_ > std::uint64_t{dry_run_limit_ms} * 1'000'000) {
        end_child(DryRunState::failed);
    }
    return state_;
}

std::optional<std::vector<sim::Segment>> DryRun::take_plan() {
    const std::optional<std::string> bytes = take_plan_bytes();
    if (!bytes) return std::nullopt;
    return read_dry_plan(*bytes);
}

std::optional<std::string> ForkedDryRun::take_plan_bytes() {
    if (state_ != DryRunState::done || !plan_ready_) return std::nullopt;
    plan_ready_ = false;
    return std::exchange(plan_, std::string());
}

void ForkedDryRun::stop() {
    if (child_ > 0) end_child(DryRunState::none);
    state_ = DryRunState::none;
}

void DryRunLauncher::job(std::uint32_t, bool running) {
    if (running)
        dry_run_.start(machine_, settings_);
    else
        dry_run_.stop();
}

void abandon_dry_run() { ::_exit(1); }

}  // namespace host
