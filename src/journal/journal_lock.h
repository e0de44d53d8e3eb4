// One journal, one program: the journal is held, with an advisory lock on
// the file itself, from the run's start to its end, so that a second
// program given the same journal neither writes over the first's job nor
// resumes it while the first still plots it. A journal that does not exist
// yet is made empty to be held (an empty journal is no journal), and
// removed again at the end if it stayed empty.
#pragma once

#include <string>

namespace host {

class JournalLock {
public:
    JournalLock() = default;
    JournalLock(const JournalLock&) = delete;
    JournalLock& operator=(const JournalLock&) = delete;
    ~JournalLock() { release(); }

    // Holds the journal at `path`, making its folder first when
    // `make_folder` (the state folder, for the user alone). "" when held;
    // else why not: another program holds it (naming its PID), or the
    // journal cannot be opened to write (a resume could not finish it).
    std::string take(const std::string& path, bool make_folder);
    bool held() const { return fd_ >= 0; }
    // The last take() failed because another program holds the journal.
    bool busy() const { return busy_; }
    void release();

private:
    int fd_ = -1;
    std::string path_;
    bool made_ = false;  // the file was made to be held
    bool busy_ = false;
};

// The PID of the process that holds a lock on the file `fd` is open on, as
// /proc/locks tells it; 0 when it cannot be told.
long lock_holder(int fd);

}  // namespace host
