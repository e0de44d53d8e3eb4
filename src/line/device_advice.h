// What an operator can do about a serial device that cannot be opened: the
// group to join when permission is denied, --list-ports when it is not there.
#pragma once

#include <string>

namespace host {

// "cannot open serial device PATH: REASON", with the usual remedy for the
// errno of the failed open or stat (kept as it was).
std::string cannot_open_device(const std::string& path);

}  // namespace host
