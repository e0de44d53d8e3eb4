/*
 * Looks the name up, case-sensitively, in the current machine's map, which owns the returned text.
 */
#include "pc/environment.h"

#include "pc/machine.h"

namespace pc {

const char* getenv(const char* name) {
    const auto& environment = machine().environment;
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
}

}  // namespace pc
