#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "temp_dir.h"

namespace test {

namespace {

// The programs a test starts read no settings file of the one who runs the
// tests: their settings come from the test alone. The folder is never made.
const bool settings_kept_out = [] {
    // Set before main runs, so that each program started later inherits it.
    const std::string none = (std::filesystem::temp_directory_path() / "plotter-tests-no-settings").string();
    return ::setenv("XDG_CONFIG_HOME", none.c_str(), 1) == 0;
}();

void sleep_ms(int ms) { ::poll(nullptr, 0, ms); }

pid_t spawn(const std::vector<std::string>& argv, const std::string& dir, const std::string& out_file,
            const std::string& err_file) {
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // A test that dies without its destructors (a failed check under the
    // sanitizers aborts) takes its programs with it: a headless run with a
    // web page would otherwise wait for its keys for good.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127);
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(127);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::setpgid(0, 0);  // away from the test's own terminal signals
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
}

std::optional<int> reap(pid_t pid, int limit_ms) {
    // Looks before it gives up, so a limit of 0 still makes one check and 100 makes eleven. A
    // program ended by signal 9 gives 137.
    for (int waited = 0;; waited += 10) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            if (WIFEXITED(status)) return WEXITSTATUS(status);
            return 128 + WTERMSIG(status);
        }
        if (waited >= limit_ms) return std::nullopt;
        sleep_ms(10);
    }
}

}  // namespace

bool wait_for(const std::function<bool()>& ready, int limit_ms) {
    for (int waited = 0; waited < limit_ms; waited += 20) {
        if (ready()) return true;
        sleep_ms(20);
    }
    // One more look after the last sleep: a limit of 50 checks at 0, 20, 40 and about 60 ms.
    return ready();
}

Finished run(const std::vector<std::string>& argv, const std::filesystem::path& dir, int limit_ms) {
    const std::string out = (dir / ".stdout").string();
    const std::string err = (dir / ".stderr").string();
    const pid_t pid = spawn(argv, dir.string(), out, err);
    Finished f;
    if (std::optional<int> code = reap(pid, limit_ms)) {
        f.exit_code = *code;
    } else {
        ::kill(pid, SIGKILL);
        // Collects the killed child, so that no zombie stays behind; its code is dropped and
        // exit_code keeps its -1.
        reap(pid, 5000);
    }
    f.out = read_file(out);
    f.err = read_file(err);
    return f;
}

Finished shell(const std::string& command) {
    Finished f;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return f;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) f.out.append(buffer, n);
    const int status = ::pclose(pipe);
    f.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return f;
}

Background::Background(const std::vector<std::string>& argv, const std::string& out_file,
                       const std::string& err_file)
    : pid_(spawn(argv, "", out_file, err_file)) {}

Background::~Background() {
    // kill takes 0 and negative numbers for groups of processes, so the -1 of a failed fork must
    // not get there. SIGTERM comes first to let the program tidy up.
    if (reaped_ || pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (!reap(pid_, 5000)) {
        ::kill(pid_, SIGKILL);
        reap(pid_, 5000);
    }
}

void Background::signal(int sig) const { ::kill(pid_, sig); }

std::optional<int> Background::wait(int limit_ms) {
    std::optional<int> code = reap(pid_, limit_ms);
    // Keeps the destructor from signalling a pid already given back. After a timeout it stays
    // false, and wait can be called again.
    reaped_ = code.has_value();
    return code;
}

}  // namespace test
