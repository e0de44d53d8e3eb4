// Following a name's symbolic links by hand, to find the file a write will
// reach before it is made.
#pragma once

#include <filesystem>

namespace files {

// Where a name ends up once its symbolic links are followed (as far as
// they lead: the last may name a file not made yet), and whether one of
// them is an open descriptor's (/proc/self/fd/N, which /dev/stdout and
// /dev/fd/N lead to): that stands for a file someone has already opened,
// to be written through, never replaced.
struct Resolved {
    std::filesystem::path path;
    bool descriptor = false;
};

Resolved resolve_links(const std::filesystem::path& start);

}  // namespace files
