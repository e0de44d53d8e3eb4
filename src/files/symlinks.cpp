/*
 * Follows links one hop at a time, stopping at a plain or absent name, a descriptor link, an error
 * or the hop limit.
 */
#include "files/symlinks.h"

namespace files {

namespace fs = std::filesystem;

namespace {

// As many links as the kernel follows before it gives up with ELOOP.
constexpr int link_limit = 40;

bool names_descriptor(const fs::path& link) {
    // Normalising matters because joined relative targets can hold "..", which would hide the
    // prefix.
    const std::string text = link.lexically_normal().string();
    return text.rfind("/proc/", 0) == 0 || text.rfind("/dev/fd/", 0) == 0;
}

}  // namespace

Resolved resolve_links(const fs::path& start) {
    std::error_code ec;
    Resolved r{fs::absolute(start, ec), false};
    if (ec) r.path = start;
    for (int hops = 0; hops < link_limit; ++hops) {
        if (!fs::is_symlink(fs::symlink_status(r.path, ec))) return r;
        if (names_descriptor(r.path)) {
            r.descriptor = true;
            return r;
        }
        const fs::path target = fs::read_symlink(r.path, ec);
        if (ec) return r;
        // A relative target counts from the link's own folder, not the current one.
        r.path = target.is_absolute() ? target : r.path.parent_path() / target;
    }
    return r;
}

}  // namespace files
