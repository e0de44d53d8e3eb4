/*
 * Words the message for a pseudo-terminal whose number may pass to another terminal.
 */
#include "line/device_line.h"

namespace host {

std::string not_coming_back_text(const std::string& path) {
    return "serial device " + path +
           " is a pseudo-terminal named by its number, which the next new terminal takes: it is not opened "
           "again (a link to it is)";
}

}  // namespace host
