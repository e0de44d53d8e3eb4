// Which boot of the machine this is: what a process wrote to a file is
// there for every later process of the same boot, killed or not, while a
// power cut or a crash of the system (another boot) may have lost whatever
// was not yet synced to the disk.
#pragma once

#include <functional>
#include <string>

namespace host {

// The kernel's boot id, or empty when it cannot be read (then every journal
// counts as of another boot).
std::string boot_identity();

// Tests stand another boot in here; an empty function puts the kernel's back.
void set_boot_identity_source(std::function<std::string()> source);

}  // namespace host
