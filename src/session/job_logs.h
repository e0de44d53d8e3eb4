// What the operator is told when a command ends the board job early: which
// of its two logs the job left short (open when it ended) or did not write
// at all, since the logs of a whole job are what an operator compares.
#pragma once

#include <cstddef>
#include <string>

#include "pc/machine.h"

namespace host {

// "logs incomplete: p_pars_2.log is partial, p_parser.log was
// not written", from the files `machine` opened to write from its
// `first`th on (those of the command that ran the job); "" when both logs
// were written whole.
std::string unfinished_logs_text(const pc::Machine& machine, std::size_t first);

}  // namespace host
