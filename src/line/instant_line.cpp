#include "line/instant_line.h"

#include "plotter/link.h"

namespace host {

namespace {

// The command character is the frame's third byte.
constexpr std::size_t command_at = 2;

bool is_motion(std::uint8_t command) {
    switch (command) {
        case plotter::forward_command:
        case plotter::back_command:
        case plotter::left_command:
        case plotter::right_command:
        case plotter::down_command:
        case plotter::up_command:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::uint8_t InstantLine::rx() {
    if (!rx_ready()) return 0;
    --answers_;
    return answer;
}

void InstantLine::tx(std::uint8_t byte) {
    ++taken_;
    if (boundary_.held() == command_at) command_ = byte;
    if (boundary_.offer() && is_motion(command_)) ++answers_;
}

}  // namespace host
