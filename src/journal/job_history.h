// The job history: one line a board job, appended to `history` in the
// state folder beside the journals, so that the operator can tell when
// which board was plotted, on which device, how far and how it ended;
// `plotter --history` prints it. Appended with the journal's care: each
// line in one write, synced; a torn last line (a power cut in the middle of
// one) is marked as such when the next is appended, and left out when the
// history is printed; a write that fails is told once.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace host {

struct HistoryEntry {
    std::time_t started = 0;  // wall-clock time
    std::string board;        // the host file the job read
    std::string digest;       // the first hex digits of its SHA-256; empty if unread
    std::string device;       // the serial device, or "simulated"
    std::uint64_t frames = 0;
    std::optional<std::uint64_t> total;  // the job's frames in all, when known
    std::uint64_t took_ms = 0;
    std::string ended;  // "finished", "Esc at frame 57", "signal 15 at frame 80", ...
};

// `history` in $XDG_STATE_HOME/plotter (else ~/.local/state/plotter), or
// empty when the environment names no state folder.
std::string default_history_path(const std::function<const char*(const char*)>& getenv);

// The entry as a line of the file: its fields separated by tabs (a tab or
// a control character within one written as '?'), ended by a newline.
// The start is local time with its offset ("2027-01-04 03:10:03 +0100").
std::string history_line(const HistoryEntry& entry);

class HistoryWriter {
public:
    using Tell = std::function<void(const std::string&)>;
    // `tell` hears of the first write that fails, once.
    HistoryWriter(std::string path, Tell tell);

    const std::string& path() const { return path_; }
    // Appends the entry's line (the folder made if need be).
    void append(const HistoryEntry& entry);

private:
    void fail(const std::string& what, int error);

    std::string path_;
    Tell tell_;
    bool failed_ = false;
};

// Prints each whole line of the history at `path`, its fields two spaces
// apart; a torn last line is left out. False with `error` set when the
// history cannot be read (none yet is `missing`, with no error).
bool print_history(const std::string& path, std::ostream& out, std::string& error, bool& missing);

}  // namespace host
