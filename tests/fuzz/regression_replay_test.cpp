// Every input in fuzz/regression/<target>/ once made a fuzz target fail;
// each must now pass its target's checks. The seed inputs in
// fuzz/corpus/ must pass too. Each input runs in a child process, so that
// a failing one names itself and the others still run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

struct Target {
    const char* name;
    const char* seeds;  // the corpus folder it starts from
    int (*entry)(const std::uint8_t*, std::size_t);
};

const Target targets[] = {
    {"plot_job", "plot_job", fuzz_plot_job},
    {"plot_job_small_heap", "plot_job", fuzz_plot_job_small_heap},
    {"board_text_mode", "plot_job", fuzz_board_text_mode},
    {"console_keys", "console_keys", fuzz_console_keys},
    {"link_replies", "link_replies", fuzz_link_replies},
    {"pdif_lists", "pdif_lists", fuzz_pdif_lists},
    {"sim_frames", "sim_frames", fuzz_sim_frames},
    {"host_options", "host_options", fuzz_host_options},
    {"host_keys", "host_keys", fuzz_host_keys},
    {"journal_reader", "journal_reader", fuzz_journal_reader},
    {"settings_file", "settings_file", fuzz_settings_file},
    {"web_requests", "web_requests", fuzz_web_requests},
};

void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }

std::vector<fs::path> files_in(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.') files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the input in a child, which must end normally: a failed check
// aborts, a sanitizer report exits with an error status.
void replay(const Target& target, const fs::path& file) {
    const std::string input = bytes_of(file);
    EXPECT_EXIT(
        {
            target.entry(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "")
        << file;
}

class Replay : public ::testing::TestWithParam<Target> {};

const fs::path regression_root = fs::path(PLOTTER_FUZZ_DIR) / "regression";

// A target that never failed has no inputs here; it shows as skipped rather
// than as a pass that checked nothing. Its seeds run in SeedInputsPass.
TEST_P(Replay, RegressionInputsPass) {
    const std::vector<fs::path> inputs = files_in(regression_root / GetParam().name);
    if (inputs.empty())
        GTEST_SKIP() << "no regression inputs for " << GetParam().name
                     << ": no fuzz run has failed on it (its seeds run in SeedInputsPass)";
    for (const fs::path& file : inputs) replay(GetParam(), file);
}

TEST_P(Replay, SeedInputsPass) {
    const std::vector<fs::path> seeds = files_in(fs::path(PLOTTER_FUZZ_DIR) / "corpus" / GetParam().seeds);
    EXPECT_FALSE(seeds.empty());
    for (const fs::path& file : seeds) replay(GetParam(), file);
}

// Inputs kept under a name that is no target's would never run.
TEST(RegressionFolders, EachIsNamedAfterATarget) {
    ASSERT_TRUE(fs::is_directory(regression_root)) << regression_root;
    for (const fs::directory_entry& e : fs::directory_iterator(regression_root)) {
        const std::string name = e.path().filename().string();
        if (name[0] == '.') continue;
        EXPECT_TRUE(e.is_directory()) << e.path();
        const bool known = std::any_of(std::begin(targets), std::end(targets),
                                       [&](const Target& t) { return name == t.name; });
        EXPECT_TRUE(known) << e.path() << " is named after no target";
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, Replay, ::testing::ValuesIn(targets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
