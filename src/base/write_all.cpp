/*
 * Loops over write(), moving past what each call took, until nothing is left or a call fails.
 */
#include "base/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace base {

bool write_all(int fd, const void* data, std::size_t size) {
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // Retrying a write that took nothing could loop forever, and such a write sets no errno
        // itself.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace base
