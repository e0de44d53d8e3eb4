// What an Esc that ends the board job tells of its two logs: the one the
// job was writing is partial, one it had not begun was not written, and a
// job ended while it plots its wires (both logs closed) has nothing to say.
#include "session/job_logs.h"

#include <gtest/gtest.h>

#include <string>

#include "board/plot_job.h"
#include "pc/host_turn.h"
#include "test_machine.h"

namespace {

// Two pads, an outline and one wire: frames for the pads during the
// component pass, and for the wire after the net pass has closed its log.
const char* const board = R"({COMPONENT SMALL.PCB
{SUBCOMP
{COMP_DEF ROW2
{PIN_DEF
[Ly "PIN"]
{P 1 1 PAD60 {Pt 0 0}}
{P 2 2 PAD60 {Pt 100 0}}
}
}
{I ROW2.PRT U1
{Pl 100 100}
{Ro 0}
}
}
{ANNOTATE
{R 0 0 1000 1000}
}
{NET_DEF
{N A
[Ly "SOLDER"]
{W 100 300 400 300 400 500}
}
}
)";

// Runs the job, ending it (as the host's end_command does) at the start of
// its frame `end_at`, counted from 1; the text told then. With `end_at` 0
// the job runs whole and `frames` counts its frames.
std::string ended_at(std::size_t end_at, std::size_t* frames = nullptr) {
    test::TestMachine tm;
    tm.write_file("work/plotter/pcad/comm2_p.pdf", board);
    // A log the command before wrote is not the job's.
    tm.machine.written_files.push_back({(tm.dir / "p_parser.log").string(), false});
    const std::size_t first = tm.machine.written_files.size();
    std::size_t started = 0;
    std::string told;
    tm.machine.on_frame_start = [&] {
        if (++started != end_at) return;
        told = host::unfinished_logs_text(tm.machine, first);
        throw pc::CommandAborted{};
    };
    try {
        board::plot_job();
    } catch (const pc::CommandAborted&) {
    }
    if (frames) *frames = started;
    return told;
}

TEST(JobLogs, AnEndedJobSaysWhichLogsItLeftIncomplete) {
    std::size_t frames = 0;
    EXPECT_EQ(ended_at(0, &frames), "");
    ASSERT_GT(frames, 3u);
    EXPECT_EQ(ended_at(1), "logs incomplete: p_pars_2.log is partial, p_parser.log was not written");
    // The wire's last frame: both logs are whole by then.
    EXPECT_EQ(ended_at(frames), "");
}

// The machine keeps every file the program opened to write, open until it
// closes it.
TEST(JobLogs, TheMachineKeepsTheFilesWrittenAndWhetherTheyAreOpen) {
    test::TestMachine tm;
    pc::File* log = pc::fopen("p_pars_2.log", "w");
    ASSERT_NE(log, nullptr);
    tm.write_file("board.pdf", "{}\n");
    pc::File* board_file = pc::fopen("board.pdf", "r");  // read, not written
    ASSERT_NE(board_file, nullptr);
    ASSERT_EQ(tm.machine.written_files.size(), 1u);
    EXPECT_EQ(tm.machine.written_files[0].host_path, (tm.dir / "p_pars_2.log").string());
    EXPECT_TRUE(tm.machine.written_files[0].open);
    EXPECT_EQ(host::unfinished_logs_text(tm.machine, 0),
              "logs incomplete: p_pars_2.log is partial, p_parser.log was not written");
    pc::fclose(log);
    pc::fclose(board_file);
    EXPECT_FALSE(tm.machine.written_files[0].open);
    EXPECT_EQ(host::unfinished_logs_text(tm.machine, 0), "logs incomplete: p_parser.log was not written");
}

}  // namespace
