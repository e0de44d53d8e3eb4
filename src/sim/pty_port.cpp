/*
 * Opens a pseudo-terminal pair step by step and closes it again. open_pty fills the port as it
 * goes, and a step that fails returns through fail, which closes whatever is open by then. A
 * descriptor of -1 means not open, which is how close_pty copes with a half-built port.
 */
#include "sim/pty_port.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace sim {

namespace {

bool make_raw(int fd) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return false;
    cfmakeraw(&tio);
    tio.c_cflag |= CLOCAL | CREAD;
    // A blocking read waits for at least one byte, with no timeout.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    return tcsetattr(fd, TCSANOW, &tio) == 0;
}

bool fail(PtyPort& port, std::string& error, const char* what) {
    // The message is built before close_pty runs, because close may overwrite errno.
    error = std::string(what) + ": " + std::strerror(errno);
    close_pty(port);
    return false;
}

}  // namespace

bool open_pty(PtyPort& port, std::string& error) {
    port.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (port.master < 0) return fail(port, error, "cannot open a pseudo-terminal");
    // The slave cannot be opened until the master has been unlocked.
    if (grantpt(port.master) != 0 || unlockpt(port.master) != 0)
        return fail(port, error, "cannot unlock the pseudo-terminal");
    char name[256];
    if (ptsname_r(port.master, name, sizeof name) != 0)
        return fail(port, error, "cannot name the pseudo-terminal");
    port.slave_path = name;
    port.slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (port.slave < 0) return fail(port, error, "cannot open the pseudo-terminal's slave");
    // The slave side is what echoes: left cooked, our answers would come back
    // to us as input.
    if (!make_raw(port.slave) || !make_raw(port.master))
        return fail(port, error, "cannot set the pseudo-terminal to raw mode");
    // O_NONBLOCK is added to the flags already set, and on the master only; the slave descriptor
    // stays blocking.
    const int flags = fcntl(port.master, F_GETFL);
    if (flags < 0 || fcntl(port.master, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail(port, error, "cannot make the pseudo-terminal non-blocking");
    return true;
}

void close_pty(PtyPort& port) {
    if (port.slave >= 0) close(port.slave);
    if (port.master >= 0) close(port.master);
    // Resetting both makes a second call do nothing; slave_path is kept.
    port.slave = port.master = -1;
}

}  // namespace sim
