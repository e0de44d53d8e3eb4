/*
 * Gathers offered bytes into numbered frames, counting dropped ones too.
 */
#include "wire/frame_assembler.h"

#include <algorithm>

namespace wire {

std::size_t OfferedFrame::dropped() const {
    return static_cast<std::size_t>(
        std::count(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(held), false));
}

bool FrameAssembler::offer(std::uint8_t byte, bool sent) {
    // A whole frame stays readable until this next byte, and one given up keeps its number.
    if (frame_.held == frame_size || frame_.held == 0) {
        frame_.held = 0;
        ++frame_.number;
    }
    frame_.bytes[frame_.held] = byte;
    frame_.sent[frame_.held] = sent;
    ++frame_.held;
    return frame_.whole();
}

}  // namespace wire
