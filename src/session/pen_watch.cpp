#include "session/pen_watch.h"

namespace host {

namespace {

// The command character is the frame's third byte.
constexpr std::size_t command_at = 2;

}  // namespace

void PenWatch::offer(std::uint8_t byte) {
    if (boundary_.held() == command_at) command_ = byte;
    if (!boundary_.offer()) return;
    if (command_ == plotter::free_command || command_ == plotter::down_command) down_ = true;
    if (command_ == plotter::up_command) down_ = false;
}

}  // namespace host
