/*
 * Runs plotter-sim and tmux for the end-to-end tests and reduces what they leave to text that can
 * be compared. A PlotterSim is ready once it has a device path, which the tests hand to the
 * plotter. The simulator must be stopped before its drawing is read, so stop_and_compare goes
 * through stop_sim first. Each Tmux call is a separate shell command, tied to its session by the
 * socket name alone.
 */
#include "e2e_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <optional>

namespace e2e {

namespace {

// Together with the process id this gives each Tmux its own socket name, also when several test
// programs run at once.
std::atomic<int> counter{0};

// How long plotter-sim may take to write its drawing and end.
constexpr int sim_end_limit_ms = 15'000;

// The name of the program that drew it, at the start of its caption.
void drop_program_name(std::string& line) {
    // The match starts at the ">" that closes the tag, and at + 1 keeps it: ">plotter-sim: A"
    // becomes ">A".
    for (const std::string name : {">plotter --simulate: ", ">plotter-sim: "})
        if (const std::size_t at = line.find(name); at != std::string::npos)
            line = line.substr(0, at + 1) + line.substr(at + name.size());
}

}  // namespace

PlotterSim::PlotterSim(const TempDir& dir, const std::vector<std::string>& extra)
    : frames_file(dir.file("sim-frames.txt")),
      svg_file(dir.file("sim.svg")),
      out_file(dir.file("sim-out.txt")),
      process(
          [&] {
              // The paths are declared before process in the class, so they are already set when
              // this runs; moving process above them would pass unconstructed strings.
              std::vector<std::string> argv = {plotter_sim_bin, "--svg", svg_file, "--frames", frames_file};
              argv.insert(argv.end(), extra.begin(), extra.end());
              return argv;
          }(),
          out_file, dir.file("sim-err.txt")) {
    wait_for([&] {
        const std::string out = test::read_file(out_file);
        // Without the newline the path may be only half written, so device stays empty until the
        // line is whole.
        if (out.find('\n') == std::string::npos) return false;
        device = out.substr(0, out.find('\n'));
        return true;
    });
}

std::vector<std::string> received(const PlotterSim& sim) {
    return decodings(record_lines(test::read_file(sim.frames_file)));
}

SimTook stop_sim(PlotterSim& sim) {
    sim.process.signal(SIGTERM);
    // The files are read only after this wait, since the drawing is written on the way out.
    EXPECT_EQ(sim.process.wait(sim_end_limit_ms), std::optional<int>(0));
    return {record_lines(test::read_file(sim.frames_file)), test::read_file(sim.svg_file),
            lines_of(test::read_file(sim.out_file))};
}

SimTook stop_and_compare(PlotterSim& sim, const std::vector<std::string>& frames, const std::string& svg,
                         Titles titles) {
    SimTook took = stop_sim(sim);
    EXPECT_EQ(frame_texts(took.record), frames);
    EXPECT_EQ(drawing_of(took.svg, titles), drawing_of(svg, titles));
    return took;
}

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

std::string drawing_of(const std::string& svg, Titles titles) {
    std::string out;
    for (std::string line : lines_of(svg)) {
        if (line.rfind("<svg ", 0) == 0) continue;
        if (line.find("class=\"title\"") != std::string::npos) {
            if (titles == Titles::aside) continue;
            drop_program_name(line);
        }
        out += line + "\n";
    }
    return out;
}

std::string quote(const std::string& word) {
    std::string q = "'";
    // A single quote can't stand inside single quotes, so it closes them, adds an escaped one and
    // reopens: it's becomes 'it'\''s'.
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

Tmux::Tmux(int cols, int rows, const std::string& command)
    : socket_("plotter-e2e-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)) {
    // The empty configuration keeps the user's own tmux settings from changing what the tests see.
    tmux("-f /dev/null new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " " +
         quote(command));
}

Tmux::~Tmux() { tmux("kill-server"); }

std::string Tmux::tmux(const std::string& args) const {
    return test::shell("tmux -L " + socket_ + " " + args + " 2>/dev/null").out;
}

std::string Tmux::capture() const { return tmux("capture-pane -p"); }

std::string Tmux::capture_colours() const { return tmux("capture-pane -p -e"); }

std::string Tmux::format(const std::string& f) const {
    std::string out = tmux("display-message -p " + quote(f));
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

void Tmux::keys(const std::vector<std::string>& keys) const {
    // Keys reach the shell unquoted, so a caller must quote text with spaces itself.
    for (const std::string& k : keys) tmux("send-keys " + k);
}

void Tmux::resize(int cols, int rows) const {
    tmux("resize-window -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

bool Tmux::wait_text(const std::string& text, int limit_ms) const {
    // Text that wraps at the pane's edge is split by a newline in the capture and isn't found.
    return wait_for([&] { return capture().find(text) != std::string::npos; }, limit_ms);
}

}  // namespace e2e
