/*
 * Holds the kept pads in one heap block of 256 pads at first, doubled when full; keep_pad needs it
 * obtained, as a capacity of 0 doubles to 0.
 */
#include "board/kept_pads.h"

#include "pc/heap.h"

namespace board {

KeptPad* kept_pads = nullptr;
std::size_t kept_pad_count = 0;

namespace {

constexpr std::size_t first_block = 256;  // pads
std::size_t capacity = 0;

}  // namespace

bool obtain_kept_pads() {
    release_kept_pads();
    kept_pads = static_cast<KeptPad*>(pc::malloc(first_block * sizeof(KeptPad)));
    capacity = kept_pads ? first_block : 0;
    return kept_pads != nullptr;
}

void release_kept_pads() {
    pc::free(kept_pads);
    kept_pads = nullptr;
    kept_pad_count = 0;
    capacity = 0;
}

// The block doubles; the old one stays valid when the heap refuses.
bool keep_pad(std::int16_t x, std::int16_t y) {
    // The 257th pad takes the block to 512. It may move then, so a pointer into the old block must
    // not be kept.
    if (kept_pad_count == capacity) {
        void* block = pc::realloc(kept_pads, 2 * capacity * sizeof(KeptPad));
        if (!block) return false;
        kept_pads = static_cast<KeptPad*>(block);
        capacity *= 2;
    }
    kept_pads[kept_pad_count++] = {x, y};
    return true;
}

}  // namespace board
