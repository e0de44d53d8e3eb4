// Helpers for tests that run the real binaries: spawning a process with
// its output in files, waiting with a bound, a tmux session to drive the
// terminal front end, and plotter-sim on a pseudo-terminal.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

inline const std::string plotter_bin = PLOTTER_BIN;
inline const std::string plotter_sim_bin = PLOTTER_SIM_BIN;

// The lines of a text, without their line feeds.
std::vector<std::string> lines_of(const std::string& text);

// A fresh folder for one test, removed afterwards.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string read(const std::string& name) const;

private:
    std::filesystem::path path_;
};

// Polls `ready` every 20 ms for at most `limit_ms`; true when it held.
bool wait_for(const std::function<bool()>& ready, int limit_ms = 15000);

struct Finished {
    int exit_code = -1;  // -1 when it did not end in time (it is killed)
    std::string out;
    std::string err;
};

// Runs argv in `dir` with standard input from /dev/null and waits for it.
Finished run(const std::vector<std::string>& argv, const std::filesystem::path& dir, int limit_ms = 60000);

// A process left running; killed (if still there) when this goes.
class Background {
public:
    Background(const std::vector<std::string>& argv, const std::string& out_file,
               const std::string& err_file);
    ~Background();
    pid_t pid() const { return pid_; }
    void signal(int sig) const;
    std::optional<int> wait(int limit_ms);

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

// plotter-sim serving a pseudo-terminal; `device` is its slave path.
class PlotterSim {
public:
    PlotterSim(const TempDir& dir, const std::vector<std::string>& extra = {});
    std::string device;
    std::string frames_file;
    Background process;
};

bool have_tmux();

// A detached tmux session on its own server socket.
class Tmux {
public:
    Tmux(int cols, int rows, const std::string& command);
    ~Tmux();
    std::string capture() const;                     // the pane's text
    std::string format(const std::string& f) const;  // tmux display -p
    void keys(const std::vector<std::string>& keys) const;
    void resize(int cols, int rows) const;
    bool wait_text(const std::string& text, int limit_ms = 15000) const;

private:
    std::string tmux(const std::string& args) const;
    std::string socket_;
};

// Shell-quotes one word.
std::string quote(const std::string& word);

}  // namespace e2e
