// The run's observers of the link behind its status, in the order they hear
// of each event. The order is the stages' below, whatever order they are
// attached in: the picture's model hears of a job before the dry run forks
// for it, so that the child starts from a cleared picture too; the trace
// hears last, after everything that may add a line of its own to it.
#pragma once

#include <array>
#include <cstddef>

#include "session/link_fan_out.h"

namespace host {

class LinkPipeline : public LinkFanOut {
public:
    enum class Stage : std::size_t {
        reports,    // what the operator is told of the link
        pen,        // whether the pen is down
        in_flight,  // the frame a vanishing device may take with it
        sim_jobs,   // the simulated plotter's drawing, a part per job
        picture,    // the picture's model of the plotter
        web,        // the web pages' model of the plotter
        dry_run,    // the dry run's launcher
        trace,      // the --trace file
        count
    };

    // Puts `observer` (none: nullptr) at its stage; a frame watch hears of
    // each byte with its frame.
    void attach(Stage stage, pc::LinkObserver* observer) { place(stage, {observer, nullptr}); }
    void attach(Stage stage, FrameWatch* watch) { place(stage, {watch, watch}); }

private:
    struct Attached {
        pc::LinkObserver* events = nullptr;
        FrameWatch* frames = nullptr;  // the same one, when it watches frames
    };

    void place(Stage stage, Attached attached) {
        stages_[static_cast<std::size_t>(stage)] = attached;
        clear();
        for (const Attached& a : stages_) {
            if (a.frames)
                add(a.frames);
            else
                add(a.events);
        }
    }

    std::array<Attached, static_cast<std::size_t>(Stage::count)> stages_{};
};

}  // namespace host
