#include "sim/serve.h"

#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <limits>

#include "base/monotonic.h"
#include "sim/frame_log.h"
#include "sim/garble.h"
#include "sim/svg.h"
#include "sim/vanish_schedule.h"
#include "sim/wire_pace.h"

namespace sim {

namespace {

constexpr std::uint64_t never = std::numeric_limits<std::uint64_t>::max();
// How often a changing plot is written again for a viewer watching the file.
constexpr std::uint64_t svg_interval_us = 1'000'000;
// After a hang-up on the master, leave it alone this long instead of spinning.
constexpr std::uint64_t hangup_pause_us = 100'000;
// Before vanishing after its answer, the device waits until the program has
// read it: the kernel throws away what the program has not read when the
// line hangs up. Bytes on their way through the pseudo-terminal reach its
// queues a moment after they were written, so an answer counts as read
// only this long after it was written, and the bytes the program sent
// before it was held are counted this long after: both queues are settled
// by then. The device gives up waiting for the read after read_patience_us.
constexpr std::uint64_t settle_us = 20'000;
constexpr std::uint64_t read_patience_us = 1'000'000;
// How often the device looks whether its answer has been read.
constexpr std::uint64_t read_check_us = 5'000;

struct Outgoing {
    std::uint64_t at_us;
    std::uint8_t byte;
};

struct Server {
    Server(Controller& c, const ServeContext& ctx)
        : controller(c), context(ctx), device(*ctx.device), vanish(vanish_plan(*ctx.options)) {}

    int master() const { return device.port.master; }

    Controller& controller;
    const ServeContext& context;
    PluggedDevice& device;
    // Vanishing: when, and where the device stands on its way out and back.
    VanishSchedule vanish;
    bool program_held = false;             // the program's end may not send
    std::uint64_t held_at_us = 0;          // since then
    std::uint64_t last_sent_us = 0;        // when the last byte went to the program
    std::uint64_t quiet_since_us = never;  // cut, and owing nothing, since then
    std::uint64_t back_at_us = never;      // while the device is away
    WirePace pace;
    Garbler garbler;
    std::deque<Outgoing> outgoing;
    bool output_blocked = false;        // the pty is full; wait for POLLOUT
    std::uint64_t paused_until_us = 0;  // after a hang-up
    std::uint64_t svg_key = 0;          // frames counted when the SVG was written
    std::uint64_t next_svg_us = 0;
    bool svg_failing = false;  // reported once until it works again
};

std::uint64_t plot_key(const Controller& c) { return c.stats().frames + c.stats().bad_frames; }

void report(const std::string& message) { std::fprintf(stderr, "plotter-sim: %s\n", message.c_str()); }

void queue_due_replies(Server& s, std::uint64_t now) {
    while (s.controller.reply_ready(now)) {
        const std::uint64_t due = s.controller.next_reply_us();
        const std::uint8_t byte = s.controller.take_reply();
        s.outgoing.push_back({paced_tx_us(s.pace, due), byte});
    }
}

bool send_due_bytes(Server& s, std::uint64_t now) {
    while (!s.output_blocked && now >= s.paused_until_us && !s.outgoing.empty() &&
           s.outgoing.front().at_us <= now) {
        const ssize_t n = write(s.master(), &s.outgoing.front().byte, 1);
        if (n == 1) {
            s.outgoing.pop_front();
            s.last_sent_us = now;
        } else if (errno == EAGAIN) {
            s.output_blocked = true;
        } else if (errno == EIO) {
            s.paused_until_us = now + hangup_pause_us;
        } else if (errno != EINTR) {
            report(std::string("cannot write to the pseudo-terminal: ") + std::strerror(errno));
            return false;
        }
    }
    return true;
}

bool read_input(Server& s) {
    std::uint8_t buffer[4096];
    const ssize_t n = read(s.master(), buffer, sizeof buffer);
    const std::uint64_t now = monotonic_us();
    if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) return true;
        if (errno == EIO) {
            s.paused_until_us = now + hangup_pause_us;
            return true;
        }
        report(std::string("cannot read from the pseudo-terminal: ") + std::strerror(errno));
        return false;
    }
    for (ssize_t i = 0; i < n; ++i) {
        if (s.vanish.take_byte() == ByteFate::dropped) continue;
        const std::uint64_t at = paced_rx_us(s.pace, now);
        const std::uint8_t byte = garble(s.garbler, s.controller.decoder(), buffer[i]);
        const std::optional<ReceivedFrame> frame = s.controller.receive(byte, at);
        if (frame && s.context.frames) std::fputs(frame_log_line(*frame, at).c_str(), s.context.frames);
        s.vanish.frames_counted(s.controller.stats().frames);
    }
    if (s.vanish.cut() && !s.program_held) {
        hold_program_output(s.device);
        s.program_held = true;
        s.held_at_us = now;
    }
    if (s.context.frames) std::fflush(s.context.frames);
    return true;
}

void record(Server& s, const std::string& line) {
    if (!s.context.frames) return;
    std::fputs(line.c_str(), s.context.frames);
    std::fflush(s.context.frames);
}

// Cut, the device leaves once it owes no answer and the program has read the
// last one (or has had long enough to).
bool ready_to_vanish(Server& s, std::uint64_t now) {
    if (!s.vanish.cut() || s.back_at_us != never) return false;
    if (s.controller.next_reply_us() != never || !s.outgoing.empty()) {
        s.quiet_since_us = never;
        return false;
    }
    if (s.quiet_since_us == never) s.quiet_since_us = now;
    const bool settled = now >= std::max(s.last_sent_us, s.held_at_us) + settle_us;
    const bool read = settled && unread_by_program(s.device) == 0;
    return read || (settled && now >= s.quiet_since_us + read_patience_us);
}

void vanish_now(Server& s, std::uint64_t now) {
    const std::uint64_t dropped =
        s.vanish.dropped() + static_cast<std::uint64_t>(unread_from_program(s.device));
    pull_out(s.device);
    record(s, vanished_log_line(now, dropped));
    report("vanished for " + std::to_string(s.vanish.plan().absent_ms) + " ms");
    s.vanish.vanished();
    s.outgoing.clear();
    s.output_blocked = false;
    s.paused_until_us = 0;
    s.program_held = false;
    s.quiet_since_us = never;
    s.back_at_us = now + s.vanish.plan().absent_ms * 1000;
}

bool come_back(Server& s, std::uint64_t now) {
    std::string error;
    if (!plug_in(s.device, error)) {
        report("cannot come back: " + error);
        return false;
    }
    s.back_at_us = never;
    record(s, back_log_line(now, s.device.port.slave_path));
    report("back on " + s.device.port.slave_path);
    std::printf("%s\n", s.device.port.slave_path.c_str());
    std::fflush(stdout);
    return true;
}

void refresh_svg(Server& s, std::uint64_t now) {
    if (plot_key(s.controller) == s.svg_key || now < s.next_svg_us) return;
    std::string error;
    if (write_svg(s.controller.drawing(), s.controller.stats(), s.context.options->svg_path, &error)) {
        s.svg_failing = false;
    } else if (!s.svg_failing) {
        report(error);
        s.svg_failing = true;
    }
    s.svg_key = plot_key(s.controller);
    s.next_svg_us = now + svg_interval_us;
}

// The next thing due on the line, or the device's return while it is away.
std::uint64_t line_deadline_us(const Server& s, std::uint64_t now) {
    if (s.back_at_us != never) return s.back_at_us;
    std::uint64_t deadline = s.controller.next_reply_us();
    if (s.quiet_since_us != never) deadline = std::min(deadline, now + read_check_us);
    if (now < s.paused_until_us)
        deadline = std::min(deadline, s.paused_until_us);
    else if (!s.output_blocked && !s.outgoing.empty())
        deadline = std::min(deadline, s.outgoing.front().at_us);
    return deadline;
}

std::uint64_t next_deadline_us(const Server& s, std::uint64_t now) {
    const std::uint64_t deadline = line_deadline_us(s, now);
    return plot_key(s.controller) != s.svg_key ? std::min(deadline, s.next_svg_us) : deadline;
}

// Sleeps until input, a signal, the line taking bytes again, or the deadline.
int wait_for_events(const Server& s, std::uint64_t now, pollfd (&fds)[2]) {
    const bool taking = now >= s.paused_until_us && !s.vanish.cut() && s.back_at_us == never;
    fds[0] = {s.context.signal_fd, POLLIN, 0};
    const short events = static_cast<short>((taking ? POLLIN : 0) | (s.output_blocked ? POLLOUT : 0));
    fds[1] = {events ? s.master() : -1, events, 0};
    const std::uint64_t deadline = next_deadline_us(s, now);
    timespec timeout{};
    if (deadline != never) {
        const std::uint64_t wait = deadline > now ? deadline - now : 0;
        timeout.tv_sec = static_cast<time_t>(wait / 1'000'000);
        timeout.tv_nsec = static_cast<long>(wait % 1'000'000) * 1000;
    }
    return ppoll(fds, 2, deadline == never ? nullptr : &timeout, nullptr);
}

}  // namespace

std::uint64_t monotonic_us() {
    static const std::uint64_t start_ns = base::monotonic_ns();
    return (base::monotonic_ns() - start_ns) / 1000;
}

int serve(Controller& controller, const ServeContext& context) {
    Server s(controller, context);
    s.svg_key = plot_key(controller);
    s.pace.on = context.options->baud_pace;
    s.garbler.every = context.options->garble_every;
    s.next_svg_us = monotonic_us() + svg_interval_us;
    for (;;) {
        std::uint64_t now = monotonic_us();
        if (s.back_at_us != never) {
            if (now >= s.back_at_us && !come_back(s, now)) return 1;
        } else {
            queue_due_replies(s, now);
            if (!send_due_bytes(s, now)) return 1;
            if (ready_to_vanish(s, now)) vanish_now(s, now);
        }
        refresh_svg(s, now);

        pollfd fds[2];
        if (wait_for_events(s, now, fds) < 0) {
            if (errno == EINTR) continue;
            report(std::string("poll failed: ") + std::strerror(errno));
            return 1;
        }
        if (fds[0].revents & POLLIN) return 0;
        now = monotonic_us();
        if (fds[1].revents & POLLOUT) s.output_blocked = false;
        if (fds[1].revents & POLLIN) {
            if (!read_input(s)) return 1;
        } else if (fds[1].revents & (POLLHUP | POLLERR)) {
            s.paused_until_us = now + hangup_pause_us;
        }
    }
}

}  // namespace sim
