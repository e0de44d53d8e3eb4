// The files a run writes beside the program's own: the trace of the link
// (--trace), the screen at the end (--screen) and, with the simulated
// plotter, its drawing (--svg), written again whenever it may have changed.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/options.h"
#include "host/trace_file.h"
#include "pc/text_screen.h"
#include "sim/controller.h"

namespace host {

class RunFiles {
public:
    // Creates the trace and screen files the options name; a one-line reason
    // when one cannot be written, else empty.
    std::string open(const Options& options);

    // The trace, or nullptr without --trace.
    TraceFile* trace() const { return trace_.get(); }
    // Writes the screen file, if there is one.
    void write_screen(const pc::TextScreen& screen);
    // Writes what the trace still holds and flushes it.
    void finish_trace();

private:
    std::ofstream trace_out_;
    std::unique_ptr<TraceFile> trace_;
    std::ofstream screen_out_;
};

// The --svg file of the simulated plotter's drawing.
class DrawingFile {
public:
    explicit DrawingFile(std::string path) : path_(std::move(path)) {}

    // False, with `error` set, when the file cannot be written.
    // `planned`: the strokes still to come, drawn faint under the rest.
    bool write(const sim::Controller& controller, std::string& error, const std::vector<sim::Segment>& planned = {});
    // Writes it only if the controller has taken a frame since the last write.
    bool write_if_changed(const sim::Controller& controller, std::string& error,
                          const std::vector<sim::Segment>& planned = {});

private:
    std::string path_;
    std::uint64_t frames_written_ = 0;  // frames the drawing last written had seen
};

}  // namespace host
