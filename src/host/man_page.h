// The generated parts of plotter(1): its options, key names and exit
// statuses, from the program's own tables, so that --help and the manual
// never disagree.
#pragma once

#include <string>

namespace host {

std::string plotter_options_roff();
std::string plotter_key_names_roff();
std::string plotter_exit_status_roff();

}  // namespace host
