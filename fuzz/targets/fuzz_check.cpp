// The one way a fuzz target reports a failed check.
#include <cstdio>
#include <cstdlib>

#include "fuzz_targets.h"

void fuzz_check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}
