#include "files/stream_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace files {

namespace {

// How often a wait for the reader looks whether the program is ending (a
// signal also ends the poll at once).
constexpr int look_ms = 100;

using Clock = std::chrono::steady_clock;

// Until the reader has room for more (true), or false once the program is
// ending and the reader has taken nothing for the grace time.
bool wait_for_reader(int fd, const Patience& patience, Clock::time_point last_taken) {
    for (;;) {
        int wait = look_ms;
        if (patience.ending && patience.ending()) {
            const auto waited =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_taken);
            if (waited.count() >= patience.grace_ms) return false;
            wait = std::min(wait, patience.grace_ms - static_cast<int>(waited.count()));
        }
        pollfd p{fd, POLLOUT, 0};
        const int n = ::poll(&p, 1, wait);
        if (n > 0 || (n < 0 && errno != EINTR)) return true;  // room, or an error the write tells
    }
}

}  // namespace

bool is_stream(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

std::string open_reason(const std::string& path, int error) {
    struct stat st {};
    if (error == ENXIO && ::stat(path.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
        return "no process is reading it";
    return std::strerror(error);
}

bool write_patiently(int fd, std::string_view bytes, const Patience& patience, WriteFailure& failure) {
    std::size_t done = 0;
    auto last_taken = Clock::now();
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            last_taken = Clock::now();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            if (wait_for_reader(fd, patience, last_taken)) continue;
            failure = {EAGAIN, "its reader stopped taking it and the program was ended"};
            return false;
        }
        const int code = n < 0 ? errno : EIO;
        failure = {code, std::strerror(code)};
        return false;
    }
    return true;
}

bool write_stream(const std::string& path, std::string_view text, std::string& error,
                  const Patience& patience) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot write " + path + ": " + open_reason(path, errno);
        return false;
    }
    WriteFailure failure;
    const bool written = write_patiently(fd, text, patience, failure);
    if (::close(fd) != 0 && written && errno != EINTR) failure = {errno, std::strerror(errno)};
    if (failure.code == 0) return true;
    error = "cannot write " + path + ": " + failure.reason;
    return false;
}

}  // namespace files
