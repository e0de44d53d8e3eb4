#include "line/line_refusal.h"

#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <initializer_list>
#include <sstream>

namespace host {

namespace {

// Linux device numbers: the terminal, console and multiplexer aliases, and
// the virtual consoles (minors 64 and up of the same major are serial ports).
constexpr unsigned tty_aux_major = 5;
constexpr unsigned tty_alias_minor = 0;  // /dev/tty
constexpr unsigned console_minor = 1;    // /dev/console
constexpr unsigned ptmx_minor = 2;       // /dev/ptmx, /dev/pts/ptmx
constexpr unsigned virtual_console_major = 4;
constexpr unsigned virtual_console_minors = 64;
// The far ends of the pseudo-terminals the multiplexer hands out.
constexpr unsigned first_pty_slave_major = 136;
constexpr unsigned last_pty_slave_major = 143;

bool same_terminal(dev_t device, int fd) {
    struct stat st {};
    return ::isatty(fd) && ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device;
}

// The controlling terminal from /proc/self/stat (field 7, tty_nr), which
// holds even when all three standard streams are redirected; 0 for none.
dev_t controlling_terminal() {
    std::ifstream in("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t name_end = text.rfind(')');
    if (name_end == std::string::npos) return 0;
    std::istringstream fields(text.substr(name_end + 1));
    std::string state;
    long parent = 0, group = 0, session = 0;
    unsigned long tty_nr = 0;
    if (!(fields >> state >> parent >> group >> session >> tty_nr) || tty_nr == 0) return 0;
    return makedev((tty_nr >> 8) & 0xFFF, (tty_nr & 0xFF) | ((tty_nr >> 12) & 0xFFF00));
}

bool own_terminal(dev_t device) {
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        if (same_terminal(device, fd)) return true;
    return device == controlling_terminal();
}

}  // namespace

bool is_pseudo_terminal(const struct stat& st) {
    const unsigned major_number = major(st.st_rdev);
    return S_ISCHR(st.st_mode) && major_number >= first_pty_slave_major &&
           major_number <= last_pty_slave_major;
}

std::string why_not_a_plotter_line(const struct stat& st, const std::string& path) {
    if (!S_ISCHR(st.st_mode)) return {};
    const unsigned major_number = major(st.st_rdev);
    const unsigned minor_number = minor(st.st_rdev);
    const std::string device = "serial device " + path;
    if ((major_number == tty_aux_major && minor_number == tty_alias_minor) || own_terminal(st.st_rdev))
        return device + " is the terminal this program runs in, not a line to the plotter";
    if (major_number == tty_aux_major && minor_number == console_minor)
        return device + " is the system console, not a line to the plotter";
    if (major_number == virtual_console_major && minor_number < virtual_console_minors)
        return device + " is a virtual console, not a line to the plotter";
    if (major_number == tty_aux_major && minor_number == ptmx_minor)
        return device +
               " makes a new pseudo-terminal with nothing at its far end; "
               "give the far end's device (the /dev/pts/N that plotter-sim prints)";
    return {};
}

}  // namespace host
