// How long the plot job will take: what a dry run of it learnt (its frames
// and when, in simulated time, each hundredth of them had gone out), and the
// time left that follows from that and from the pace of the run so far.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

// Checkpoints 0..100: the job at 0 %, 1 %, ... 100 % of its frames.
inline constexpr std::size_t estimate_checkpoints = 101;

// Ticks are the PC timer's (18.2 a second), counted from the job's start.
struct JobEstimate {
    std::uint64_t frames = 0;
    std::uint32_t ticks = 0;  // the whole job, to its end
    // at_tick[i]: when frame checkpoint_frame(i) had gone out.
    std::array<std::uint32_t, estimate_checkpoints> at_tick{};
};

// The frame that checkpoint i stands for: i hundredths of the job's frames.
std::uint64_t checkpoint_frame(const JobEstimate& estimate, std::size_t i);

// When each frame of a job went out, kept as the number of frames out by the
// end of each tick: a few bytes a tick of the job however many frames it
// sends, where a list of every frame's tick would take 4 bytes a frame.
class FrameTickLog {
public:
    // The next frame went out at `tick`; ticks never go back.
    void add(std::uint32_t tick);
    std::uint64_t frames() const { return frames_; }
    // When frame k (from 1 to frames()) went out.
    std::uint32_t tick_of(std::uint64_t k) const;

private:
    std::vector<std::uint64_t> out_by_tick_;  // [t]: frames out by the end of tick t
    std::uint64_t frames_ = 0;
};

// The estimate of a job whose frames went out as `log` says and which
// ended at `end_tick`.
JobEstimate estimate_from(const FrameTickLog& log, std::uint32_t end_tick);
// The same, with frame k (from 1) out at frame_ticks[k - 1].
JobEstimate estimate_from(const std::vector<std::uint32_t>& frame_ticks, std::uint32_t end_tick);

// When the dry run had sent `frames` frames, between checkpoints taken as
// going at an even pace.
std::uint32_t expected_tick(const JobEstimate& estimate, std::uint64_t frames);

// Where the run stands, in ticks since its pace is measured: from the
// job's start, or from where a resumed job went on (the frames before
// that were not sent at the run's pace).
struct JobPace {
    std::uint64_t frames = 0;           // frames the job has sent
    std::uint32_t last_frame_tick = 0;  // when the last of them went out
    std::uint32_t now_tick = 0;
    std::uint64_t from_frames = 0;  // of the frames, those before the pace is measured
};

// The dry run's time for the part still to do, stretched by how much slower
// (or faster) than the dry run the run has gone, from where its pace is
// measured up to its last frame, less
// the time since that frame. The stretch is 1 until the dry run's time for
// the part done reaches pace_basis_ticks (process/timing.h), so that the first frames, whose
// timing says little, do not swing the estimate.
std::uint32_t time_left_ticks(const JobEstimate& estimate, const JobPace& pace);

// "0:07", "12:34", "1:02:03": whole seconds of `ticks`.
std::string duration_text(std::uint32_t ticks);

}  // namespace host
