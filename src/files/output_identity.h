// Whether two names given on a command line stand for the same file, so
// that a program never writes one of its outputs over its input or over
// another output. Compared by device and inode, never by name.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace files {

// A file the program reads or writes, under the name the operator knows it by.
struct NamedFile {
    std::string role;  // "--svg", "the board file", ...
    std::string path;
    // The program opens it matching names ignoring case (a DOS path), so a
    // file not made yet clashes with any name that differs only in case.
    bool any_case = false;
};

// The first pair of `outputs`, or of an output and one of `others`, that
// are the same file, as a one-line reason; empty when there is none. Two
// names clash when they name the same regular file, or the same entry of
// the same folder not made yet. A device or a FIFO (/dev/null) may take
// several outputs.
std::string clashing_files(const std::vector<NamedFile>& outputs, const std::vector<NamedFile>& others);

// Whether the file at `path` could be written, without touching it: an
// existing file must be writable and no folder, a new one needs a writable
// folder. Empty when it could, else the reason (strerror's text or "is a folder").
std::string write_refusal(const std::string& path);

}  // namespace files
