// The generated parts of the manual pages: the options, keys and exit
// statuses of plotter(1) from the host's own tables, the options and exit
// status of plotter-sim(1) from its usage text, and the filling of a page
// template, so that --help and the manual never disagree.
#pragma once

#include <map>
#include <string>

namespace host {

// Text made safe for roff: backslashes, a leading dot or quote, and the
// dashes of "--option" (which must stay hyphen-minus signs).
std::string roff_text(const std::string& text);

std::string plotter_options_roff();
std::string plotter_key_names_roff();
std::string plotter_exit_status_roff();

// From plotter-sim's usage text: each "  --name ARG   text" entry with its
// continuation lines, and the "Exit status:" paragraph.
std::string sim_options_roff(const std::string& usage);
std::string sim_exit_status_roff(const std::string& usage);

// The page with every "@NAME@" of `parts` replaced. Sets `error` and
// returns an empty text when the page names a part that is not there.
std::string fill_page(const std::string& page, const std::map<std::string, std::string>& parts,
                      std::string& error);

}  // namespace host
