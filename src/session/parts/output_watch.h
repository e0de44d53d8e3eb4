// Watches the writes of the trace and of the program's own files (its
// logs), so that one that failed is told when it happens, once, and the
// exit status says so; and the opens of the program's files, since the
// board job says only "file open error": the file and why are told beside
// it, once a command, and a board file not opened is kept for the exit
// status.
#pragma once

#include <cstddef>
#include <string>

#include "outputs/run_files.h"
#include "pc/machine.h"
#include "session/parts/session_part.h"

namespace host {

class OutputWatch : public SessionPart {
public:
    OutputWatch(RunFiles& files, const pc::Machine& machine, Report& report)
        : files_(files), machine_(machine), report_(report) {}

    // Cheap: it runs on every tick of a job.
    void tick() override { look(false); }
    // The trace is written out after every command; the next command's
    // opens are told afresh.
    void command_ended() override {
        look(true);
        open_fault_told_.clear();
    }

    // Looks for writes and opens that failed; `flush`: writes out what the
    // trace holds first.
    void look(bool flush);
    // Looks for opens that failed (a log not created counts as a write).
    void look_at_opens();
    // Whether a board job could not open its board file.
    bool board_unread() const { return board_unread_; }

private:
    RunFiles& files_;
    const pc::Machine& machine_;
    Report& report_;
    std::size_t write_faults_seen_ = 0;  // of the machine's
    std::size_t open_faults_seen_ = 0;   // of the machine's
    std::string open_fault_told_;        // this command's last
    bool board_unread_ = false;
};

}  // namespace host
