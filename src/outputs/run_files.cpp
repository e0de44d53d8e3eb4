/*
 * Opens, checks and finishes the files a run leaves behind: the trace, the screen dump and the
 * drawing. Failures travel as text, where an empty string means none, except in the drawing's
 * methods, which return false and fill in an error. The trace and the screen file are opened up
 * front and written later, while the drawing is rewritten as frames arrive or, on a stream, sent
 * once at the end.
 */
#include "outputs/run_files.h"

#include <cstring>

#include "files/output_identity.h"
#include "files/stream_file.h"
#include "outputs/screen_dump.h"
#include "process/signals.h"
#include "process/timing.h"
#include "sim/svg.h"

namespace host {

namespace {

std::string cannot_write(const std::string& what, const std::string& path, const std::string& reason) {
    return "cannot write " + what + path + ": " + reason;
}

// An output whose reader has stopped taking it waits no longer once a stop
// signal has come: the run ends however its readers are.
files::Patience run_patience(ProcessSignals& signals) {
    // The lambda keeps a reference, so the signals object must outlive each file that was given
    // this patience.
    return {[&signals] { return signals.pending_stop() != 0; }, stream_stop_grace_ms};
}

}  // namespace

// Only a run that went through can have its code replaced, and a failed output outranks an unread
// board: exit_success with both flags set gives exit_output_failed, while any other failure code
// passes unchanged.
int run_exit_status(int code, bool output_failed, bool board_unread) {
    const bool ran = code == exit_success || code == exit_keys_ran_out;
    if (ran && output_failed) return exit_output_failed;
    return ran && board_unread ? exit_board_unread : code;
}

std::string RunFiles::check(const Options& o) {
    const struct {
        const std::string& path;
        const char* what;
        bool used;
    } outputs[] = {
        {o.trace, "trace file ", !o.trace.empty()},
        {o.screen, "screen file ", !o.screen.empty()},
        {o.svg, "", o.simulate},
    };
    for (const auto& out : outputs) {
        if (!out.used) continue;
        if (std::string reason = files::write_refusal(out.path); !reason.empty())
            return cannot_write(out.what, out.path, reason);
    }
    return {};
}

std::string RunFiles::open(const Options& o) {
    std::string reason;
    if (!o.trace.empty()) {
        if (!trace_file_.open(o.trace, reason)) return cannot_write("trace file ", o.trace, reason);
        trace_file_.set_patience(run_patience(signals_));
        trace_path_ = o.trace;
        // Made only after the file has opened, so a null trace_ tells flush_trace() and
        // finish_trace() that there is nothing to do.
        trace_ = std::make_unique<TraceFile>(trace_out_);
    }
    if (!o.screen.empty()) {
        if (!screen_file_.open(o.screen, reason)) return cannot_write("screen file ", o.screen, reason);
        screen_file_.set_patience(run_patience(signals_));
        screen_path_ = o.screen;
    }
    return {};
}

std::string RunFiles::trace_fault() {
    // A fault is told once: later calls return empty even though the error remains, so the caller
    // must act on the first answer.
    if (trace_fault_told_ || trace_file_.error() == 0) return {};
    trace_fault_told_ = true;
    return cannot_write("trace file ", trace_path_, trace_file_.reason());
}

std::string RunFiles::flush_trace() {
    if (!trace_) return {};
    trace_->flush();
    return trace_fault();
}

std::string RunFiles::finish_trace() {
    if (!trace_) return {};
    trace_->finish();
    // Closed before the fault is looked for, so that the last writes are covered too.
    trace_file_.close();
    return trace_fault();
}

std::string RunFiles::write_screen(const pc::TextScreen& screen) {
    if (!screen_file_.is_open()) return {};
    std::ostream out(&screen_file_);
    out << screen_dump(screen);
    // The insertion above is not checked; the result of close() decides whether the dump counts as
    // written.
    if (screen_file_.close()) return {};
    return cannot_write("screen file ", screen_path_, screen_file_.reason());
}

namespace {
// Every frame the controller takes may change the drawing or its legend.
std::uint64_t frames_seen(const sim::Controller& c) { return c.stats().frames + c.stats().bad_frames; }
}  // namespace

// stream_ is worked out from path_ because the parameter has been moved from, which needs path_ to
// be declared ahead of stream_ in the class.
DrawingFile::DrawingFile(std::string path, ProcessSignals& signals)
    : path_(std::move(path)), signals_(signals), stream_(files::is_stream(path_)) {}

bool DrawingFile::write(const sim::Controller& c, std::string& error, const sim::StrokeStream& planned) {
    // A stream cannot be rewritten in place, so updates during the run succeed without output and
    // finish() sends the whole drawing.
    if (stream_) return true;
    frames_written_ = frames_seen(c);
    return sim::write_svg(c.drawing(), c.stats(), path_, &error, planned, drawing_source);
}

bool DrawingFile::write_if_changed(const sim::Controller& c, std::string& error,
                                   const sim::StrokeStream& planned) {
    // Only the frame count is compared: a change in `planned` alone causes no write here.
    if (frames_seen(c) == frames_written_) return true;
    return write(c, error, planned);
}

bool DrawingFile::finish(const sim::Controller& c, std::string& error, const sim::StrokeStream& planned) {
    if (!stream_) return write_if_changed(c, error, planned);
    return files::write_stream(path_, sim::render_svg(c.drawing(), c.stats(), planned, drawing_source), error,
                               run_patience(signals_));
}

}  // namespace host
