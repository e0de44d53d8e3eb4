/*
 * Builds the message for a serial device that could not be opened, choosing the remedy by errno,
 * which the caller must not disturb between the failed call and this one.
 */
#include "line/device_advice.h"

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace host {

namespace {

// The group that owns the device, if it lets its members read and write.
std::string device_group(const std::string& path) {
    struct stat st {};
    // Both group bits are needed for the advice to help: mode 0660 passes, 0640 does not.
    if (::stat(path.c_str(), &st) != 0 || (st.st_mode & (S_IRGRP | S_IWGRP)) != (S_IRGRP | S_IWGRP))
        return {};
    const group* g = ::getgrgid(st.st_gid);
    return g && g->gr_name ? std::string(g->gr_name) : std::string();
}

}  // namespace

std::string cannot_open_device(const std::string& path) {
    // Saved first because the calls below can change errno, and put back before returning.
    const int error = errno;
    std::string text = "cannot open serial device " + path + ": " + std::strerror(error);
    if (error == EACCES) {
        const std::string group = device_group(path);
        if (!group.empty() && group != "root")
            text += " (add yourself to group " + group + ": sudo usermod -aG " + group +
                    " $USER, then log in again)";
    } else if (error == ENOENT || error == ENOTDIR) {
        text += " (--list-ports shows this machine's serial ports)";
    }
    errno = error;
    return text;
}

}  // namespace host
