#include "journal/journal_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "journal/boot_identity.h"
#include "journal/crc32.h"
#include "process/timing.h"

namespace host {

namespace {

// The journal says which boards the user plots: for the user alone.
constexpr mode_t journal_mode = 0600;

// The folder's entry for a new journal reaches the disk too.
void sync_folder(const std::string& path) {
    // Syncing a file does not by itself put its name in the folder on disk. Failing here is let
    // pass, as the journal can still be written.
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

JournalFileCalls JournalFileCalls::system() {
    return {[](int fd, const char* bytes, std::size_t n) { return static_cast<long>(::write(fd, bytes, n)); },
            [](int fd) { return ::fdatasync(fd); }};
}

JournalWriter::JournalWriter(std::string path, bool make_folder, Tell tell,
                             std::function<std::uint64_t()> now_us, JournalFileCalls calls)
    : path_(std::move(path)),
      make_folder_(make_folder),
      tell_(std::move(tell)),
      now_us_(std::move(now_us)),
      boot_(boot_identity()),
      calls_(std::move(calls)) {}

JournalWriter::~JournalWriter() { close(); }

bool JournalWriter::open_file(bool create) {
    close();
    // Tested after close(), whose own last sync may be what fails.
    if (failed_) return false;
    if (create && make_folder_) {
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
        // Only a folder made here has its permissions narrowed; one that already stands keeps its
        // own.
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
            std::filesystem::create_directories(folder, ec);
            if (ec) {
                fail("cannot make the folder " + folder.string() + " for", ec.value());
                return false;
            }
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
        }
    }
    // Whatever stands at the path, nothing but a plain file is written.
    struct stat st {};
    // Looked at before the open, since opening a device can already act on it. The fstat below
    // checks what was really opened, in case the path changed in between.
    if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        fail("not a plain file:", 0);
        return false;
    }
    // Without O_CREAT a resumed journal that has gone is an error, not a new file with no head.
    const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (create ? O_CREAT : 0);
    fd_ = ::open(path_.c_str(), flags, journal_mode);
    if (fd_ < 0) {
        fail("cannot open", errno);
        return false;
    }
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        // Reset before fail(), which would otherwise take the descriptor for a checked journal and
        // unlink the path.
        fd_ = -1;
        fail("not a plain file:", 0);
        return false;
    }
    return true;
}

void JournalWriter::begin(const JournalHead& head) {
    if (!open_file(true)) return;
    if (::ftruncate(fd_, 0) != 0) return fail("cannot empty", errno);
    records_ = 0;
    JournalHead stamped = head;
    stamped.boot = boot_;
    if (!write_all(encode_journal_start(stamped))) return;
    sync(now_us_());
    sync_folder(path_);
}

void JournalWriter::go_on(std::uint64_t whole_bytes, std::uint64_t records, bool same_boot) {
    if (!open_file(false)) return;
    if (::ftruncate(fd_, static_cast<off_t>(whole_bytes)) != 0)
        return fail("cannot cut the torn end of", errno);
    if (::lseek(fd_, 0, SEEK_END) < 0) return fail("cannot write", errno);
    records_ = records;
    if (!same_boot) mark(JournalMark::boot, crc32(boot_));
    if (fd_ >= 0) sync(now_us_());
}

void JournalWriter::mark(JournalMark mark, std::uint32_t value) {
    if (fd_ < 0) return;
    if (!write_all(encode_record(records_, mark, value))) return;
    ++records_;
    unsynced_ = true;
    sync_if_due();
}

void JournalWriter::durable() {
    if (fd_ >= 0 && unsynced_) sync(now_us_());
}

void JournalWriter::finish() {
    // The mark may sync at once or leave the record waiting; close() syncs whatever still waits.
    mark(JournalMark::finished);
    close();
}

void JournalWriter::sync_if_due() {
    if (fd_ < 0 || !unsynced_) return;
    const std::uint64_t now = now_us_();
    // After a sync at 5,000,000 a record at 5,400,000 waits, and one at 6,000,000 is synced
    // together with it.
    if (now - synced_us_ >= journal_sync_interval_us) sync(now);
}

void JournalWriter::close() {
    if (fd_ < 0) return;
    if (unsynced_) sync(now_us_());
    // Tested again because a failed sync has already closed the descriptor through fail().
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

// As base::write_all, through the writer's own calls, which tests cut.
bool JournalWriter::write_all(const std::string& bytes) {
    const char* at = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const long n = calls_.write(fd_, at, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail("cannot write", n < 0 ? errno : ENOSPC);
            return false;
        }
        at += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

void JournalWriter::sync(std::uint64_t now) {
    if (calls_.fdatasync(fd_) != 0) return fail("cannot sync", errno);
    unsynced_ = false;
    synced_us_ = now;
    ++syncs_;
}

// A journal with a gap would resume the job at a frame the plotter has
// long passed: it is removed, and nothing more is written.
void JournalWriter::fail(const std::string& what, int error) {
    const bool had_file = fd_ >= 0;  // a plain file, opened and checked
    // A journal that cannot be removed is emptied (an empty journal is no
    // journal); one that can be neither is refused at the next start, which
    // cannot open it to write.
    if (had_file && !failed_ && ::unlink(path_.c_str()) != 0 && ::ftruncate(fd_, 0) != 0) {
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (failed_) return;
    failed_ = true;
    std::string text = "job journal: " + what + " " + path_;
    if (error != 0) text += ": " + std::string(std::strerror(error));
    tell_(text + "; the job goes on, but cannot be resumed after the program ends");
}

}  // namespace host
