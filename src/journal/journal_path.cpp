/*
 * Turns a device name into a journal path: the environment picks the state folder, and the
 * device's absolute path is flattened into a single file name. Symlinks are not resolved, so a
 * link and the node it leads to get separate journals.
 */
#include "journal/journal_path.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

namespace host {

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
            // Room for '%', two hex digits and the closing null. As '-' itself is escaped,
            // /dev/a-b gives dev-a%2Db while /dev/a/b gives dev-a-b.
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            name += escaped;
        }
    }
    return name + ".journal";
}

std::string default_journal_path(const std::string& device,
                                 const std::function<const char*(const char*)>& getenv) {
    std::filesystem::path state;
    if (const char* xdg = getenv("XDG_STATE_HOME"); xdg && *xdg == '/')
        state = xdg;
    else if (const char* home = getenv("HOME"); home && *home)
        state = std::filesystem::path(home) / ".local" / "state";
    else
        return {};
    return (state / "plotter" / journal_file_name(device)).string();
}

}  // namespace host
