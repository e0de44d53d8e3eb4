#include "files/replace_file.h"

#include "base/write_all.h"
#include "files/symlinks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace files {

namespace {

namespace fs = std::filesystem;

bool failed(const std::string& path, int code, std::string& error) {
    error = "cannot write " + path + ": " + std::strerror(code);
    return false;
}

// Hands `produce` a writer onto fd; false when a write failed (errno set).
bool produce_into(int fd, const Producer& produce) {
    bool ok = true;
    int code = 0;
    const Writer write = [&](std::string_view text) {
        if (ok && !base::write_all(fd, text)) {
            ok = false;
            code = errno;
        }
        return ok;
    };
    produce(write);
    errno = code;
    return ok;
}

// A device, a FIFO or a descriptor's file: opened and written as it is.
bool write_in_place(const std::string& path, const Producer& produce, std::string& error) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return failed(path, errno, error);
    const bool written = produce_into(fd, produce);
    const int code = errno;
    if (::close(fd) != 0 && written) return failed(path, errno, error);
    return written ? true : failed(path, code, error);
}

// The permissions the new file takes: the old file's, or what a plain
// create would have given it (mkstemp makes it private).
mode_t mode_for(const fs::path& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A regular file (or none yet): a temporary file of a name of its own in
// the same folder, renamed over it once it is whole.
bool write_by_rename(const std::string& path, const fs::path& target, const Producer& produce,
                     std::string& error) {
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    const std::string name = (folder / hidden).string();
    std::vector<char> temporary(name.begin(), name.end());
    temporary.push_back('\0');
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return failed(path, errno, error);
    const bool written = ::fchmod(fd, mode_for(target)) == 0 && produce_into(fd, produce);
    int code = errno;
    const bool closed = ::close(fd) == 0;
    if (written && !closed) code = errno;
    if (written && closed && ::rename(temporary.data(), target.c_str()) == 0) return true;
    if (written && closed) code = errno;
    ::unlink(temporary.data());
    return failed(path, code, error);
}

}  // namespace

bool replace_file(const std::string& path, const Producer& produce, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return write_in_place(path, produce, error);
    const Resolved resolved = resolve_links(path);
    if (resolved.descriptor) return write_in_place(path, produce, error);
    return write_by_rename(path, resolved.path, produce, error);
}

bool replace_file(const std::string& path, std::string_view text, std::string& error) {
    return replace_file(
        path, [text](const Writer& write) { write(text); }, error);
}

}  // namespace files
