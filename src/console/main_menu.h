// The main menu: the twelve entries of the operator's menu in screen order,
// each with the command code that the main loop dispatches on.
#pragma once

#include "console/window.h"

namespace console {

// Twelve entries and the empty terminator.
extern const MenuItem main_menu[13];

}  // namespace console
