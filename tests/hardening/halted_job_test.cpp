// The machine ends the program in the middle of the plot job (the host does
// so on a signal, from an idle turn): the job's files are closed on the way
// out, with everything written before the end in them.
#include <gtest/gtest.h>

#include "board/plot_job.h"
#include "board_fixture.h"
#include "job_watch.h"
#include "pc/machine.h"
#include "plotter/link.h"

namespace hardening {
namespace {

const char* const one_instance = board_test::r1206_turned_once;

// Halted at the first idle turn: the first pad's free pause, after the
// instance's pins were logged and before its first step line.
TEST(HaltedJob, TheComponentLogIsClosedWithWhatWasWritten) {
    test::TestMachine tm;
    tm.write_file(board_test::board_path, one_instance);
    plotter::uart_open();
    const std::size_t descriptors = open_descriptors();
    tm.machine.on_idle = [] { throw pc::Halt{128 + 15}; };
    EXPECT_THROW(board::plot_job(), pc::Halt);
    tm.machine.on_idle = nullptr;
    EXPECT_EQ(open_descriptors(), descriptors);
    EXPECT_TRUE(tm.read_file("p_pars_2.log").ends_with("->[-50 0]\r\n->[50 0]\r\n\r\n"));
    EXPECT_FALSE(std::filesystem::exists(tm.dir / "p_parser.log"));
}

}  // namespace
}  // namespace hardening
