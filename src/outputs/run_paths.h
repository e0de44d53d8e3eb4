// Where a run's files are: the DOS drives the program sees (D: and the
// current folder are the folder the run starts in), and the check that no
// output of the run is a file the program reads or writes itself; and the
// rest of what the program finds set up for it, its environment.
#pragma once

#include <map>
#include <string>

#include "pc/dos_file.h"
#include "settings/options.h"

namespace host {

// The current folder, or a one-line reason why the run cannot have one
// (it was deleted under the shell).
std::string current_folder_refusal();

// Maps the drives and the board file as the options say.
void set_up_drives(pc::DosDrives& drives, const Options& options);

// The program's environment as the options say: the board job's plot order.
void set_up_environment(std::map<std::string, std::string>& environment, const Options& options);

// The first output (--trace, --screen, --svg, --journal) that is the board file, one
// of the two logs or another output, as a one-line reason; else empty.
// Nothing is written to find out.
std::string output_clash(const Options& options, const pc::DosDrives& drives);

}  // namespace host
