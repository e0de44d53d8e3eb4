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

#include "dryrun/dry_plan.h"
#include "line/frame_feed.h"
#include "line/sim_line.h"
#include "pc/virtual_clock.h"
#include "process/monotonic_time.h"
#include "process/timing.h"
#include "terminal/terminal.h"

namespace host {

namespace {

// Below the niceness of the real job, which must not wait for its estimate.
constexpr int child_niceness = 10;

// The parent's side.
pid_t child = -1;
bool reaped = true;
int report_fd = -1;
// The report: the estimate, the plan's length (8 bytes), the plan.
std::string report;
constexpr std::size_t report_head = sizeof(JobEstimate) + sizeof(std::uint64_t);
std::uint64_t started_ns = 0;
DryRunState state = DryRunState::none;
JobEstimate estimate;
std::string plan;  // of the last dry run done, until taken
bool plan_ready = false;
std::filesystem::path scratch;

// The child's side.
bool is_child = false;
int child_report_fd = -1;

bool write_all(int fd, const void* data, std::size_t length) {
    const auto* bytes = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t n = ::write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

// Counts the frames the child's job sends and records its strokes, and
// ends the child at the job's end with its report.
class JobFrameCounter : public FrameWatch {
public:
    explicit JobFrameCounter(std::uint32_t start_tick) : start_tick_(start_tick) {}

    void frame_offered(std::uint32_t tick, const wire::OfferedFrame& frame) override {
        frame_ticks_.add(tick - start_tick_);
        plan_.frame_offered(frame);
    }
    void job(std::uint32_t tick, bool running) override {
        if (running) abandon_dry_run();  // a job inside the job: not the one measured
        const JobEstimate e = estimate_from(frame_ticks_, tick - start_tick_);
        const std::string strokes = plan_.finish();
        const std::uint64_t length = strokes.size();
        const bool written = write_all(child_report_fd, &e, sizeof e) &&
                             write_all(child_report_fd, &length, sizeof length) &&
                             write_all(child_report_fd, strokes.data(), strokes.size());
        ::_exit(written ? 0 : 1);
    }

private:
    std::uint32_t start_tick_;
    FrameTickLog frame_ticks_;
    DryPlanRecorder plan_;
};

// The plot job reads no key; should anything ask, the dry run is over.
class NoKeys : public pc::Keyboard {
public:
    std::uint8_t read() override { abandon_dry_run(); }
};

// Nothing of the child may reach the terminal, even a sanitizer's report,
// and the terminal's signals end it rather than set the parent's flags.
void cut_off_from_terminal() {
    terminal_abandon();
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    if (null > 2) ::close(null);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGWINCH}) ::signal(sig, SIG_DFL);
}

void set_up_child(pc::Machine& m, const sim::Settings& settings, std::uint32_t start_tick, pid_t parent) {
    is_child = true;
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
    m.observer = new FrameFeed(*new JobFrameCounter(start_tick));
    m.keyboard = new NoKeys;
    m.on_idle = nullptr;
    m.on_frame_start = nullptr;
    m.on_busy = nullptr;
    m.drives.set_current(scratch);
}

bool make_scratch_folder() {
    std::error_code ec;
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "plotter-dry-run-XXXXXX").string();
    if (ec || ::mkdtemp(pattern.data()) == nullptr) return false;
    scratch = pattern;
    return true;
}

void remove_scratch_folder() {
    if (scratch.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    scratch.clear();
}

void reap(bool wait) {
    if (reaped || child <= 0) return;
    int status = 0;
    pid_t got;
    do {
        got = ::waitpid(child, &status, wait ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    reaped = got != 0;
}

void end_child(DryRunState outcome) {
    if (!reaped) ::kill(child, SIGKILL);
    reap(true);
    if (report_fd >= 0) ::close(report_fd);
    report_fd = -1;
    child = -1;
    remove_scratch_folder();
    state = outcome;
}

// Takes what the pipe holds; true once the pipe has closed.
bool read_report() {
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(report_fd, chunk, sizeof chunk);
        if (n > 0) {
            report.append(chunk, static_cast<std::size_t>(n));
            if (report.size() > report_head + dry_plan_most_bytes) return true;  // no report of ours
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        return n == 0;
    }
}

// Whether the report is whole: the estimate, and as much plan as it says.
bool take_report() {
    std::uint64_t length = 0;
    if (report.size() < report_head) return false;
    std::memcpy(&length, report.data() + sizeof(JobEstimate), sizeof length);
    if (report.size() - report_head != length) return false;
    std::memcpy(&estimate, report.data(), sizeof estimate);
    plan = report.substr(report_head);
    plan_ready = true;
    return true;
}

}  // namespace

void start_dry_run(pc::Machine& m, const sim::Settings& settings) {
    stop_dry_run();
    state = DryRunState::failed;
    plan.clear();
    plan_ready = false;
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
        child_report_fd = fds[1];
        set_up_child(m, settings, start_tick, parent);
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
    child = pid;
    reaped = false;
    report_fd = fds[0];
    report.clear();
    started_ns = monotonic_ns();
    state = DryRunState::running;
}

DryRunState poll_dry_run() {
    if (state != DryRunState::running) return state;
    if (read_report()) {
        const bool complete = take_report();
        report = std::string();
        end_child(complete ? DryRunState::done : DryRunState::failed);
    } else if (monotonic_ns() - started_ns > std::uint64_t{dry_run_limit_ms} * 1'000'000) {
        end_child(DryRunState::failed);
    }
    return state;
}

const JobEstimate& dry_run_estimate() { return estimate; }

std::optional<std::vector<sim::Segment>> take_dry_run_plan() {
    const std::optional<std::string> bytes = take_dry_run_plan_bytes();
    if (!bytes) return std::nullopt;
    return read_dry_plan(*bytes);
}

std::optional<std::string> take_dry_run_plan_bytes() {
    if (state != DryRunState::done || !plan_ready) return std::nullopt;
    plan_ready = false;
    return std::exchange(plan, std::string());
}

void stop_dry_run() {
    if (child > 0) end_child(DryRunState::none);
    state = DryRunState::none;
}

void DryRunLauncher::job(std::uint32_t, bool running) {
    if (running)
        start_dry_run(machine_, settings_);
    else
        stop_dry_run();
}

bool in_dry_run() { return is_child; }

void abandon_dry_run() { ::_exit(1); }

}  // namespace host
