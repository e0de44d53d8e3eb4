// The simulated plotter's drawing (--svg), with the strokes still to come
// that the picture shows: written at the start (so that a path that cannot
// be written shows at once), after every command that changed it, now and
// then while a job runs beside the picture (so that a browser reloading it
// follows the job as the picture does), once the strokes still to come are
// known, and at the end.
#pragma once

#include <cstdint>
#include <string>

#include "line/sim_line.h"
#include "outputs/run_files.h"
#include "process/monotonic_time.h"
#include "session/parts/picture_refresh.h"
#include "session/parts/session_part.h"

namespace host {

class DrawingWrites : public SessionPart {
public:
    // `picture`: the picture of the plot, if any, whose strokes still to
    // come the drawing shows too.
    DrawingWrites(const std::string& path, const SimLine& sim, const PictureRefresh* picture,
                  const LinkStatus& status, Report& report, HostTime& time, ProcessSignals& signals)
        : file_(path, signals), sim_(sim), picture_(picture), status_(status), report_(report), time_(time) {}

    // The first drawing; false, with `error` set, when it cannot be written.
    bool write_first(std::string& error) { return write(Write::whole, error); }
    void command_ended() override { write_and_tell(Write::if_changed); }
    void after_tick() override;
    // The strokes still to come have just arrived.
    void plan_arrived() { write_and_tell(Write::whole); }
    // Unless the last command left it as it is, the drawing is written once
    // more; a stream (a FIFO) takes its one drawing now.
    void write_last() { write_and_tell(Write::last); }

private:
    enum class Write { whole, if_changed, last };
    bool write(Write what, std::string& error);
    void write_and_tell(Write what);

    DrawingFile file_;
    const SimLine& sim_;
    const PictureRefresh* picture_;
    const LinkStatus& status_;
    Report& report_;
    HostTime& time_;
    std::uint64_t next_write_ms_ = 0;
};

}  // namespace host
