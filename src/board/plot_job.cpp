#include "board/plot_job.h"

namespace board {

// Placeholder until the board job lands: returns at once.
void plot_job() {}

}  // namespace board
