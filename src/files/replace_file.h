// Writes a whole file in one go so that nothing it names is harmed: a
// regular file is replaced by a temporary file of a unique name renamed
// over it, so that a viewer watching it never sees half of it; a device, a
// FIFO or an open descriptor's name (/dev/stdout) is written where it stands.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace files {

// Makes `text` the content of `path`, following symbolic links to the file
// they name. On failure returns false and sets `error` to a one-line reason
// ("cannot write PATH: REASON"); a regular file is then left as it was.
bool replace_file(const std::string& path, std::string_view text, std::string& error);

// The same for a text made piece by piece, so that a large one need not be
// held whole: `produce` hands each piece to the writer, which returns false
// once a write has failed (the rest may then be skipped).
using Writer = std::function<bool(std::string_view)>;
using Producer = std::function<void(const Writer&)>;
bool replace_file(const std::string& path, const Producer& produce, std::string& error);

}  // namespace files
