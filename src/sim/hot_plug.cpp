#include "sim/hot_plug.h"

#include <sys/ioctl.h>
#include <termios.h>

#include "sim/device_link.h"

namespace sim {

namespace {

int queued_input(int fd) {
    int count = 0;
    return fd >= 0 && ioctl(fd, FIONREAD, &count) == 0 ? count : 0;
}

}  // namespace

bool plug_in(PluggedDevice& device, std::string& error) {
    const std::string before = device.port.slave_path;
    PtyPort fresh;
    if (!open_pty(fresh, error)) return false;
    // The kernel hands out the lowest free number, which is the old one; a
    // second pair opened while the first is held gets another.
    if (fresh.slave_path == before) {
        PtyPort other;
        const bool opened = open_pty(other, error);
        close_pty(fresh);
        if (!opened) return false;
        fresh = other;
    }
    if (!device.link_path.empty() && !make_device_link(fresh.slave_path, device.link_path, error)) {
        close_pty(fresh);
        return false;
    }
    device.port = fresh;
    device.linked = !device.link_path.empty();
    return true;
}

void pull_out(PluggedDevice& device) {
    if (device.linked) remove_device_link(device.port.slave_path, device.link_path);
    device.linked = false;
    close_pty(device.port);
}

int unread_from_program(const PluggedDevice& device) { return queued_input(device.port.master); }

// Our own slave descriptor sees the input queue the program reads from.
int unread_by_program(const PluggedDevice& device) { return queued_input(device.port.slave); }

void hold_program_output(const PluggedDevice& device) {
    if (device.port.slave >= 0) tcflow(device.port.slave, TCOOFF);
}

}  // namespace sim
