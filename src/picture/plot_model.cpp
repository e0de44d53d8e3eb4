#include "picture/plot_model.h"

namespace host {

namespace {

// The model only records: nothing is answered back to anyone, and no
// drawing is kept there (the model keeps its own, more compactly).
sim::Settings recording_only() {
    sim::Settings s;
    s.answer = false;
    s.keep = sim::Keep::nothing;
    return s;
}

// The controller's clock is not used for recording; any time will do.
constexpr std::uint64_t no_time = 0;

}  // namespace

PlotModel::PlotModel(pc::LinkObserver* next, std::size_t most_bytes)
    : next_(next), controller_(recording_only()), most_bytes_(most_bytes), done_(most_bytes) {}

void PlotModel::byte_sent(std::uint32_t tick, std::uint8_t byte) {
    const std::uint64_t motions = controller_.stats().motion_frames;
    const sim::Point from = controller_.stats().position;
    controller_.receive(byte, no_time);
    if (controller_.stats().motion_frames != motions) {
        const sim::Point to = controller_.stats().position;
        const bool moved = to != from;
        unanswered_.push_back({moved, moved, {from, to, controller_.stats().pen_height == 0}});
        if (moved) ++version_;
    }
    if (next_) next_->byte_sent(tick, byte);
}

void PlotModel::byte_received(std::uint32_t tick, std::uint8_t byte) {
    answer_oldest();
    if (next_) next_->byte_received(tick, byte);
}

// A byte that never left does not reach the plotter.
void PlotModel::byte_dropped(std::uint32_t tick, std::uint8_t byte) {
    if (next_) next_->byte_dropped(tick, byte);
}

// The program goes on as if the motion were done, and so does the picture.
void PlotModel::reply_timed_out(std::uint32_t tick) {
    answer_oldest();
    if (next_) next_->reply_timed_out(tick);
}

void PlotModel::reply_wait(std::uint32_t tick, bool waiting) {
    if (next_) next_->reply_wait(tick, waiting);
}

void PlotModel::pausing(std::uint32_t tick, bool paused) {
    if (next_) next_->pausing(tick, paused);
}

void PlotModel::job(std::uint32_t tick, bool running) {
    if (running) {
        for (Motion& m : unanswered_) m.shown = false;
        done_ = sim::StrokeStream(most_bytes_);
        done_bounds_ = {};
        planned_ = sim::StrokeStream();
        planned_bounds_ = {};
        job_origin_ = controller_.stats().position;
        ++jobs_;
        ++version_;
    }
    if (next_) next_->job(tick, running);
}

// A byte with no motion waiting for it (chatter, a second answer) answers
// nothing.
void PlotModel::answer_oldest() {
    if (unanswered_.empty()) return;
    const Motion m = unanswered_.front();
    unanswered_.pop_front();
    if (!m.moved) return;
    ++version_;
    if (!m.shown) return;
    done_.add(m.segment.from, m.segment.to, m.segment.drawn);
    done_bounds_.add(m.segment.from);
    done_bounds_.add(m.segment.to);
    recent_[answered_ % recent_.size()] = done_segment(m.segment);
    ++answered_;
}

void PlotModel::set_planned(const std::vector<sim::Segment>& segments, sim::Point offset) {
    sim::StrokeStream plan;
    for (const sim::Segment& s : segments) plan.add(s.from, s.to, s.drawn);
    set_planned(sim::StrokeStream::of_bytes(plan.finish(), offset));
}

void PlotModel::set_planned(sim::StrokeStream plan) {
    planned_ = std::move(plan);
    planned_bounds_ = {};
    planned_.for_each_segment([&](const sim::Segment& s) {
        planned_bounds_.add(s.from);
        planned_bounds_.add(s.to);
    });
    ++plans_;
    ++version_;
}

// The pen stands at the start of the first motion still under way.
sim::Point PlotModel::pen() const {
    for (const Motion& m : unanswered_)
        if (m.moved) return m.segment.from;
    return controller_.stats().position;
}

PlotBounds PlotModel::bounds() const {
    PlotBounds box = planned_bounds_;
    box.add(done_bounds_);
    for_each_under_way([&](const ViewSegment& s) {
        box.add(s.from);
        box.add(s.to);
    });
    box.add(pen());
    return box;
}

ViewDrawing PlotModel::view() const {
    ViewDrawing view;
    planned_.for_each_segment([&](const sim::Segment& s) { view.segments.push_back(planned_segment(s)); });
    done_.for_each_segment([&](const sim::Segment& s) { view.segments.push_back(done_segment(s)); });
    for_each_under_way([&](const ViewSegment& s) { view.segments.push_back(s); });
    view.pen = pen();
    return view;
}

}  // namespace host
