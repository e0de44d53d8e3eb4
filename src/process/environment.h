// The process's environment as a run reads it (the terminal's type, the
// folder for the program's state), so that a test can hand in its own.
#pragma once

#include <cstdlib>
#include <functional>

namespace host {

// The value of a variable, or nullptr when it is not set.
using Environment = std::function<const char*(const char* name)>;

inline const char* process_environment(const char* name) { return std::getenv(name); }

}  // namespace host
