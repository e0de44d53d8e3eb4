// The plot job's dry run in a forked child: it reports exactly the frames
// and the simulated time the job takes, writes its log files elsewhere than
// the job's, and leaves nothing behind, also when it is cut short.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "board/plot_job.h"
#include "dryrun/dry_run.h"
#include "job_hook.h"
#include "line/sim_line.h"
#include "picture/view_frame.h"
#include "plotter/link.h"
#include "session/link_fan_out.h"
#include "session/link_status.h"
#include "temp_dir.h"
#include "test_machine.h"

namespace {

namespace fs = std::filesystem;

// Keeps when each frame of the job went out, as the dry run does.
class FrameTicks : public pc::LinkObserver {
public:
    void byte_sent(std::uint32_t tick, std::uint8_t) override {
        if (++bytes_ % wire::frame_size == 0 && running_) ticks.push_back(tick - start_);
    }
    void job(std::uint32_t tick, bool running) override {
        running_ = running;
        if (running)
            start_ = tick;
        else
            end = tick - start_;
    }
    std::vector<std::uint32_t> ticks;
    std::uint32_t end = 0;

private:
    std::uint64_t bytes_ = 0;
    std::uint32_t start_ = 0;
    bool running_ = false;
};

class DryRun : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("TMPDIR")) old_tmpdir = old;
        ::setenv("TMPDIR", scratch_root.c_str(), 1);
        tm.machine.drives.redirect(board::board_file, std::string(EXAMPLES_DIR) + "/demo.pdf");
        tm.machine.uart.attach(&line);
        behind_status.add(&frame_ticks);
        behind_status.add(&job_hook);
        tm.machine.observer = &feed;
        plotter::uart_open();
    }
    void TearDown() override {
        dry_run.stop();
        if (old_tmpdir.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", old_tmpdir.c_str(), 1);
    }

    // Waits (a bounded while) for the dry run to report.
    host::DryRunState outcome() {
        for (int waited = 0; waited < 20'000; waited += 5) {
            if (dry_run.poll() != host::DryRunState::running) break;
            ::poll(nullptr, 0, 5);
        }
        return dry_run.poll();
    }

    test::TestMachine tm;
    host::ForkedDryRun dry_run;
    sim::Settings settings{.step_rate = 400};
    host::SimLine line{tm.clock, settings};
    FrameTicks frame_ticks;
    test::JobHook job_hook;
    host::LinkFanOut behind_status;
    host::LinkStatus status{&behind_status};
    host::FrameFeed feed{status};
    // The dry run's scratch folders go here, to be seen gone afterwards.
    test::TempDir scratch{"dry-run-test"};
    const fs::path scratch_root = scratch.path();
    std::string old_tmpdir;
};

TEST_F(DryRun, ReportsTheJobsFramesAndTimesExactlyAndWritesItsLogsElsewhere) {
    host::DryRunState reported = host::DryRunState::none;
    host::JobEstimate estimate;
    std::optional<std::vector<sim::Segment>> plan, plan_again;
    const fs::path job_folder = tm.dir / "job";
    fs::create_directory(job_folder);
    job_hook.on_job = [&](std::uint32_t, bool running) {
        if (running) {
            dry_run.start(tm.machine, settings);
            // Only the job itself writes here from now on; a dry run that
            // kept the folder it was forked with would write into tm.dir.
            tm.machine.drives.set_current(job_folder);
            return;
        }
        reported = outcome();
        estimate = dry_run.estimate();
        plan = dry_run.take_plan();
        plan_again = dry_run.take_plan();
        dry_run.stop();
    };
    board::plot_job();

    ASSERT_EQ(reported, host::DryRunState::done);
    const host::JobEstimate job = host::estimate_from(frame_ticks.ticks, frame_ticks.end);
    EXPECT_GT(job.frames, 300u);
    EXPECT_EQ(estimate.frames, job.frames);
    EXPECT_EQ(estimate.ticks, job.ticks);
    EXPECT_EQ(estimate.at_tick, job.at_tick);
    // Its strokes are the job's (straight runs merged), given out once.
    ASSERT_TRUE(plan);
    EXPECT_FALSE(plan_again);
    const std::vector<sim::Segment>& made = line.controller().drawing().segments;
    EXPECT_LT(plan->size(), made.size());
    const auto picture = [](const std::vector<sim::Segment>& segments) {
        return host::frame_view({host::view_segments(segments, host::Ink::drawn), std::nullopt}, 70, 30,
                                host::CellFont::braille);
    };
    EXPECT_EQ(picture(*plan), picture(made));
    EXPECT_TRUE(fs::exists(job_folder / "p_parser.log"));
    EXPECT_FALSE(fs::exists(tm.dir / "p_pars_2.log"));
    EXPECT_FALSE(fs::exists(tm.dir / "p_parser.log"));
    EXPECT_TRUE(fs::is_empty(scratch_root));
}

TEST_F(DryRun, CutShortItLeavesNoChildAndNoFolder) {
    // The job ends before the dry run has reported.
    host::DryRunLauncher launcher(dry_run, tm.machine, settings);
    behind_status.add(&launcher);
    status.job(0, true);
    EXPECT_EQ(dry_run.poll(), host::DryRunState::running);
    status.job(0, false);
    EXPECT_EQ(dry_run.poll(), host::DryRunState::none);
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);  // no child left, not even a zombie
    EXPECT_TRUE(fs::is_empty(scratch_root));
}

}  // namespace
