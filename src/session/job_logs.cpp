/*
 * Compares the two logs the board job writes with the machine's list of files opened for writing,
 * and joins a phrase for each one that falls short.
 */
#include "session/job_logs.h"

#include <vector>

#include "board/components.h"
#include "board/nets.h"

namespace host {

namespace {

// What became of the log `name`: "" when the job wrote it whole.
std::string fate_of(const pc::Machine& machine, std::size_t first, const char* name) {
    const std::string path = machine.drives.resolve(name).string();
    const std::vector<pc::WrittenFile>& files = machine.written_files;
    // Searched from the newest entry down to `first`, so a log opened twice is judged by its last
    // opening alone.
    for (std::size_t i = files.size(); i > first; --i)
        if (files[i - 1].host_path == path) return files[i - 1].open ? " is partial" : "";
    return " was not written";
}

}  // namespace

std::string unfinished_logs_text(const pc::Machine& machine, std::size_t first) {
    std::string text;
    for (const char* log : {board::components_log, board::nets_log})
        if (const std::string fate = fate_of(machine, first, log); !fate.empty())
            text += (text.empty() ? "" : ", ") + std::string(log) + fate;
    return text.empty() ? text : "logs incomplete: " + text;
}

}  // namespace host
