// The plot job behind the menu entry "test": pads, outline, then traces.
#pragma once

namespace board {

// The one board file the job plots; the machine maps drive D: to a folder.
inline constexpr const char* board_file = "d:\\work\\plotter\\pcad\\comm2_p.pdf";

// Pads first (the component pass), then every record of the net pass as a
// polyline: the outline, then the wires in file order.
void plot_job();

}  // namespace board
