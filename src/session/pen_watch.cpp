/*
 * Keeps the last pen command offered; a free carriage counts as down, and frames with other
 * commands change nothing.
 */
#include "session/pen_watch.h"

#include "wire/commands.h"

namespace host {

void PenWatch::frame_offered(std::uint32_t, const wire::OfferedFrame& frame) {
    const std::uint8_t command = frame.bytes[wire::command_at];
    if (command == wire::carriage_free || command == wire::carriage_down) down_ = true;
    if (command == wire::carriage_up) down_ = false;
}

}  // namespace host
