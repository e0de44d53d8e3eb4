// The --screen file: the emulated screen as 25 lines of 80 characters in
// UTF-8, an empty line, then 25 lines of 80 attributes as two hex digits each.
#pragma once

#include <string>

#include "pc/text_screen.h"

namespace host {

std::string screen_dump(const pc::TextScreen& screen);

}  // namespace host
