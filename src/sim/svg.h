// Draws the controller's record as an SVG picture: drawn lines dark, travel
// moves light and dashed, Y up, the paper's extent, a scale bar in steps.
#pragma once

#include <string>

#include "sim/controller.h"

namespace sim {

// The whole SVG document. Consecutive collinear segments of the same kind are
// merged, and connected runs become one path, so the size stays linear.
std::string render_svg(const Drawing& drawing, const Stats& stats);

// Writes render_svg to `path` (see files::replace_file: a regular file by a
// temporary file renamed into place, so that a viewer watching it never sees
// half of it). On failure returns false and sets `error` to a one-line reason.
bool write_svg(const Drawing& drawing, const Stats& stats, const std::string& path,
               std::string* error = nullptr);

}  // namespace sim
