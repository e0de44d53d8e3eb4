/*
 * Turns a finished job into one tab-separated line, appends it to the history file, and copies
 * that file out for reading. HistoryWriter::append makes the folder, opens the file, looks for a
 * line cut short at its end, then writes and syncs. The first failure goes through fail(), which
 * sets `failed_`, and from then on append returns at once.
 */
#include "journal/job_history.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>

#include "journal/journal_path.h"
#include "journal/read_file.h"

namespace host {

namespace {

// The history says which boards the user plots: for the user alone.
constexpr mode_t history_mode = 0600;

// What follows the torn end of a line that never got its newline, so that
// the next line starts on a line of its own and the torn one says so.
constexpr const char* torn_mark = "\t(torn)\n";

std::string field(const std::string& text) {
    std::string out = text;
    // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
    // control characters; with it, UTF-8 names stay whole.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

std::string local_time(std::time_t t) {
    std::tm tm{};
    char text[40] = {};
    if (!::localtime_r(&t, &tm) || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &tm) == 0)
        return "?";
    return text;
}

// Whole seconds, rounded down: 3725000 ms gives "1:02:05", 65900 ms gives "1:05".
std::string duration(std::uint64_t ms) {
    const std::uint64_t s = ms / 1000;
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu", static_cast<unsigned long long>(s / 3600),
                      static_cast<unsigned long long>(s / 60 % 60), static_cast<unsigned long long>(s % 60));
    else
        std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(s / 60),
                      static_cast<unsigned long long>(s % 60));
    return text;
}

// Whether the file at `fd` ends in the middle of a line.
bool ends_torn(int fd) {
    struct stat st {};
    // An empty file has no last byte to look at and counts as whole, as does one that cannot be
    // examined.
    if (::fstat(fd, &st) != 0 || st.st_size == 0) return false;
    char last = '\n';
    return ::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n';
}

bool write_all(int fd, const std::string& bytes) {
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so one is put there for the caller to report.
            if (n == 0) errno = ENOSPC;
            return false;
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string default_history_path(const std::function<const char*(const char*)>& getenv) {
    const std::string folder = state_folder(getenv);
    if (folder.empty()) return {};
    return (std::filesystem::path(folder) / "history").string();
}

std::string history_line(const HistoryEntry& e) {
    const std::string frames =
        std::to_string(e.frames) + "/" + (e.total ? std::to_string(*e.total) : std::string("?")) + " frames";
    const std::string fields[] = {local_time(e.started),
                                  field(e.board),
                                  e.digest.empty() ? std::string("sha256:?") : "sha256:" + field(e.digest),
                                  field(e.device),
                                  frames,
                                  duration(e.took_ms),
                                  field(e.ended)};
    std::string line;
    // local_time never returns an empty string, so `line` is empty only before the first field; an
    // empty field later on still gets its tab.
    for (const std::string& f : fields) line += (line.empty() ? "" : "\t") + f;
    return line + "\n";
}

HistoryWriter::HistoryWriter(std::string path, Tell tell) : path_(std::move(path)), tell_(std::move(tell)) {}

void HistoryWriter::append(const HistoryEntry& entry) {
    // An empty path, as default_history_path gives when there is no state folder, means no history
    // is kept, and nothing is told.
    if (failed_ || path_.empty()) return;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) return fail("cannot make the folder " + folder.string() + " for", ec.value());
        // Only a folder made here is closed to other users; one that was already there keeps its
        // mode.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    }
    // Opened for reading too, because ends_torn looks at the last byte; O_APPEND puts each write
    // at the end of the file.
    const int fd =
        ::open(path_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, history_mode);
    if (fd < 0) return fail("cannot write", errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("not a plain file:", 0);
    }
    // The mark and the new line go out as one string: after a torn "abc" the file reads "abc", a
    // tab, "(torn)", and the entry follows on the next line.
    const std::string line = (ends_torn(fd) ? torn_mark : "") + history_line(entry);
    const bool written = write_all(fd, line) && ::fdatasync(fd) == 0;
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(fd);
    if (!written) fail("cannot write", error);
}

void HistoryWriter::fail(const std::string& what, int error) {
    if (failed_) return;
    failed_ = true;
    if (tell_)
        tell_("job history " + what + " " + path_ +
              (error != 0 ? std::string(": ") + std::strerror(error) : "") +
              "; no more of it is written in this run");
}

bool print_history(const std::string& path, std::ostream& out, std::string& error, bool& missing) {
    missing = false;
    struct stat st {};
    // Only a path that does not exist counts as no history yet; any other stat failure goes on to
    // read_file.
    if (::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        missing = true;
        return true;
    }
    std::string line;
    const bool read = read_file(
        path,
        [&](const char* bytes, std::size_t n) {
            // `line` lives outside the callback, so a line split between two blocks is joined;
            // what is left in it at the end had no newline and is not printed.
            for (std::size_t i = 0; i < n; ++i) {
                if (bytes[i] != '\n') {
                    line += bytes[i] == '\t' ? std::string("  ") : std::string(1, bytes[i]);
                    continue;
                }
                out << line << '\n';
                line.clear();
            }
            return true;
        },
        error);
    return read;
}

}  // namespace host
