// The host's own model of the plotter, built from what crosses the serial
// line, so that the picture of the plot shows what the plotter did on a real
// plotter as on the simulated one: the frames sent go into a model of the
// controller, and a motion counts as done once the program has its answer
// (or gave up waiting for it). A layer of strokes still to come can be laid
// under it (a dry run of the job). Every event is passed on to the next
// observer, if any.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "pc/link_observer.h"
#include "picture/plot_view.h"
#include "sim/controller.h"

namespace host {

class PlotModel : public pc::LinkObserver {
public:
    explicit PlotModel(pc::LinkObserver* next = nullptr);

    void byte_sent(std::uint32_t tick, std::uint8_t byte) override;
    void byte_received(std::uint32_t tick, std::uint8_t byte) override;
    void byte_dropped(std::uint32_t tick, std::uint8_t byte) override;
    void reply_timed_out(std::uint32_t tick) override;
    void reply_wait(std::uint32_t tick, bool waiting) override;
    void pausing(std::uint32_t tick, bool paused) override;
    // A job's start clears the picture: the strokes made before it and the
    // layer still to come. Its end leaves the picture as it is.
    void job(std::uint32_t tick, bool running) override;

    // The strokes still to come, each moved by `offset` (a dry run from the
    // job's start counts from (0, 0): pass job_origin()). Replaces the last.
    void set_planned(const std::vector<sim::Segment>& segments, sim::Point offset = {});

    // The strokes still to come, as set_planned() laid them.
    const std::vector<ViewSegment>& planned() const { return planned_; }
    // Where the pen was when the last job started.
    sim::Point job_origin() const { return job_origin_; }
    // What the picture shows: the layer still to come (drawing strokes
    // planned, moves travel), then every stroke since the job's start
    // (answered ones drawn, the ones under way planned, moves travel), and
    // the pen where the last answered motion left it.
    ViewDrawing view() const;
    // Changes whenever view() would, so that a front end can skip renders.
    std::uint64_t version() const { return version_; }
    // The model behind it: frames, position and pen height as sent.
    const sim::Controller& controller() const { return controller_; }

private:
    // A motion frame waiting for its answer: the index of the segment it
    // made, or no_segment for a motion of the pen carriage.
    static constexpr std::size_t no_segment = SIZE_MAX;
    void answer_oldest();

    pc::LinkObserver* next_;
    sim::Controller controller_;
    std::deque<std::size_t> unanswered_;
    std::size_t answered_end_ = 0;  // segments before this index are answered
    std::size_t first_shown_ = 0;   // the first segment since the job's start
    std::vector<ViewSegment> planned_;
    sim::Point job_origin_;
    std::uint64_t version_ = 0;
};

}  // namespace host
