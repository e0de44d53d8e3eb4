// The files a run writes beside the program's own: the trace of the link
// (--trace), the screen at the end (--screen) and, with the simulated
// plotter, its drawing (--svg), written again whenever it may have changed.
// None is touched until the run has started: a start that fails leaves
// every file as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "outputs/trace_file.h"
#include "pc/text_screen.h"
#include "process/signals.h"
#include "settings/options.h"
#include "sim/controller.h"
#include "sim/stroke_stream.h"

namespace host {

class RunFiles {
public:
    // `signals`: a stop signal ends the wait for a slow reader of a stream.
    explicit RunFiles(ProcessSignals& signals) : signals_(signals) {}

    // Whether the files the options name (the drawing too, with
    // --simulate) could be written, without touching them: a one-line
    // reason when one could not, else empty.
    static std::string check(const Options& options);
    // Creates (or empties) the trace and screen files; a one-line reason
    // when one cannot be written, else empty.
    std::string open(const Options& options);

    // The trace, or nullptr without --trace.
    TraceFile* trace() const { return trace_.get(); }
    // A one-line reason, once, when a write of the trace has failed.
    std::string trace_fault();
    // Flushes the trace; then as trace_fault().
    std::string flush_trace();
    // Writes what the trace still holds and closes it; a reason as above.
    std::string finish_trace();
    // Writes the screen file, if there is one; a one-line reason when it
    // could not be written whole.
    std::string write_screen(const pc::TextScreen& screen);

private:
    ProcessSignals& signals_;
    std::string trace_path_;
    files::OutputFile trace_file_;
    std::ostream trace_out_{&trace_file_};
    std::unique_ptr<TraceFile> trace_;
    bool trace_fault_told_ = false;
    std::string screen_path_;
    files::OutputFile screen_file_;
};

// The exit status of a run that ended with `code`, its outputs considered:
// a run that went its way (to the exit, or until its keys ran out) but left
// an output unwritten (`output_failed`) ends with exit_output_failed, one
// whose board file could not be read with exit_board_unread.
int run_exit_status(int code, bool output_failed, bool board_unread);

// Who drew it, in the drawing's caption.
inline constexpr const char* drawing_source = "plotter --simulate";

// The --svg file of the simulated plotter's drawing. A file (or a device)
// is rewritten whenever the drawing may have changed; a FIFO or a socket
// (files::is_stream) takes one drawing, the last, at finish(): its reader
// reads one document, and a FIFO opened again for each rewrite would hold
// the run until another reader came.
class DrawingFile {
public:
    DrawingFile(std::string path, ProcessSignals& signals);

    // False, with `error` set, when the file cannot be written.
    // `planned`: the strokes still to come, drawn faint under the rest.
    bool write(const sim::Controller& controller, std::string& error,
               const sim::StrokeStream& planned = sim::StrokeStream());
    // Writes it only if the controller has taken a frame since the last write.
    bool write_if_changed(const sim::Controller& controller, std::string& error,
                          const sim::StrokeStream& planned = sim::StrokeStream());
    // The run is over: the last drawing, to a file if it may have changed,
    // to a stream in any case (it is the one it takes). A stream whose
    // reader stops taking it is given up once a stop signal has come.
    bool finish(const sim::Controller& controller, std::string& error,
                const sim::StrokeStream& planned = sim::StrokeStream());

private:
    std::string path_;
    ProcessSignals& signals_;
    bool stream_;
    std::uint64_t frames_written_ = 0;  // frames the drawing last written had seen
};

}  // namespace host
