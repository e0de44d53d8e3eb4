// Watches the writes of the trace and of the program's own files (its
// logs), so that one that failed is told when it happens, once, and the
// exit status says so.
#pragma once

#include <cstddef>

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
    // The trace is written out after every command.
    void command_ended() override { look(true); }

    // Looks for writes that failed; `flush`: writes out what the trace holds first.
    void look(bool flush);

private:
    RunFiles& files_;
    const pc::Machine& machine_;
    Report& report_;
    std::size_t write_faults_seen_ = 0;  // of the machine's
};

}  // namespace host
