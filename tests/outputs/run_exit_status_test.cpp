// The exit status of a run, its outputs considered: a run that went its way
// but left an output unwritten or its board unread says so; a run ended
// otherwise (a signal, a bad start, a failure) keeps its own status.
#include <gtest/gtest.h>

#include "outputs/run_files.h"
#include "settings/options.h"

namespace {

TEST(RunExitStatus, OutputsCountOnlyForARunThatWentItsWay) {
    const struct {
        int code;
        bool output_failed, board_unread;
        int status;
    } cases[] = {
        {host::exit_success, false, false, host::exit_success},
        {host::exit_keys_ran_out, false, false, host::exit_keys_ran_out},
        {host::exit_success, true, false, host::exit_output_failed},
        {host::exit_keys_ran_out, true, true, host::exit_output_failed},  // the failed write first
        {host::exit_success, false, true, host::exit_board_unread},
        {host::exit_keys_ran_out, false, true, host::exit_board_unread},
        {host::exit_signal_base + 15, true, true, host::exit_signal_base + 15},
        {host::exit_failure, true, false, host::exit_failure},
        {host::exit_usage, false, true, host::exit_usage},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::run_exit_status(c.code, c.output_failed, c.board_unread), c.status)
            << c.code << " " << c.output_failed << " " << c.board_unread;
}

}  // namespace
