// The settings file: whatever bytes it holds, reading it gives settings or
// one line "FILE:LINE: reason" (or why it cannot be read), and the run's
// options read over it give options or one reason; never a crash or a hang.
#include <sys/mman.h>

#include <cstdio>
#include <string>

#include "fuzz_targets.h"
#include "settings/options.h"
#include "settings/settings_file.h"

namespace {

// The file the input is written to: a file in memory, one per process,
// named by its descriptor, which goes with the process and leaves nothing.
const std::string& settings_path() {
    static const std::string path = [] {
        const int fd = ::memfd_create("plotter-fuzz-settings", MFD_CLOEXEC);
        return fd < 0 ? std::string() : "/proc/self/fd/" + std::to_string(fd);
    }();
    return path;
}

bool one_line(const std::string& text) { return text.find('\n') == std::string::npos; }

// "FILE:LINE: reason" with a line number from 1, or a reading's failure.
bool names_a_line(const std::string& error, const std::string& path) {
    if (error.rfind("cannot read the settings file '" + path + "'", 0) == 0) return true;
    if (error.rfind(path + ":", 0) != 0) return false;
    std::size_t at = path.size() + 1;
    const std::size_t digits_start = at;
    while (at < error.size() && error[at] >= '0' && error[at] <= '9') ++at;
    return at > digits_start && error[digits_start] != '0' && error.compare(at, 2, ": ") == 0 &&
           error.size() > at + 2;
}

}  // namespace

int fuzz_settings_file(const std::uint8_t* data, std::size_t size) {
    const std::string& path = settings_path();
    fuzz_check(!path.empty(), "the fuzzer's settings file can be made");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    fuzz_check(file != nullptr, "the fuzzer's settings file can be written");
    if (size > 0) std::fwrite(data, 1, size, file);
    std::fclose(file);

    const host::SettingsFile read = host::read_settings_file(path, true);
    if (!read.error.empty()) {
        fuzz_check(one_line(read.error) && names_a_line(read.error, path),
                   "a bad file is one FILE:LINE: reason");
        fuzz_check(read.settings.empty(), "a refused file gives no settings");
        return 0;
    }
    int last_line = 0;
    for (const host::Setting& s : read.settings) {
        fuzz_check(s.line > last_line, "settings come with their lines, in order");
        fuzz_check(!s.name.empty() && one_line(s.name) && one_line(s.value),
                   "a setting is a name and a value");
        last_line = s.line;
    }
    // A board setting opens the file it names to check it: the fuzzer names
    // none, so that no device node is ever opened.
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find("board") != std::string::npos) return 0;
    const host::ParsedOptions parsed = host::read_options({"--config", path}, {});
    if (!parsed.error.empty())
        fuzz_check(one_line(parsed.error), "the options over a settings file give one reason");
    return 0;
}
