#include "journal/journal_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace host {

namespace {

// As the journal writer makes it: for the user alone.
constexpr mode_t journal_mode = 0600;

std::string make_state_folder(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (folder.empty() || std::filesystem::is_directory(folder, ec)) return {};
    std::filesystem::create_directories(folder, ec);
    if (ec) return "cannot make the folder " + folder.string() + " for journal " + path + ": " + ec.message();
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    return {};
}

}  // namespace

long lock_holder(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return 0;
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        if (line.find("->") != std::string::npos) continue;  // a waiter, not the holder
        std::istringstream fields(line);
        std::string number, kind, advisory, mode, pid, file;
        fields >> number >> kind >> advisory >> mode >> pid >> file;
        if (file == wanted) return std::strtol(pid.c_str(), nullptr, 10);
    }
    return 0;
}

std::string JournalLock::take(const std::string& path, bool make_folder) {
    release();
    busy_ = false;
    if (make_folder)
        if (std::string error = make_state_folder(path); !error.empty()) return error;
    struct stat st {};
    const bool existed = ::lstat(path.c_str(), &st) == 0;
    // Nothing but a plain file is held: a device or a FIFO given by mistake
    // is neither opened nor touched.
    if (existed && !S_ISREG(st.st_mode)) return "journal " + path + " is not a plain file";
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW, journal_mode);
    if (fd < 0)
        return "journal " + path + " cannot be opened to write: " + std::strerror(errno) +
               " (a job there could not be journalled, nor a resumed one finished)";
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const long holder = lock_holder(fd);
        ::close(fd);
        busy_ = true;
        return "journal " + path + " is held by another program" +
               (holder > 0 ? " (PID " + std::to_string(holder) + ")" : std::string()) +
               "; one journal serves one program at a time";
    }
    fd_ = fd;
    path_ = path;
    made_ = !existed;
    return {};
}

// A journal made to be held and never written is removed, so that the run
// leaves no file it did not need.
void JournalLock::release() {
    if (fd_ < 0) return;
    struct stat st {};
    if (made_ && ::fstat(fd_, &st) == 0 && st.st_size == 0) ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

}  // namespace host
