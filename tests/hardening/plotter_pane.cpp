#include "plotter_pane.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {

// The inner shell writes its pid and becomes the plotter, so that the pid
// is the plotter's and the plotter keeps the pane's terminal as its input.
PlotterPane::PlotterPane(const TempDir& dir, const std::vector<std::string>& args, int cols, int rows,
                         const std::string& setup)
    : dir_(dir) {
    std::string plotter =
        setup + (setup.empty() ? "" : "; ") + "echo $$ > plotter.pid; exec " + quote(plotter_bin);
    for (const std::string& a : args) plotter.append(" ").append(quote(a));
    const std::string command = "cd " + quote(dir.path().string()) + " && stty -g > stty-before; sh -c " +
                                quote(plotter) + "; echo EXIT=$?; stty -g > stty-after; sleep 600";
    tmux_ = std::make_unique<Tmux>(cols, rows, command);
}

pid_t PlotterPane::pid() const {
    std::string text;
    wait_for([&] {
        text = dir_.read("plotter.pid");
        return text.find('\n') != std::string::npos;
    });
    return text.empty() ? -1 : static_cast<pid_t>(std::stol(text));
}

std::optional<int> PlotterPane::exit_code(int limit_ms) const {
    if (!tmux_->wait_text("EXIT=", limit_ms)) return std::nullopt;
    const std::string pane = tmux_->capture();
    return std::stoi(pane.substr(pane.find("EXIT=") + 5));
}

void PlotterPane::expect_terminal_given_back() const {
    ASSERT_TRUE(wait_for([&] { return !dir_.read("stty-after").empty(); }));
    EXPECT_EQ(dir_.read("stty-after"), dir_.read("stty-before"));
    EXPECT_EQ(tmux_->format("#{alternate_on}"), "0");
    EXPECT_EQ(tmux_->format("#{cursor_flag}"), "1");
    EXPECT_EQ(tmux_->capture().find("Главное меню"), std::string::npos);
}

std::vector<std::string> slow_plot(const TempDir& dir) {
    return {"--simulate",
            "--step-rate",
            "200",
            "--board",
            std::string(EXAMPLES_DIR) + "/controller_board.pdf",
            "--svg",
            dir.file("plot.svg"),
            "--trace",
            dir.file("trace.txt")};
}

void start_the_job(const Tmux& tmux, const TempDir& dir) {
    std::vector<std::string> keys(10, "Down");
    keys.push_back("Enter");
    tmux.keys(keys);
    ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(dir.file("p_pars_2.log")); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

long cpu_ticks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name in parentheses may hold blanks; the fields behind it start
    // with the state (field 3), so utime and stime (14, 15) are the 12th
    // and 13th there.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stol(field);
    return ticks;
}

}  // namespace e2e
