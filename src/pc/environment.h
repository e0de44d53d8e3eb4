// The program's environment variables, as a DOS program reads them with
// getenv(): the host sets them on the machine before the program runs.
#pragma once

namespace pc {

// The value of the variable on the current machine, or nullptr when it is
// not set. The text stays valid until the variable is set again.
const char* getenv(const char* name);

}  // namespace pc
