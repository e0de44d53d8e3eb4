// The --link symlink that gives the pseudo-terminal a fixed name, so that the
// plotter program can be pointed at the same path on every run.
#pragma once

#include <string>

namespace sim {

// Makes `path` a symlink to `target`. A stale symlink left by an earlier run
// is replaced; any other file at `path` is left alone and reported.
bool make_device_link(const std::string& target, const std::string& path, std::string& error);
// Removes `path` if it is still our symlink to `target`.
void remove_device_link(const std::string& target, const std::string& path);

}  // namespace sim
