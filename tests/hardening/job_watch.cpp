#include "job_watch.h"

#include <algorithm>
#include <filesystem>

#include "frames.h"

namespace hardening {

namespace {
constexpr std::size_t tail_frames = 10;
}  // namespace

FrameTally::FrameTally(test::TestMachine& tm, std::size_t keep) : tm_(tm), keep_(keep) {
    tm_.machine.on_idle = [this] { take(); };
}

FrameTally::~FrameTally() { tm_.machine.on_idle = nullptr; }

// Only at a frame boundary: clearing the record mid-frame would also make
// the line lose track of the frame it is answering.
void FrameTally::take() {
    if (tm_.line.sent.size() % wire::frame_size != 0) return;
    for (std::string& frame : frames::decode(tm_.line.sent_bytes())) {
        ++total;
        if (first.size() < keep_) first.push_back(frame);
        last.push_back(std::move(frame));
        if (last.size() > tail_frames) last.pop_front();
    }
    tm_.line.clear_sent();
}

void WaitLog::reply_wait(std::uint32_t tick, bool waiting) {
    if (waiting)
        started_ = tick;
    else
        waits.push_back(tick - started_);
}

std::size_t waits_of(const std::vector<std::uint32_t>& waits, std::uint32_t ticks) {
    return static_cast<std::size_t>(std::count(waits.begin(), waits.end(), ticks));
}

std::size_t open_descriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

}  // namespace hardening
