// Where a serial device's job journal lives by default: one file per
// device in the user's state folder ($XDG_STATE_HOME, else
// ~/.local/state), under plotter/; and whether two names of a line name
// one device.
#pragma once

#include <functional>
#include <string>

namespace host {

// The journal's file name for a device: its absolute path with '/' as '-',
// and '-', '%' and anything but letters, digits, '.' and '_' as %XX, so
// that two devices never share a journal ("dev-ttyUSB0.journal").
std::string journal_file_name(const std::string& device);

// The program's folder in the user's state folder ($XDG_STATE_HOME/plotter,
// else ~/.local/state/plotter), where the journals and the history live;
// empty when neither is set.
std::string state_folder(const std::function<const char*(const char*)>& getenv);

// The default journal of `device`, or empty when the environment names no
// state folder (`getenv` stands for std::getenv). A relative
// $XDG_STATE_HOME is ignored, as the XDG rules say.
std::string default_journal_path(const std::string& device,
                                 const std::function<const char*(const char*)>& getenv);

// Whether the names `a` and `b` (as operators give them: relative, with
// "./", through links) lead to one device: the same name, or nodes that
// carry the same device number (or are the same file). Names that lead to
// no node, such as "simulated", are compared as resolved paths.
bool same_device(const std::string& a, const std::string& b);

}  // namespace host
