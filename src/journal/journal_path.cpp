/*
 * Turns a device's name into the path of its journal in the user's state folder, and tells whether
 * two names lead to one device. The default path joins the state folder with an escaped form of
 * the device's absolute path, and is empty when the environment gives no folder. Two names are
 * compared by their nodes in the file system, and by their resolved paths only when one of the
 * nodes cannot be had.
 */
#include "journal/journal_path.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace host {

namespace {

// The absolute name of what `name` leads to, its links followed as far as
// they exist; the plain absolute name when they cannot be followed.
std::string resolved_name(const std::string& name) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(name, error).lexically_normal();
    if (error) return name;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.string() : resolved.string();
}

}  // namespace

std::string journal_file_name(const std::string& device) {
    const std::string absolute = std::filesystem::absolute(device).lexically_normal().string();
    std::string name;
    for (std::size_t i = 0; i < absolute.size(); ++i) {
        const auto c = static_cast<unsigned char>(absolute[i]);
        if (c == '/') {
            if (i > 0) name += '-';
        } else if (std::isalnum(c) || c == '.' || c == '_') {
            name += static_cast<char>(c);
        } else {
            // Three characters and the closing NUL fill the four bytes. Since '/' becomes '-', a
            // real '-' has to be escaped: /dev/a-b gives dev-a%2Db.journal and /dev/a/b gives
            // dev-a-b.journal.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            name += escaped;
        }
    }
    return name + ".journal";
}

std::string state_folder(const std::function<const char*(const char*)>& getenv) {
    std::filesystem::path state;
    if (const char* xdg = getenv("XDG_STATE_HOME"); xdg && *xdg == '/')
        state = xdg;
    else if (const char* home = getenv("HOME"); home && *home)
        state = std::filesystem::path(home) / ".local" / "state";
    else
        return {};
    return (state / "plotter").string();
}

std::string default_journal_path(const std::string& device,
                                 const std::function<const char*(const char*)>& getenv) {
    const std::string folder = state_folder(getenv);
    if (folder.empty()) return {};
    return (std::filesystem::path(folder) / journal_file_name(device)).string();
}

bool same_device(const std::string& a, const std::string& b) {
    if (a == b) return true;
    struct stat sa {};
    struct stat sb {};
    if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0) {
        // Two nodes with different inodes can stand for one device, so the device number decides.
        // Character and block devices are numbered apart, hence the type is compared too.
        if (S_ISCHR(sa.st_mode) || S_ISBLK(sa.st_mode))
            return (sa.st_mode & S_IFMT) == (sb.st_mode & S_IFMT) && sa.st_rdev == sb.st_rdev;
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
    return resolved_name(a) == resolved_name(b);
}

}  // namespace host
