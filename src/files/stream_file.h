// Outputs that a reader process takes as a stream: a FIFO or a socket
// named as an output (/dev/stdout on a pipe too). They are opened without
// blocking, so that a FIFO no process reads is refused at once instead of
// holding the program in open(), and written without blocking either: a
// reader that is slow is waited for in poll(), with a patience that ends
// when the program is being ended, so that a reader that has stopped
// taking the bytes cannot hold a program that was told to stop.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace files {

// Whether `path` names, through its links, a FIFO or a socket: an output
// whose reader reads one document, not a file to be rewritten.
bool is_stream(const std::string& path);

// Why `path` could not be opened with `error` (errno): strerror's text, or
// for a FIFO with no reader (ENXIO) that no process is reading it.
std::string open_reason(const std::string& path, int error);

// How long a write waits for a reader that does not take its bytes.
struct Patience {
    // True once the program is being ended (a stop signal has come): the
    // reader then has `grace_ms` to take more each time, after which the
    // write is given up. Until then it waits as long as the reader does.
    std::function<bool()> ending;
    int grace_ms = 0;  // given with `ending` (the host's: process/timing.h)
};

// Why a write failed: errno (EAGAIN when the reader was given up), and
// the reason in words.
struct WriteFailure {
    int code = 0;
    std::string reason;
};

// Writes all of `bytes` to `fd`, which may be non-blocking, waiting for
// its reader as `patience` allows. False, with `failure` set, if not whole.
bool write_patiently(int fd, std::string_view bytes, const Patience& patience, WriteFailure& failure);

// Writes `text` to the stream at `path` and closes it. On failure returns
// false and sets `error` ("cannot write PATH: REASON").
bool write_stream(const std::string& path, std::string_view text, std::string& error,
                  const Patience& patience);

}  // namespace files
