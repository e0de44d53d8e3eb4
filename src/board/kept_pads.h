// The pads the component pass keeps instead of drawing them, for a job that
// plots in an order of its own once the board is read whole. 4 bytes a pad
// on the program's heap, from the component pass to the job's end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace board {

struct KeptPad {
    std::int16_t x;
    std::int16_t y;
};

// The pads in the order the pass met them; nullptr while none are kept.
extern KeptPad* kept_pads;
extern std::size_t kept_pad_count;

// While the store is obtained the pass keeps each pad in place of drawing
// it. False when the heap has no room for its first block.
bool obtain_kept_pads();
void release_kept_pads();
// Keeps one more pad; false when the store could not grow.
[[nodiscard]] bool keep_pad(std::int16_t x, std::int16_t y);

}  // namespace board
