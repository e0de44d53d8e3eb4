// Draws the controller's record as an SVG picture: drawn lines dark, travel
// moves light and dashed, Y up, the paper's extent, a scale bar in steps.
#pragma once

#include <string>
#include <vector>

#include "sim/controller.h"
#include "sim/stroke_stream.h"

namespace sim {

// The whole SVG document. Consecutive collinear segments of the same kind are
// merged, and connected runs become one path, so the size stays linear.
// `planned`, when given, is what is still to come (a dry run of the job):
// it goes under everything else, faint, in a group of class "plan".
// `source` names the program whose drawing it is, in the caption.
inline constexpr const char* sim_source = "plotter-sim";
std::string render_svg(const Drawing& drawing, const Stats& stats, const std::vector<Segment>& planned = {},
                       const std::string& source = sim_source);
// The same, with the strokes still to come as a stream keeps them.
std::string render_svg(const Drawing& drawing, const Stats& stats, const StrokeStream& planned,
                       const std::string& source = sim_source);

// Writes render_svg to `path`, with the strokes still to come as a stream
// keeps them (see files::replace_file: a regular file by a temporary file
// renamed into place, so that a viewer watching it never sees half of it).
// On failure returns false and sets `error` to a one-line reason.
bool write_svg(const Drawing& drawing, const Stats& stats, const std::string& path,
               std::string* error = nullptr, const StrokeStream& planned = StrokeStream(),
               const std::string& source = sim_source);

}  // namespace sim
