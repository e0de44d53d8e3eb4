/*
 * Keeps a count of answers owed: tx() adds one per completed motion frame, rx() takes one off.
 */
#include "line/instant_line.h"

#include "wire/commands.h"

namespace host {

std::uint8_t InstantLine::rx() {
    if (!rx_ready()) return 0;
    --answers_;
    return answer;
}

void InstantLine::tx(std::uint8_t byte) {
    ++taken_;
    if (frames_.offer(byte, true) && wire::is_motion(frames_.frame().bytes[wire::command_at])) ++answers_;
}

}  // namespace host
