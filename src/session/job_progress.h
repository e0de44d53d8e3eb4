// The plot job as the status row shows it while it runs: its frames so far,
// out of the dry run's total once that is known, with the time left that
// follows from it.
#pragma once

#include <cstdint>
#include <optional>

#include "session/link_status.h"

namespace host {

class DryRun;

// Nothing while no job runs. Looks at the dry run (if any) without waiting for it.
std::optional<JobProgress> job_progress(const LinkCounts& counts, std::uint32_t now_tick, DryRun* dry_run);

}  // namespace host
