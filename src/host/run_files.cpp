/*
 * Opens the output files a run asks for and writes them as it goes on. open() comes first: an
 * option left empty leaves its stream closed, and write_screen() and finish_trace() then do
 * nothing. The drawing goes its own way, and the controller's frame count decides whether
 * write_if_changed() has work to do.
 */
#include "host/run_files.h"

#include <cerrno>
#include <cstring>

#include "host/screen_dump.h"
#include "sim/svg.h"

namespace host {

std::string RunFiles::open(const Options& o) {
    if (!o.trace.empty()) {
        trace_out_.open(o.trace, std::ios::out | std::ios::trunc);
        if (!trace_out_) return "cannot write trace file " + o.trace + ": " + std::strerror(errno);
        // trace_out_ is declared before trace_, so the stream is destroyed after the TraceFile
        // that was given it.
        trace_ = std::make_unique<TraceFile>(trace_out_);
    }
    if (!o.screen.empty()) {
        screen_out_.open(o.screen, std::ios::out | std::ios::trunc | std::ios::binary);
        if (!screen_out_) return "cannot write screen file " + o.screen + ": " + std::strerror(errno);
    }
    return {};
}

void RunFiles::write_screen(const pc::TextScreen& screen) {
    if (screen_out_.is_open()) screen_out_ << screen_dump(screen) << std::flush;
}

void RunFiles::finish_trace() {
    if (trace_) trace_->finish();
}

namespace {
// Every frame the controller takes may change the drawing or its legend.
std::uint64_t frames_seen(const sim::Controller& c) { return c.stats().frames + c.stats().bad_frames; }
}  // namespace

bool DrawingFile::write(const sim::Controller& c, std::string& error, const std::vector<sim::Segment>& planned) {
    frames_written_ = frames_seen(c);
    return sim::write_svg(c.drawing(), c.stats(), path_, &error, planned);
}

bool DrawingFile::write_if_changed(const sim::Controller& c, std::string& error,
                                   const std::vector<sim::Segment>& planned) {
    // The count starts at 0, so before the first frame this returns true without creating a file;
    // only write() does that.
    if (frames_seen(c) == frames_written_) return true;
    return write(c, error, planned);
}

}  // namespace host
