// plotter-sim: a simulated plotter controller served on a pseudo-terminal.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <string>
#include <sys/signalfd.h>
#include <unistd.h>

#include "sim/controller.h"
#include "sim/hot_plug.h"
#include "sim/serve.h"
#include "sim/sim_options.h"
#include "sim/svg.h"

namespace {

constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

int fail(const std::string& message) {
    std::fprintf(stderr, "plotter-sim: %s\n", message.c_str());
    return exit_failure;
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
    std::snprintf(text, sizeof text,
                  "%llu frames, %llu bad, %llu bytes skipped, %llu motions, %llu answers, "
                  "%llu chatter; drawn %llu steps in %llu segments, travel %llu steps in %llu moves; "
                  "pen at (%lld, %lld), %s",
                  static_cast<unsigned long long>(s.frames), static_cast<unsigned long long>(s.bad_frames),
                  static_cast<unsigned long long>(s.skipped_bytes),
                  static_cast<unsigned long long>(s.motion_frames),
                  static_cast<unsigned long long>(s.replies_sent),
                  static_cast<unsigned long long>(s.chatter_sent),
                  static_cast<unsigned long long>(s.drawn_length),
                  static_cast<unsigned long long>(s.segments_drawn),
                  static_cast<unsigned long long>(s.travel_length),
                  static_cast<unsigned long long>(s.segments_travelled),
                  static_cast<long long>(s.position.x), static_cast<long long>(s.position.y),
                  s.pen_height == 0 ? "on the paper" : "raised");
    return text;
}

struct Run {
    sim::PluggedDevice device;
    std::FILE* frames = nullptr;
    int signal_fd = -1;
};

void tear_down(Run& run) {
    sim::pull_out(run.device);
    if (run.frames) std::fclose(run.frames);
    if (run.signal_fd >= 0) close(run.signal_fd);
}

int serve_run(Run& run, const sim::SimOptions& options) {
    std::string error;
    if ((run.signal_fd = open_signal_fd()) < 0) return fail("cannot take signals");
    if (!options.frames_path.empty() && !(run.frames = std::fopen(options.frames_path.c_str(), "w")))
        return fail("cannot write " + options.frames_path + ": " + std::strerror(errno));
    run.device.link_path = options.link_path;
    if (!sim::plug_in(run.device, error)) return fail(error);
    sim::Controller controller(sim::controller_settings(options));
    // Written once now so that a path that cannot be written shows before the run.
    if (!sim::write_svg(controller.drawing(), controller.stats(), options.svg_path, &error))
        return fail(error);

    std::printf("%s\n", run.device.port.slave_path.c_str());
    std::fflush(stdout);

    const int served = sim::serve(controller, {&options, &run.device, run.signal_fd, run.frames});
    const bool saved = sim::write_svg(controller.drawing(), controller.stats(), options.svg_path, &error);
    std::fprintf(stderr, "plotter-sim: %s\n", stats_line(controller.stats()).c_str());
    if (!saved) return fail(error);
    if (run.frames && std::fflush(run.frames) != 0) return fail("cannot write " + options.frames_path);
    return served;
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
        return 0;
    }
    if (options.version) {
        std::printf("plotter-sim %s\n", PLOTTER_VERSION);
        return 0;
    }
    std::signal(SIGPIPE, SIG_IGN);
    Run run;
    const int code = serve_run(run, options);
    tear_down(run);
    return code;
}
