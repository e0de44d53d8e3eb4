#include "pc/files_aside.h"

#include <cstdio>
#include <system_error>

namespace pc {

std::filesystem::path FilesAside::for_writing(const std::filesystem::path& host, bool append) {
    if (!on_) return host;
    auto it = aside_.find(host);
    if (it != aside_.end()) return it->second;
    std::string name = host.filename().string();
    // "logs/a.log" gives "logs/.a.log.resuming": the same folder, so keep() can rename it into
    // place.
    name.insert(0, 1, '.');
    name.append(".resuming");
    const std::filesystem::path stand_in = host.parent_path() / name;
    std::error_code ec;
    std::filesystem::remove(stand_in, ec);
    if (append && std::filesystem::exists(host, ec))
        std::filesystem::copy_file(host, stand_in, std::filesystem::copy_options::overwrite_existing, ec);
    aside_.emplace(host, stand_in);
    return stand_in;
}

std::filesystem::path FilesAside::for_reading(const std::filesystem::path& host) const {
    auto it = aside_.find(host);
    return it != aside_.end() ? it->second : host;
}

bool FilesAside::keep(std::string& error) {
    bool all = true;
    for (const auto& [host, stand_in] : aside_) {
        std::error_code ec;
        std::filesystem::rename(stand_in, host, ec);
        // Only the first failure is reported.
        if (ec && all) {
            error = "cannot move " + stand_in.string() + " to " + host.string() + ": " + ec.message();
            all = false;
        }
    }
    aside_.clear();
    on_ = false;
    return all;
}

void FilesAside::drop() {
    for (const auto& entry : aside_) {
        std::error_code ec;
        std::filesystem::remove(entry.second, ec);
    }
    aside_.clear();
    on_ = false;
}

}  // namespace pc
