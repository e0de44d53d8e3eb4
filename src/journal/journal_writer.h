// Writing the job journal as the job goes: the head when the job starts,
// then a record with a plain write at each step of each frame, so that a
// killed process loses nothing. The records that matter after a power cut
// (that a frame may go) are made durable at once (durable()); the rest are
// synced with them, or at most about a second later. A write that fails is
// told once and the journal is given up (and removed, so that no journal
// behind the job is ever offered for a resume); the job goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "journal/journal_format.h"

namespace host {

// The calls the writer makes on its open file: the system's, or a test's
// that fails them or cuts them short.
struct JournalFileCalls {
    std::function<long(int fd, const char* bytes, std::size_t n)> write;
    std::function<int(int fd)> fdatasync;
    static JournalFileCalls system();
};

class JournalWriter {
public:
    using Tell = std::function<void(const std::string&)>;
    // `make_folder`: the folder the journal goes in is made if need be (the
    // state folder); `now_us` is a monotonic clock.
    JournalWriter(std::string path, bool make_folder, Tell tell, std::function<std::uint64_t()> now_us,
                  JournalFileCalls calls = JournalFileCalls::system());
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    const std::string& path() const { return path_; }
    bool writing() const { return fd_ >= 0; }
    // A write has failed (it was told); nothing more is written.
    bool failed() const { return failed_; }
    // Data syncs made so far.
    std::uint64_t syncs() const { return syncs_; }

    // A job starts: the journal is made anew with `head`, synced at once.
    void begin(const JournalHead& head);
    // A resumed job goes on in the journal it was read from: what follows
    // its last whole record is cut off and the records go on after it (the
    // first saying this boot, when the journal's last writer ran in another).
    void go_on(std::uint64_t whole_bytes, std::uint64_t records, bool same_boot);
    void mark(JournalMark mark, std::uint32_t value = 0);
    // Every record written so far is synced to the disk now.
    void durable();
    // The job is over: the finished mark, synced, and the file closed.
    void finish();
    // A sync that is due is made: called on idle turns, so that the last
    // records of a job that stands still reach the disk within a second too.
    void sync_if_due();
    // The run ends with the job unfinished: synced and closed as it stands.
    void close();

private:
    bool open_file(bool create);
    bool write_all(const std::string& bytes);
    void sync(std::uint64_t now);
    void fail(const std::string& what, int error);

    std::string path_;
    bool make_folder_;
    Tell tell_;
    std::function<std::uint64_t()> now_us_;
    int fd_ = -1;
    bool failed_ = false;
    std::uint64_t records_ = 0;
    bool unsynced_ = false;
    std::uint64_t synced_us_ = 0;
    std::uint64_t syncs_ = 0;
    std::string boot_;
    JournalFileCalls calls_;
};

}  // namespace host
