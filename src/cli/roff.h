// Manual page text: roff escaping, the OPTIONS and EXIT STATUS entries of an
// option table, and the filling of a page template with them.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "cli/help_text.h"

namespace cli {

// Text made safe for roff: backslashes, a leading dot or quote, and the
// dashes of "--option" (which must stay hyphen-minus signs).
std::string roff_text(const std::string& text);

// A ".TP" entry for each option, its name in bold and its argument in italics.
std::string options_roff(const std::vector<OptionHelp>& options);
// A ".TP" entry for each exit status.
std::string exit_status_roff(const std::vector<ExitStatusHelp>& statuses);

// The page with every "@NAME@" of `parts` replaced. Sets `error` and
// returns an empty text when the page names a part that is not there.
std::string fill_page(const std::string& page, const std::map<std::string, std::string>& parts,
                      std::string& error);

}  // namespace cli
