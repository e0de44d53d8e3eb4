// Writing the job journal as the job goes: the head when the job starts,
// then a record with a plain write as each frame leaves whole and as each
// is answered, so that a killed process loses nothing; the data is synced
// to the disk at most about once a second, so that a power cut loses at
// most that second. A write that fails is told once and the journal is
// given up (and removed, so that no journal behind the job is ever offered
// for a resume); the job goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "journal/journal_format.h"

namespace host {

class JournalWriter {
public:
    using Tell = std::function<void(const std::string&)>;
    // `make_folder`: the folder the journal goes in is made if need be (the
    // state folder); `now_us` is a monotonic clock.
    JournalWriter(std::string path, bool make_folder, Tell tell, std::function<std::uint64_t()> now_us);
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
};

}  // namespace host
