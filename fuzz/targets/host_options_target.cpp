// Command lines of the host program: the input's zero bytes separate the
// arguments. Whatever a shell passes, the parser answers with options or
// with one reason, and a good command line's keys are whole PC keys.
#include <cmath>
#include <string>
#include <vector>

#include "fuzz_targets.h"
#include "settings/options.h"

namespace {

std::vector<std::string> arguments_of(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    return args;
}

}  // namespace

int fuzz_host_options(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args = size == 0 ? std::vector<std::string>{} : arguments_of(data, size);
    const host::ParsedOptions parsed = host::parse_options(args);
    if (!parsed.error.empty()) return 0;
    const host::Options& o = parsed.options;
    fuzz_check(std::isfinite(o.step_rate) && o.step_rate >= 0, "a step rate is a finite number, 0 or more");
    for (const host::DriveMapping& d : o.drives)
        fuzz_check(d.letter >= 'A' && d.letter <= 'Z' && !d.folder.empty(),
                   "a drive is a letter and a folder");
    return 0;
}
