#include "session/parts/output_watch.h"

#include <cstring>
#include <string>
#include <vector>

namespace host {

void OutputWatch::look(bool flush) {
    if (std::string error = flush ? files_.flush_trace() : files_.trace_fault(); !error.empty())
        report_.output_failed(error);
    const std::vector<pc::WriteFault>& faults = machine_.write_faults;
    for (; write_faults_seen_ < faults.size(); ++write_faults_seen_) {
        const pc::WriteFault& fault = faults[write_faults_seen_];
        report_.output_failed("cannot write log file " + fault.host_path + ": " + std::strerror(fault.error));
    }
    look_at_opens();
}

// Each pass of the board job opens the board file and says "file open
// error" if it cannot: the same fault twice in a command is told once.
void OutputWatch::look_at_opens() {
    const std::vector<pc::OpenFault>& faults = machine_.open_faults;
    for (; open_faults_seen_ < faults.size(); ++open_faults_seen_) {
        const pc::OpenFault& fault = faults[open_faults_seen_];
        const std::string file = fault.host_path.empty() || fault.host_path == fault.dos_path
                                     ? fault.dos_path
                                     : fault.dos_path + " (" + fault.host_path + ")";
        const std::string text =
            (fault.writing ? "cannot create log file " : "cannot open ") + file + ": " + fault.reason;
        if (fault.writing) {
            report_.output_failed(text);
            continue;
        }
        board_unread_ = true;
        if (text != open_fault_told_) report_.tell(text);
        open_fault_told_ = text;
    }
}

}  // namespace host
