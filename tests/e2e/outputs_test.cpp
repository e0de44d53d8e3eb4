// The files the program writes, run as the operator runs it: a start that
// fails changes no file, an output is never the board, a log or another
// output, a write that fails is told and ends with exit status 4, a FIFO
// takes one drawing, and the terminal and the current folder are checked
// before anything else.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "e2e_support.h"

namespace {

namespace fs = std::filesystem;
using Folder = std::map<std::string, std::string>;

// Every entry of the folder with its bytes (a link as "-> target"), but
// the run's own record of its output.
Folder snapshot(const e2e::TempDir& dir) {
    Folder files;
    for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
        const std::string name = e.path().lexically_relative(dir.path()).string();
        if (name == ".stdout" || name == ".stderr") continue;
        if (e.is_symlink())
            files[name] = "-> " + fs::read_symlink(e.path()).string();
        else if (e.is_regular_file())
            files[name] = test::read_file(e.path());
        else
            files[name] = "(folder)";
    }
    return files;
}

// The folder every bad start begins with: a board, an old trace, screen,
// drawing and log.
void fill(const e2e::TempDir& dir) {
    dir.write("b.pdf", "board");
    dir.write("t.txt", "old trace");
    dir.write("s.txt", "old screen");
    dir.write("plot.svg", "old drawing");
    dir.write("p_pars_2.log", "old log");
    fs::create_directory(dir.file("sub"));
}

std::vector<std::string> plotter(std::vector<std::string> args) {
    args.insert(args.begin(), e2e::plotter_bin);
    return args;
}

struct BadStart {
    std::vector<std::string> args;
    std::string message;  // after "plotter: "; DIR/ stands for the folder
};

TEST(Outputs, BadStartChangesNoFile) {
    const e2e::TempDir dir;
    const std::string D = fs::canonical(dir.path()).string() + "/";
    const std::string sim = "--simulate", headless = "--headless";
    const BadStart cases[] = {
        {{sim, headless, "--svg", "b.pdf", "--board", "b.pdf"},
         "--svg b.pdf is the same file as --board b.pdf"},
        {{sim, headless, "--trace", "t.txt", "--screen", "t.txt"},
         "--screen t.txt is the same file as --trace t.txt"},
        {{sim, headless, "--trace", "p_pars_2.log"},
         "--trace p_pars_2.log is the same file as the log file " + D + "p_pars_2.log"},
        {{sim, headless, "--screen", "new.txt", "--trace", "NEW.txt", "--svg", "new.txt"},
         "--svg new.txt is the same file as --screen new.txt"},
        {{headless, "--serial", D + "ttyS9", "--trace", "t.txt", "--screen", "s.txt"},
         "cannot open serial device " + D +
             "ttyS9: No such file or directory (--list-ports shows this machine's serial ports)"},
        {{sim, headless, "--screen", "s.txt", "--trace", "no/such/t.txt"},
         "cannot write trace file no/such/t.txt: No such file or directory"},
        {{sim, headless, "--trace", "t.txt", "--screen", "sub"}, "cannot write screen file sub: is a folder"},
        {{sim, headless, "--trace", "t.txt", "--svg", "/dev/full"},
         "cannot write /dev/full: No space left on device"},
        {{"--trace", "t.txt", "--bogus"}, "unknown option '--bogus' (see --help)"},
    };
    fill(dir);
    const Folder before = snapshot(dir);
    for (const BadStart& c : cases) {
        const e2e::Finished f = e2e::run(plotter(c.args), dir.path());
        EXPECT_EQ(f.exit_code, 2) << c.message;
        EXPECT_EQ(f.err, "plotter: " + c.message + "\n");
        EXPECT_EQ(snapshot(dir), before) << c.message;
    }
}

// A folder the operator may not write to refuses the start before the old
// trace in the next folder is emptied. (Root may write anywhere.)
TEST(Outputs, UnwritableFolderRefusesTheStart) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "run as root, who may write into any folder: no folder refuses the start";
    const e2e::TempDir dir;
    fill(dir);
    fs::create_directory(dir.file("locked"));
    fs::permissions(dir.file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    const Folder before = snapshot(dir);
    const e2e::Finished f = e2e::run(
        plotter({"--simulate", "--headless", "--trace", "t.txt", "--screen", "locked/s.txt"}), dir.path());
    fs::permissions(dir.file("locked"), fs::perms::owner_all);
    EXPECT_EQ(f.exit_code, 2);
    EXPECT_EQ(f.err, "plotter: cannot write screen file locked/s.txt: Permission denied\n");
    EXPECT_EQ(snapshot(dir), before);
}

TEST(Outputs, DeletedCurrentFolderIsToldNotACrash) {
    const e2e::TempDir dir;
    const e2e::Finished f = e2e::run({"/bin/sh", "-c",
                                      "mkdir gone && cd gone && rmdir ../gone && exec " +
                                          e2e::quote(e2e::plotter_bin) + " --simulate --headless --fast"},
                                     dir.path());
    EXPECT_EQ(f.exit_code, 2);
    EXPECT_EQ(
        f.err,
        "plotter: cannot find the current folder (No such file or directory): the log files are written "
        "there; start in a folder that exists\n");
    EXPECT_EQ(snapshot(dir), Folder{});
}

// Ten downs and Enter: "test", the plot job; then the keys run out.
const std::string plot_keys = "down,down,down,down,down,down,down,down,down,down,enter";

struct FailedWrite {
    std::vector<std::string> args;  // run in the folder, with the demo board as b.pdf
    const char* log_link;           // p_pars_2.log made a link to this, if given
    std::string message;            // after "plotter: "; DIR/ stands for the folder
};

TEST(Outputs, WriteThatFailsIsToldAndEndsWithStatusFour) {
    const e2e::TempDir dir;
    const std::string D = fs::canonical(dir.path()).string() + "/";
    const std::vector<std::string> run = {"--simulate", "--fast", "--headless", "--svg", "plot.svg"};
    auto with = [&](std::vector<std::string> more) {
        more.insert(more.begin(), run.begin(), run.end());
        return more;
    };
    const FailedWrite cases[] = {
        {with({"--trace", "/dev/full"}), nullptr,
         "cannot write trace file /dev/full: No space left on device"},
        {with({"--screen", "/dev/full"}), nullptr,
         "cannot write screen file /dev/full: No space left on device"},
        {with({"--board", "b.pdf", "--keys", plot_keys}), "/dev/full",
         "cannot write log file " + D + "p_pars_2.log: No space left on device"},
    };
    dir.write("b.pdf", test::read_file(fs::path(EXAMPLES_DIR) / "demo.pdf"));
    for (const FailedWrite& c : cases) {
        fs::remove(dir.file("p_pars_2.log"));
        if (c.log_link) fs::create_symlink(c.log_link, dir.file("p_pars_2.log"));
        const e2e::Finished f = e2e::run(plotter(c.args), dir.path());
        EXPECT_EQ(f.exit_code, 4) << c.message;
        EXPECT_EQ(f.err.rfind("plotter: " + c.message + "\n", 0), 0u) << f.err;
        EXPECT_EQ(test::read_file(dir.file("b.pdf")), test::read_file(fs::path(EXAMPLES_DIR) / "demo.pdf"));
    }
}

TEST(Outputs, StandardOutputThatCannotBeWrittenIsTold) {
    const e2e::TempDir dir;
    const struct {
        std::string program, option;
        int status;
    } cases[] = {
        {e2e::plotter_bin, "--help", 4},
        {e2e::plotter_bin, "--version", 4},
        {e2e::plotter_sim_bin, "--help", 1},
        {e2e::plotter_sim_bin, "--version", 1},
    };
    for (const auto& c : cases) {
        const e2e::Finished f = e2e::run(
            {"/bin/sh", "-c", "exec " + e2e::quote(c.program) + " " + c.option + " >/dev/full"}, dir.path());
        EXPECT_EQ(f.exit_code, c.status) << c.option;
        EXPECT_NE(f.err.find("cannot write the standard output: No space left on device\n"),
                  std::string::npos)
            << f.err;
    }
}

// A device is written where it stands, a link is followed, a file of the
// same name with ".tmp" is someone else's.
TEST(Outputs, DrawingGoesWhereItsNameLeads) {
    const e2e::TempDir dir;
    dir.write("real/plot.svg", "old drawing");
    fs::create_symlink("real/plot.svg", dir.file("link.svg"));
    dir.write("link.svg.tmp", "not ours");
    dir.write("real/plot.svg.tmp", "not ours either");
    for (const std::string svg : {"/dev/null", "link.svg"}) {
        const e2e::Finished f =
            e2e::run(plotter({"--simulate", "--fast", "--headless", "--svg", svg}), dir.path());
        EXPECT_EQ(f.exit_code, 3) << f.err;
    }
    const Folder after = snapshot(dir);
    ASSERT_EQ(after.size(), 5u) << ::testing::PrintToString(after);  // the four below and the folder "real"
    EXPECT_EQ(after.at("link.svg"), "-> real/plot.svg");
    EXPECT_EQ(after.at("link.svg.tmp"), "not ours");
    EXPECT_EQ(after.at("real/plot.svg.tmp"), "not ours either");
    EXPECT_EQ(after.at("real/plot.svg").rfind("<?xml", 0), 0u);
}

// A FIFO's reader, there from the start: takes what comes until the writer
// that came has gone.
class FifoReader {
public:
    explicit FifoReader(const std::string& fifo) : fd_(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK)) {
        thread_ = std::thread([this] {
            char buffer[4096];
            for (;;) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 20'000) <= 0) return;  // no writer within the run's limit
                const ssize_t n = ::read(fd_, buffer, sizeof buffer);
                if (n > 0) got_.append(buffer, static_cast<std::size_t>(n));
                if (n == 0 && !got_.empty()) return;
                if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~FifoReader() { got(); }
    // What it took; from then on it reads no more.
    const std::string& got() {
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        return got_;
    }

private:
    int fd_;
    std::string got_;
    std::thread thread_;
};

// A FIFO takes one drawing, the last, when the run ends: its reader gets the
// finished drawing, the same as a file's, and the run never waits in open()
// for a reader, nor writes a drawing its reader has already had one of.
// With no reader by then, the run says so and ends with status 4.
TEST(Outputs, AFifoTakesTheLastDrawingOnce) {
    const e2e::TempDir dir;
    dir.write("b.pdf", test::read_file(fs::path(EXAMPLES_DIR) / "demo.pdf"));
    const auto with_svg = [&](const std::string& svg) {
        return plotter(
            {"--simulate", "--fast", "--headless", "--board", "b.pdf", "--keys", plot_keys, "--svg", svg});
    };
    ASSERT_EQ(e2e::run(with_svg("file.svg"), dir.path()).exit_code, 3);
    ASSERT_EQ(::mkfifo(dir.file("fifo.svg").c_str(), 0600), 0);
    FifoReader reader(dir.file("fifo.svg"));
    const e2e::Finished f = e2e::run(with_svg("fifo.svg"), dir.path(), 20'000);
    EXPECT_EQ(f.exit_code, 3) << f.err;
    EXPECT_EQ(reader.got(), dir.read("file.svg"));

    const e2e::Finished unread = e2e::run(with_svg("fifo.svg"), dir.path(), 20'000);
    EXPECT_EQ(unread.exit_code, 4);
    EXPECT_NE(unread.err.find("plotter: cannot write fifo.svg: no process is reading it\n"),
              std::string::npos)
        << unread.err;
}

// Without a screen the board job's own messages reach stderr as it says
// them; the host names the file the program could not open, once, and
// the exit status says that the board was not read (or, for a log, that an
// output was not written).
TEST(Outputs, HeadlessBoardMessagesReachStderrWithTheFileNamed) {
    const e2e::TempDir dir;
    const std::vector<std::string> args = {"--simulate", "--fast", "--headless", "--svg",
                                           "plot.svg",   "--keys", plot_keys};
    e2e::Finished f = e2e::run(plotter(args), dir.path());
    EXPECT_EQ(f.exit_code, 5) << f.err;
    EXPECT_EQ(f.err.rfind("plotter: file open error\n"
                          "plotter: cannot open d:\\work\\plotter\\pcad\\comm2_p.pdf (" +
                              dir.file("work/plotter/pcad/comm2_p.pdf") +
                              "): No such file or directory\n"
                              "plotter: file open error\n"
                              "plotter: simulated run: ",
                          0),
              0u)
        << f.err;

    std::filesystem::create_directories(dir.path() / "boards" / "p_pars_2.log");
    std::filesystem::copy_file(std::string(EXAMPLES_DIR) + "/demo.pdf", dir.file("boards/demo.pdf"));
    f = e2e::run(plotter({"--simulate", "--fast", "--headless", "--svg", "../plot.svg", "--board", "demo.pdf",
                          "--keys", plot_keys}),
                 dir.path() / "boards");
    EXPECT_EQ(f.exit_code, 4) << f.err;
    EXPECT_EQ(f.err.rfind("plotter: log file open error\n"
                          "plotter: cannot create log file p_pars_2.log (" +
                              dir.file("boards/p_pars_2.log") + "): Is a directory\n",
                          0),
              0u)
        << f.err;
}

// A terminal that cannot show the screen is refused, saying what it needs.
TEST(Outputs, TerminalThatCannotShowTheScreenIsRefused) {
    if (!e2e::have_tmux()) GTEST_SKIP() << "tmux is not installed";
    const e2e::TempDir dir;
    const std::string needs = "; it needs cursor addressing and line-drawing characters (or use --headless)";
    const struct {
        std::string env;
        std::string message;
    } cases[] = {
        {"TERM=dumb", "terminal 'dumb' cannot show the screen: it has no cursor addressing (cup)" + needs},
        {"-u TERM", "the terminal cannot show the screen: TERM is not set" + needs},
        {"TERM=no-such-terminal",
         "terminal 'no-such-terminal' cannot show the screen: no description of it is found" + needs},
    };
    fill(dir);
    const Folder before = snapshot(dir);
    for (const auto& c : cases) {
        const std::string command = "cd " + e2e::quote(dir.path().string()) + " && env " + c.env + " " +
                                    e2e::quote(e2e::plotter_bin) +
                                    " --simulate --trace t.txt --screen s.txt; echo EXIT=$?; sleep 600";
        const e2e::Tmux tmux(240, 10, command);
        ASSERT_TRUE(tmux.wait_text("EXIT=")) << tmux.capture();
        EXPECT_EQ(e2e::lines_of(tmux.capture()).at(0), "plotter: " + c.message) << c.env;
        EXPECT_NE(tmux.capture().find("EXIT=2"), std::string::npos) << tmux.capture();
        EXPECT_EQ(snapshot(dir), before) << c.env;
    }
}

}  // namespace
