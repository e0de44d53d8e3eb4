// Corrupts one byte of every Nth frame on its way into the decoder, so that
// the program's behaviour after a lost frame (and the resync) can be tried.
#pragma once

#include <cstdint>

#include "sim/frame_decoder.h"

namespace sim {

struct Garbler {
    unsigned every = 0;  // 0: nothing is corrupted
    std::uint64_t frames_seen = 0;
};

// The byte to feed instead of `byte`, given the decoder it is about to enter.
std::uint8_t garble(Garbler& g, const FrameDecoder& decoder, std::uint8_t byte);

}  // namespace sim
