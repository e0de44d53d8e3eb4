// Where a serial device's job journal lives by default: one file per
// device in the user's state folder ($XDG_STATE_HOME, else
// ~/.local/state), under plotter/.
#pragma once

#include <functional>
#include <string>

namespace host {

// The journal's file name for a device: its absolute path with '/' as '-',
// and '-', '%' and anything but letters, digits, '.' and '_' as %XX, so
// that two devices never share a journal ("dev-ttyUSB0.journal").
std::string journal_file_name(const std::string& device);

// The default journal of `device`, or empty when the environment names no
// state folder (`getenv` stands for std::getenv). A relative
// $XDG_STATE_HOME is ignored, as the XDG rules say.
std::string default_journal_path(const std::string& device,
                                 const std::function<const char*(const char*)>& getenv);

}  // namespace host
