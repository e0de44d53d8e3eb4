// plotter-sim: a simulated plotter controller served on a pseudo-terminal.
#include <sys/signalfd.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/output_file.h"
#include "files/output_identity.h"
#include "sim/controller.h"
#include "sim/hot_plug.h"
#include "sim/serve.h"
#include "sim/sim_options.h"
#include "sim/svg.h"

namespace {

constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

int fail(const std::string& message, int code = exit_failure) {
    std::fprintf(stderr, "plotter-sim: %s\n", message.c_str());
    return code;
}

// The drawing and the frame record, checked before anything is made or
// written: neither may be the other (a bad command line, exit status 2),
// and both must be writable (exit status 1, as any other failure to write).
std::vector<files::NamedFile> outputs_of(const sim::SimOptions& options) {
    std::vector<files::NamedFile> outputs = {{"--svg", options.svg_path}};
    if (!options.frames_path.empty()) outputs.push_back({"--frames", options.frames_path});
    return outputs;
}

std::string write_refusal(const std::vector<files::NamedFile>& outputs) {
    for (const files::NamedFile& out : outputs)
        if (std::string reason = files::write_refusal(out.path); !reason.empty())
            return "cannot write " + out.path + ": " + reason;
    return {};
}

// What was printed on standard output must have reached it.
int output_written() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    return fail(std::string("cannot write the standard output: ") + std::strerror(errno));
}

// The signals that end a run; taken through a descriptor so that the loop
// can sleep in poll and still end at once.
int open_signal_fd() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    if (sigprocmask(SIG_BLOCK, &set, nullptr) != 0) return -1;
    return signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
}

std::string stats_line(const sim::Stats& s) {
    char text[512];
    std::snprintf(
        text, sizeof text,
        "%llu frames, %llu bad, %llu bytes skipped, %llu motions, %llu answers, "
        "%llu chatter; drawn %llu steps in %llu segments, travel %llu steps in %llu moves; "
        "pen at (%lld, %lld), %s",
        static_cast<unsigned long long>(s.frames), static_cast<unsigned long long>(s.bad_frames),
        static_cast<unsigned long long>(s.skipped_bytes), static_cast<unsigned long long>(s.motion_frames),
        static_cast<unsigned long long>(s.replies_sent), static_cast<unsigned long long>(s.chatter_sent),
        static_cast<unsigned long long>(s.drawn_length), static_cast<unsigned long long>(s.segments_drawn),
        static_cast<unsigned long long>(s.travel_length),
        static_cast<unsigned long long>(s.segments_travelled), static_cast<long long>(s.position.x),
        static_cast<long long>(s.position.y), s.pen_height == 0 ? "on the paper" : "raised");
    return text;
}

struct Run {
    sim::PluggedDevice device;
    // The frame record, as the stream the server writes, over a file that
    // keeps the reason of a write that failed.
    files::OutputFile frames_file;
    std::FILE* frames = nullptr;
    int signal_fd = -1;
};

ssize_t write_frames(void* cookie, const char* bytes, std::size_t size) {
    auto* file = static_cast<files::OutputFile*>(cookie);
    file->sputn(bytes, static_cast<std::streamsize>(size));
    file->pubsync();
    if (file->error() == 0) return static_cast<ssize_t>(size);
    errno = file->error();
    return -1;
}

bool open_frames(Run& run, const std::string& path, std::string& error) {
    if (!run.frames_file.open(path, error)) return false;
    run.frames = fopencookie(&run.frames_file, "w", {nullptr, write_frames, nullptr, nullptr});
    if (run.frames) return true;
    error = std::strerror(errno);
    return false;
}

// The frame record, closed: every line of it must have been written.
bool close_frames(Run& run, const std::string& path, std::string& error) {
    std::fclose(run.frames);
    run.frames = nullptr;
    if (run.frames_file.close()) return true;
    error = "cannot write " + path + ": " + std::strerror(run.frames_file.error());
    return false;
}

void tear_down(Run& run) {
    sim::pull_out(run.device);
    if (run.frames) std::fclose(run.frames);
    if (run.signal_fd >= 0) close(run.signal_fd);
}

int serve_run(Run& run, const sim::SimOptions& options) {
    std::string error;
    if ((run.signal_fd = open_signal_fd()) < 0) return fail("cannot take signals");
    const std::vector<files::NamedFile> outputs = outputs_of(options);
    if (error = files::clashing_files(outputs, {}); !error.empty()) return fail(error, exit_usage);
    if (error = write_refusal(outputs); !error.empty()) return fail(error);
    run.device.link_path = options.link_path;
    if (!sim::plug_in(run.device, error)) return fail(error);
    // Only now, with the start good, is the record made or emptied.
    if (!options.frames_path.empty() && !open_frames(run, options.frames_path, error))
        return fail("cannot write " + options.frames_path + ": " + error);
    sim::Controller controller(sim::controller_settings(options));
    // Written once now so that a path that cannot be written shows before the run.
    if (!sim::write_svg(controller.drawing(), controller.stats(), options.svg_path, &error))
        return fail(error);

    std::printf("%s\n", run.device.port.slave_path.c_str());
    std::fflush(stdout);

    const int served = sim::serve(controller, {&options, &run.device, run.signal_fd, run.frames});
    std::string frames_error;
    const bool saved = sim::write_svg(controller.drawing(), controller.stats(), options.svg_path, &error);
    std::fprintf(stderr, "plotter-sim: %s\n", stats_line(controller.stats()).c_str());
    const bool recorded = !run.frames || close_frames(run, options.frames_path, frames_error);
    if (!saved) fail(error);
    if (!recorded) fail(frames_error);
    return saved && recorded ? served : exit_failure;
}

}  // namespace

int main(int argc, char** argv) {
    sim::monotonic_us();  // times in the frame record count from here
    const sim::ParsedOptions parsed = sim::parse_sim_options(argc, argv);
    if (!parsed.options) {
        std::fprintf(stderr, "plotter-sim: %s\n", parsed.error.c_str());
        return exit_usage;
    }
    const sim::SimOptions& options = *parsed.options;
    if (options.help) {
        std::fputs(sim::sim_usage().c_str(), stdout);
        return output_written();
    }
    if (options.version) {
        std::printf("plotter-sim %s\n", PLOTTER_VERSION);
        return output_written();
    }
    std::signal(SIGPIPE, SIG_IGN);
    Run run;
    const int code = serve_run(run, options);
    tear_down(run);
    return code;
}
