#include "session_rig.h"

#include <memory>
#include <stdexcept>

#include "line/held_clock.h"
#include "lines_of.h"
#include "plotter/link.h"
#include "session/session.h"

namespace test {

namespace {

// The program's clock is the wall's, held when the run is held.
class WallClock : public pc::Clock {
public:
    explicit WallClock(pc::VirtualClock& wall) : wall_(wall) {}
    std::uint64_t now_us() override { return wall_.now_us(); }
    bool wait_until(std::uint64_t deadline_us, int fd, short events) override {
        return wall_.wait_until(deadline_us, fd, events);
    }

private:
    pc::VirtualClock& wall_;
};

}  // namespace

SessionRig::SessionRig() : left_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder.path());
    options.serial = "/dev/plotter";
    options.board = std::string(EXAMPLES_DIR) + "/demo.pdf";
    options.trace = folder.file("trace.txt");
    options.no_view = true;
    // A journal of the rig's own: a run that a test ends in the middle of a
    // job leaves it unfinished, and the next rig's run must not be offered it.
    options.journal = folder.file("job.journal");
}

SessionRig::~SessionRig() { std::filesystem::current_path(left_); }

void SessionRig::keys(const std::string& list) {
    std::string error;
    options.keys.clear();
    options.timed_keys.clear();
    if (!host::parse_key_list(list, options.keys, &options.timed_keys, error))
        throw std::invalid_argument(error);
}

int SessionRig::run() {
    host::LineOpener open = [this](const host::Options&, const sim::Settings&, host::ProcessSignals& s,
                                   loop::EventLoop&, host::RunLine& line) {
        line.clock = std::make_unique<host::HeldClock>(std::make_unique<WallClock>(wall),
                                                       [&s] { return s.continues(); });
        auto device = std::make_unique<FakeDevice>(*line.clock, wall, plotter);
        if (set_up_device) set_up_device(*device);
        this->device = device.get();
        line.device = device.get();
        line.line = std::move(device);
        return std::string();
    };
    // The program's position is its own module's, and lasts from one run in
    // this process to the next: each starts where a fresh program does.
    plotter::pos_x = plotter::pos_y = 0;
    host::Session session(options, {terminal, signals, time, loop, errors, nullptr, open});
    const int status = session.run();
    device = nullptr;
    return status;
}

PlotterRecord uninterrupted(const std::string& keys) {
    SessionRig rig;
    rig.keys(keys);
    if (rig.run() != 0) throw std::runtime_error("the run of " + keys + " did not end well");
    return rig.plotter;
}

std::vector<std::string> SessionRig::host_notes() const {
    std::vector<std::string> notes;
    for (const std::string& line : lines_of(trace()))
        if (const std::size_t at = line.find(" ! "); at != std::string::npos)
            notes.push_back(line.substr(at + 3));
    return notes;
}

}  // namespace test
