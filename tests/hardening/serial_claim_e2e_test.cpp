// Two plotter programs on one line, as root would run them: the second is
// refused before it sends anything, naming the first; once the first has
// ended, the line is free again.
#include <gtest/gtest.h>

#include <signal.h>

#include "e2e_support.h"
#include "line/serial_lock.h"
#include "plotter_pane.h"

namespace {

TEST(SerialClaim, SecondProgramOnALineIsRefusedNamingTheFirst) {
    e2e::TempDir dir;
    // No answers: the first program waits for the jog's answer until stopped.
    e2e::PlotterSim sim(dir, {"--no-answer"});
    ASSERT_FALSE(sim.device.empty());
    e2e::Background first(
        {e2e::plotter_bin, "--serial", sim.device, "--headless", "--keys", "down,down,down,down,enter"},
        dir.file("first-out.txt"), dir.file("first-err.txt"));
    ASSERT_TRUE(e2e::wait_for([&] { return e2e::received(sim).size() == 2; }));

    const e2e::Finished second =
        e2e::run({e2e::plotter_bin, "--serial", sim.device, "--headless", "--keys", "esc"}, dir.path());
    EXPECT_EQ(second.exit_code, 2);
    const std::string folder = host::uucp_lock_folder();
    if (!folder.empty()) {
        EXPECT_EQ(second.err, "plotter: serial device " + sim.device + " is in use by process " +
                                  std::to_string(first.pid()) + " (lock file " +
                                  host::uucp_lock_file(folder, sim.device) + ")\n");
    } else {
        EXPECT_TRUE(second.err.starts_with("plotter: ")) << second.err;
        EXPECT_NE(second.err.find(sim.device), std::string::npos) << second.err;
    }

    first.signal(SIGTERM);
    EXPECT_EQ(first.wait(5000), 128 + SIGTERM);
    ASSERT_TRUE(e2e::wait_for([&] { return e2e::received(sim).size() == 3; }, 5000));
    EXPECT_EQ(e2e::received(sim), (std::vector<std::string>{"start", "carriage_right 40 speed 80", "stop"}));

    // The keys run out at the menu: the start frame went out on the freed line.
    const e2e::Finished third =
        e2e::run({e2e::plotter_bin, "--serial", sim.device, "--headless", "--keys", "esc"}, dir.path());
    EXPECT_EQ(third.exit_code, 3) << third.err;
    ASSERT_TRUE(e2e::wait_for([&] { return e2e::received(sim).size() == 4; }, 5000));
    EXPECT_EQ(e2e::received(sim).back(), "start");
}

}  // namespace
