// Running programs from a test: a process with its output in files, waited
// for with a bound; one left running in the background; a shell command
// whose output is read back.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace test {

// Polls `ready` every 20 ms for at most `limit_ms`; true when it held.
bool wait_for(const std::function<bool()>& ready, int limit_ms = 15000);

struct Finished {
    int exit_code = -1;  // 128+N after signal N; -1 when it did not end in time (it is killed)
    std::string out;
    std::string err;
};

// Runs argv in `dir` with standard input from /dev/null and waits for it.
Finished run(const std::vector<std::string>& argv, const std::filesystem::path& dir, int limit_ms = 60000);

// `command` run by /bin/sh, its standard output read to the end; err stays empty.
Finished shell(const std::string& command);

// A process left running, in a process group of its own, standard input from
// /dev/null; killed (if still there) when this goes.
class Background {
public:
    Background(const std::vector<std::string>& argv, const std::string& out_file,
               const std::string& err_file);
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;

    pid_t pid() const { return pid_; }
    void signal(int sig) const;
    // The exit code as run() gives it, or nothing when it is still running.
    std::optional<int> wait(int limit_ms);

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

}  // namespace test
