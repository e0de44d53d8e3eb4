#include "picture/plot_model.h"

namespace host {

namespace {

// The model only records: nothing is answered back to anyone.
sim::Settings recording_only() {
    sim::Settings s;
    s.answer = false;
    return s;
}

// The controller's clock is not used for recording; any time will do.
constexpr std::uint64_t no_time = 0;

}  // namespace

PlotModel::PlotModel(pc::LinkObserver* next) : next_(next), controller_(recording_only()) {}

void PlotModel::byte_sent(std::uint32_t tick, std::uint8_t byte) {
    const std::uint64_t motions = controller_.stats().motion_frames;
    const std::size_t segments = controller_.drawing().segments.size();
    controller_.receive(byte, no_time);
    if (controller_.stats().motion_frames != motions) {
        const bool moved = controller_.drawing().segments.size() != segments;
        unanswered_.push_back(moved ? segments : no_segment);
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
        first_shown_ = controller_.drawing().segments.size();
        planned_.clear();
        job_origin_ = controller_.stats().position;
        ++version_;
    }
    if (next_) next_->job(tick, running);
}

// A byte with no motion waiting for it (chatter, a second answer) answers
// nothing.
void PlotModel::answer_oldest() {
    if (unanswered_.empty()) return;
    const std::size_t segment = unanswered_.front();
    unanswered_.pop_front();
    if (segment == no_segment) return;
    answered_end_ = segment + 1;
    ++version_;
}

void PlotModel::set_planned(const std::vector<sim::Segment>& segments, sim::Point offset) {
    planned_ = view_segments(segments, Ink::planned, offset);
    ++version_;
}

ViewDrawing PlotModel::view() const {
    ViewDrawing view;
    const std::vector<sim::Segment>& made = controller_.drawing().segments;
    view.segments.reserve(planned_.size() + made.size() - first_shown_);
    view.segments.assign(planned_.begin(), planned_.end());
    for (std::size_t i = first_shown_; i < made.size(); ++i) {
        const sim::Segment& s = made[i];
        const Ink ink = !s.drawn ? Ink::travel : i < answered_end_ ? Ink::drawn : Ink::planned;
        view.segments.push_back({s.from, s.to, ink});
    }
    // The pen stands at the start of the first motion still under way.
    view.pen = controller_.stats().position;
    for (const std::size_t segment : unanswered_)
        if (segment != no_segment) {
            view.pen = made[segment].from;
            break;
        }
    return view;
}

}  // namespace host
