// The plotting job behind the menu entry "test": reads the board file and
// plots every pad, the board outline and every solder-side trace.
#pragma once

namespace board {

void plot_job();

}  // namespace board
