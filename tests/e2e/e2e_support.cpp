#include "e2e_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace e2e {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}


namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void sleep_ms(int ms) { ::poll(nullptr, 0, ms); }

pid_t spawn(const std::vector<std::string>& argv, const std::string& dir, const std::string& out_file,
            const std::string& err_file) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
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

std::string shell(const std::string& command) {
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    ::pclose(pipe);
    return output;
}

std::atomic<int> counter{0};

}  // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "plotter-e2e-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::read(const std::string& name) const { return slurp(file(name)); }

bool wait_for(const std::function<bool()>& ready, int limit_ms) {
    for (int waited = 0; waited < limit_ms; waited += 20) {
        if (ready()) return true;
        sleep_ms(20);
    }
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
        reap(pid, 5000);
    }
    f.out = slurp(out);
    f.err = slurp(err);
    return f;
}

Background::Background(const std::vector<std::string>& argv, const std::string& out_file,
                       const std::string& err_file)
    : pid_(spawn(argv, "", out_file, err_file)) {}

Background::~Background() {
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
    reaped_ = code.has_value();
    return code;
}

PlotterSim::PlotterSim(const TempDir& dir, const std::vector<std::string>& extra)
    : frames_file(dir.file("sim-frames.txt")),
      process(
          [&] {
              std::vector<std::string> argv = {plotter_sim_bin, "--svg", dir.file("sim.svg"), "--frames",
                                               frames_file};
              argv.insert(argv.end(), extra.begin(), extra.end());
              return argv;
          }(),
          dir.file("sim-out.txt"), dir.file("sim-err.txt")) {
    wait_for([&] {
        const std::string out = dir.read("sim-out.txt");
        if (out.find('\n') == std::string::npos) return false;
        device = out.substr(0, out.find('\n'));
        return true;
    });
}

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

std::string quote(const std::string& word) {
    std::string q = "'";
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

Tmux::Tmux(int cols, int rows, const std::string& command)
    : socket_("plotter-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)) {
    tmux("-f /dev/null new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " " +
         quote(command));
}

Tmux::~Tmux() { tmux("kill-server"); }

std::string Tmux::tmux(const std::string& args) const {
    return shell("tmux -L " + socket_ + " " + args + " 2>/dev/null");
}

std::string Tmux::capture() const { return tmux("capture-pane -p"); }

std::string Tmux::format(const std::string& f) const {
    std::string out = tmux("display-message -p " + quote(f));
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

void Tmux::keys(const std::vector<std::string>& keys) const {
    for (const std::string& k : keys) tmux("send-keys " + k);
}

void Tmux::resize(int cols, int rows) const {
    tmux("resize-window -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

bool Tmux::wait_text(const std::string& text, int limit_ms) const {
    return wait_for([&] { return capture().find(text) != std::string::npos; }, limit_ms);
}

}  // namespace e2e
