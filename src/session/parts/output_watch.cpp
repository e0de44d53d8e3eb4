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
}

}  // namespace host
