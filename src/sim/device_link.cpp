/*
 * Keeps one symlink in place for a device path and treats the link's stored target as proof of
 * ownership. Making the link first clears any symlink already holding the name; removal asks
 * points_to, so a link since aimed at another target stays.
 */
#include "sim/device_link.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace sim {

namespace {

bool points_to(const std::string& path, const std::string& target) {
    char buffer[4096];
    const ssize_t n = readlink(path.c_str(), buffer, sizeof buffer);
    // readlink adds no terminating null, so the length comes from n; a missing path or a non-link
    // gives -1 and counts as no match.
    return n >= 0 && std::string(buffer, static_cast<std::size_t>(n)) == target;
}

}  // namespace

bool make_device_link(const std::string& target, const std::string& path, std::string& error) {
    struct stat st {};
    // lstat examines the link itself, so a dangling link, whose old device is gone, is still found
    // and replaced.
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            error = "--link " + path + ": a file of that name exists and is not a symlink";
            return false;
        }
        if (unlink(path.c_str()) != 0) {
            error = "--link " + path + ": cannot replace the old symlink: " + std::strerror(errno);
            return false;
        }
    }
    if (symlink(target.c_str(), path.c_str()) != 0) {
        // A by-id style path names folders of its own; they must be there.
        const std::string folder = std::filesystem::path(path).parent_path().string();
        if (errno == ENOENT && !folder.empty())
            error = "--link " + path + ": no folder " + folder;
        else
            error = "--link " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void remove_device_link(const std::string& target, const std::string& path) {
    if (points_to(path, target)) unlink(path.c_str());
}

}  // namespace sim
