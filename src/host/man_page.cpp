/*
 * Feeds the tables behind --help to the roff helpers, so the manual needs no second copy of them.
 */
#include "host/man_page.h"

#include "cli/roff.h"
#include "settings/options.h"
#include "terminal/keys.h"

namespace host {

std::string plotter_options_roff() { return cli::options_roff(option_help()); }

std::string plotter_key_names_roff() { return cli::roff_text(key_names()) + ".\n"; }

std::string plotter_exit_status_roff() { return cli::exit_status_roff(exit_status_help()); }

}  // namespace host
