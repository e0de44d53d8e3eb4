// Reading a file of the run's (the board, the journal) to its end a piece
// at a time, as both the board's digest and the journal's reader do.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace host {

// Opens `path` for reading (never as the controlling terminal, never
// waiting on a FIFO's writer) and hands each piece read to `take`, which
// may stop the reading by returning false after setting `error` to its
// reason. False, with `error` set, when the file cannot be opened or read;
// the file is closed however the reading ends.
bool read_file(const std::string& path, const std::function<bool(const char* bytes, std::size_t n)>& take,
               std::string& error);

}  // namespace host
