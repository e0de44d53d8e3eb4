// The libFuzzer side of a target: FUZZ_ENTRY names the entry function that
// this program fuzzes (set per program by the build).
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FUZZ_ENTRY(data, size);
}
