// The strokes of a dry run's job, as the child sends them to its parent for
// the picture's layer of strokes still to come: built from the frames the
// child sends, each straight run of moves merged into one line, and kept as
// a compact byte stream of bounded size (sim::StrokeStream), so that even
// the largest board costs the child a few megabytes at most.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim/controller.h"
#include "sim/stroke_stream.h"
#include "wire/frame_assembler.h"

namespace host {

// What the stream may hold; the job's strokes beyond it are left out. A
// corner takes about three bytes: a board of 10,000 components, 800,000
// frames, makes 680,000 corners, 2.1 MB.
inline constexpr std::size_t dry_plan_most_bytes = std::size_t{4} << 20;

// Fed the frames the job offers; the pen starts where the dry run's
// simulated controller starts it (at the origin, raised).
class DryPlanRecorder {
public:
    explicit DryPlanRecorder(std::size_t most_bytes = dry_plan_most_bytes) : strokes_(most_bytes) {}

    // A frame not all of whose bytes left, or whose checksum fails, never
    // reached the controller and moves nothing.
    void frame_offered(const wire::OfferedFrame& frame);
    // The stream of every stroke so far; the recorder is then done with.
    std::string finish() { return strokes_.finish(); }
    // Whether strokes were left out for want of room.
    bool cut() const { return strokes_.cut(); }

private:
    sim::PenState pen_;
    sim::StrokeStream strokes_;
};

// The strokes a stream holds, as single moves (one per straight run).
std::vector<sim::Segment> read_dry_plan(std::string_view bytes);

}  // namespace host
