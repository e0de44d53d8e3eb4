// Helpers for tests that run the real binaries: a tmux session to drive the
// terminal front end, and plotter-sim on a pseudo-terminal.
#pragma once

#include <string>
#include <vector>

#include "lines_of.h"
#include "process.h"
#include "record_lines.h"
#include "temp_dir.h"

namespace e2e {

inline const std::string plotter_bin = PLOTTER_BIN;
inline const std::string plotter_sim_bin = PLOTTER_SIM_BIN;

// The shared test support, under the names these tests use.
using test::Background;
using test::Finished;
using test::lines_of;
using test::run;
using test::wait_for;

// The e2e tests' folders go by their own name (which also keeps the length
// of the paths the terminal tests see wrapped).
struct TempDir : test::TempDir {
    TempDir() : test::TempDir("plotter-e2e") {}
};

// plotter-sim serving a pseudo-terminal; `device` is its slave path.
class PlotterSim {
public:
    PlotterSim(const TempDir& dir, const std::vector<std::string>& extra = {});
    std::string device;
    std::string frames_file;
    std::string svg_file;
    std::string out_file;  // the devices it served, one a line
    Background process;
};

// The frames plotter-sim has received so far, by their decodings.
std::vector<std::string> received(const PlotterSim& sim);

// What plotter-sim leaves once it has ended: its frame record, its drawing
// and the devices it served.
struct SimTook {
    Record record;
    std::string svg;
    std::vector<std::string> devices;
};

// Ends plotter-sim with SIGTERM, upon which it writes its drawing and its
// record and exits 0.
SimTook stop_sim(PlotterSim& sim);

// A drawing's title counts the frames, so it is left aside where the run
// sent frames of the host's own that the reference did not. Either way the
// drawings of plotter and plotter-sim are alike but for the program each
// caption names.
enum class Titles { compared, aside };

// A run's closing steps: plotter-sim stopped, the frames it took (bytes and
// decodings, as frame_texts gives them) and its drawing held against the
// reference's.
SimTook stop_and_compare(PlotterSim& sim, const std::vector<std::string>& frames, const std::string& svg,
                         Titles titles = Titles::compared);

bool have_tmux();

// A detached tmux session on its own server socket.
class Tmux {
public:
    Tmux(int cols, int rows, const std::string& command);
    ~Tmux();
    std::string capture() const;                     // the pane's text
    std::string capture_colours() const;             // with its colours as SGR escapes
    std::string format(const std::string& f) const;  // tmux display -p
    void keys(const std::vector<std::string>& keys) const;
    void resize(int cols, int rows) const;
    bool wait_text(const std::string& text, int limit_ms = 15000) const;

private:
    std::string tmux(const std::string& args) const;
    std::string socket_;
};

// An SVG drawing as two programs that drew the same both have it: without
// the name of the program in its caption and without its outer size (which
// follows the caption's width); with the titles aside, without the caption.
std::string drawing_of(const std::string& svg, Titles titles = Titles::aside);

// Shell-quotes one word.
std::string quote(const std::string& word);

// A board of four pads near the origin: at 400 steps a second its job takes
// a few seconds, long enough for the status to change while it runs.
inline const char* const four_pads = R"({COMPONENT SMALL.PCB
{SUBCOMP
{COMP_DEF ROW4
{PIN_DEF
[Ly "PIN"]
{P 1 1 PAD60 {Pt 0 0}}
{P 2 2 PAD60 {Pt 100 0}}
{P 3 3 PAD60 {Pt 200 0}}
{P 4 4 PAD60 {Pt 300 0}}
}
}
{I ROW4.PRT U1
{Pl 100 100}
{Ro 0}
}
}
)";

// The same four pads and one wire of three points: the pen is down on the
// paper for part of the job.
inline const std::string four_pads_and_a_wire = std::string(four_pads) + R"(}
{ANNOTATE
}
{NET_DEF
{N A
[Ly "SOLDER"]
{W 100 300 400 300 400 500}
}
}
)";

}  // namespace e2e
