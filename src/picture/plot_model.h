// The host's own model of the plotter, built from what crosses the serial
// line, so that the picture of the plot shows what the plotter did on a real
// plotter as on the simulated one: the frames sent go into a model of the
// controller, and a motion counts as done once the program has its answer
// (or gave up waiting for it). A layer of strokes still to come can be laid
// under it (a dry run of the job). Every event is passed on to the next
// observer, if any.
//
// A long job is kept in little room: the strokes done and the strokes to
// come as compact streams (a few bytes a corner, straight runs merged), the
// few strokes under way one by one, and the latest strokes done one by one
// as well, so that a picture can draw each once, as it is answered.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "pc/link_observer.h"
#include "picture/plot_view.h"
#include "sim/controller.h"
#include "sim/stroke_stream.h"

namespace host {

// The room the strokes done in one job may take: about 2.7 million corners,
// four boards of 10,000 components. Strokes past it are still drawn as
// they come, but a picture drawn afresh (at a new size) lacks them.
inline constexpr std::size_t picture_most_bytes = std::size_t{8} << 20;

class PlotModel : public pc::LinkObserver {
public:
    explicit PlotModel(pc::LinkObserver* next = nullptr, std::size_t most_bytes = picture_most_bytes);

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
    // The same from a stream as the dry run sends it, read from its origin
    // (StrokeStream::of_bytes(bytes, job_origin())).
    void set_planned(sim::StrokeStream plan);

    // The strokes still to come, as set_planned() laid them.
    const sim::StrokeStream& planned() const { return planned_; }
    // Where the pen was when the last job started.
    sim::Point job_origin() const { return job_origin_; }
    // What the picture shows: the layer still to come (drawing strokes
    // planned, moves travel), then every stroke since the job's start
    // (answered ones drawn, the ones under way planned, moves travel), and
    // the pen where the last answered motion left it. A straight run of
    // strokes of one kind, planned or answered, is one segment.
    ViewDrawing view() const;
    // Changes whenever view() would, so that a front end can skip renders.
    std::uint64_t version() const { return version_; }
    // The model behind it: frames, position and pen height as sent.
    const sim::Controller& controller() const { return controller_; }

    // The parts of view(), for a picture drawn a piece at a time.
    // The strokes answered since the job's start.
    const sim::StrokeStream& done() const { return done_; }
    // Calls f(const ViewSegment&) for each stroke under way, oldest first.
    template <class F>
    void for_each_under_way(F f) const {
        for (const Motion& m : unanswered_)
            if (m.shown) f(ViewSegment{m.segment.from, m.segment.to, ink_under_way(m.segment)});
    }
    sim::Point pen() const;
    // The box around everything view() shows.
    PlotBounds bounds() const;
    // Counts of job starts and of layers still to come laid so far.
    std::uint64_t jobs() const { return jobs_; }
    std::uint64_t plans() const { return plans_; }
    // Strokes answered since the model began (of the jobs shown).
    std::uint64_t answered() const { return answered_; }
    // Whether the strokes answered after the first `from` are all still
    // kept one by one, and each of them in order, as ViewSegments.
    bool keeps_answered_since(std::uint64_t from) const { return answered_ - from <= recent_.size(); }
    template <class F>
    void for_each_answered_since(std::uint64_t from, F f) const {
        for (std::uint64_t i = from; i < answered_; ++i) f(recent_[i % recent_.size()]);
    }

    // The inks of a stroke done, still to come, or under way.
    static ViewSegment done_segment(const sim::Segment& s) {
        return {s.from, s.to, s.drawn ? Ink::drawn : Ink::travel};
    }
    static ViewSegment planned_segment(const sim::Segment& s) {
        return {s.from, s.to, s.drawn ? Ink::planned : Ink::travel};
    }

private:
    // A motion frame waiting for its answer, and the stroke it made if it
    // moved the pen; `shown` while its job is the one in the picture.
    struct Motion {
        bool moved = false;
        bool shown = false;
        sim::Segment segment;
    };
    static Ink ink_under_way(const sim::Segment& s) { return s.drawn ? Ink::planned : Ink::travel; }
    void answer_oldest();

    pc::LinkObserver* next_;
    sim::Controller controller_;
    std::size_t most_bytes_;
    std::deque<Motion> unanswered_;
    sim::StrokeStream done_;
    PlotBounds done_bounds_;
    sim::StrokeStream planned_;
    PlotBounds planned_bounds_;
    sim::Point job_origin_;
    std::uint64_t version_ = 0;
    std::uint64_t jobs_ = 0;
    std::uint64_t plans_ = 0;
    std::uint64_t answered_ = 0;
    // The latest strokes answered, by their count modulo the size: many
    // times what a job on the line has answered between two renders (a
    // motion frame takes at least 16 byte times, 60 a second at 9600 baud).
    std::array<ViewSegment, 1024> recent_{};
};

}  // namespace host
