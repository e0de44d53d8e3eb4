#include "sim/garble.h"

namespace sim {

namespace {

// Byte 7 lies in the zero words the program always sends; flipping bits there
// breaks the checksum for sure and cannot fake a header.
constexpr std::size_t target_offset = 7;
static_assert(target_offset >= wire::zeros_at && target_offset < wire::checksum_at);
constexpr std::uint8_t flip = 0x55;

}  // namespace

std::uint8_t garble(Garbler& g, const FrameDecoder& decoder, std::uint8_t byte) {
    if (g.every == 0 || decoder.pending() != target_offset) return byte;
    ++g.frames_seen;
    return g.frames_seen % g.every == 0 ? static_cast<std::uint8_t>(byte ^ flip) : byte;
}

}  // namespace sim
