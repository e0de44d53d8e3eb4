// The lock files a serial line holds for the whole run: one of a device
// that went away stays ours, so that a program asking for the device when
// it comes back is refused; one taken again is ours as it stands; a device
// back under another name gives up the old one; and none is left however
// the run ends, by release or by a crash.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "line/serial_lock.h"

namespace {

std::string pid_text(pid_t pid) {
    char text[16];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// What another program asking for the device is told, from a process of
// its own ("" when it got the lock, which it then gives back).
std::string asked_by_another_program(const std::string& lock_file) {
    int fds[2];
    if (::pipe(fds) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string refusal = host::take_uucp_lock(lock_file, "/dev/ttyUSB9");
        if (refusal.empty()) host::drop_uucp_lock(lock_file.c_str());
        [[maybe_unused]] const ssize_t n = ::write(fds[1], refusal.data(), refusal.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string told;
    char buffer[256];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) told.append(buffer, n);
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return told;
}

class Locks : public ::testing::Test {
protected:
    void SetUp() override {
        folder = host::uucp_lock_folder();
        if (folder.empty()) GTEST_SKIP() << "no lock folder that we may write";
        // Names of this test's own, which no device of another test has.
        const std::string stem = folder + "/LCK..plotter-lock-test-" + std::to_string(::getpid());
        first = stem + "-a";
        second = stem + "-b";
    }
    void TearDown() override {
        ::unlink(first.c_str());
        ::unlink(second.c_str());
    }
    std::string folder, first, second;
};

TEST_F(Locks, AreHeldUntilReleasedAndTakenAgainAsTheyStand) {
    const std::string ours = pid_text(::getpid());
    const std::string refusal = "serial device /dev/ttyUSB9 is in use by process " +
                                std::to_string(::getpid()) + " (lock file " + first + ")";
    host::UucpLocks locks;
    ASSERT_EQ(locks.take(first, "/dev/ttyUSB0"), "");
    EXPECT_EQ(read_file(first), ours);

    // The device went away: the lock stays, and refuses the device to others.
    EXPECT_EQ(asked_by_another_program(first), refusal);
    // It came back under the same name: still ours, not "in use by" ourselves.
    EXPECT_EQ(locks.take(first, "/dev/ttyUSB0"), "");
    EXPECT_TRUE(locks.holds(first));
    EXPECT_EQ(read_file(first), ours);

    // Back under another name: the new lock is taken, then the old one goes.
    ASSERT_EQ(locks.take(second, "/dev/ttyUSB0"), "");
    EXPECT_TRUE(locks.holds(first) && locks.holds(second));
    locks.keep_only(second);
    EXPECT_FALSE(exists(first));
    EXPECT_EQ(read_file(second), ours);

    locks.release();
    EXPECT_FALSE(exists(second));
    EXPECT_EQ(asked_by_another_program(second), "");
}

// A lock file of ours that someone removed while the device was away is
// made again; one another living program has put there since refuses.
TEST_F(Locks, ALockFileLostMeanwhileIsTakenAnew) {
    host::UucpLocks locks;
    ASSERT_EQ(locks.take(first, "/dev/ttyUSB0"), "");
    ::unlink(first.c_str());
    EXPECT_EQ(locks.take(first, "/dev/ttyUSB0"), "");
    EXPECT_EQ(read_file(first), pid_text(::getpid()));

    const pid_t parent = ::getppid();  // alive while the test runs
    std::ofstream(first) << pid_text(parent);
    EXPECT_EQ(locks.take(first, "/dev/ttyUSB0"), "serial device /dev/ttyUSB0 is in use by process " +
                                                     std::to_string(parent) + " (lock file " + first + ")");
    EXPECT_FALSE(locks.holds(first));
    locks.release();
    EXPECT_EQ(read_file(first), pid_text(parent));  // someone else's lock is left alone
}

// However the run ends: with the object, or in a crash while the device is
// away (when the line has no descriptor left to give back).
TEST_F(Locks, NoneIsLeftHoweverTheRunEnds) {
    {
        host::UucpLocks locks;
        ASSERT_EQ(locks.take(first, "/dev/ttyUSB0"), "");
    }
    EXPECT_FALSE(exists(first));

    const pid_t pid = ::fork();
    if (pid == 0) {
        auto* locks = new host::UucpLocks;  // never destroyed: the crash is what gives them back
        if (!locks->take(first, "/dev/ttyUSB0").empty() || !locks->take(second, "/dev/ttyUSB1").empty())
            ::_exit(1);
        ::abort();
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << status;
    EXPECT_FALSE(exists(first));
    EXPECT_FALSE(exists(second));
}

}  // namespace
