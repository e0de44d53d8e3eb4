// A text cut into its lines, and how often a piece stands in it, for tests
// that read files and captured output.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace test {

// The lines of a text, without their line feeds.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// How often `what` stands in `text`, overlapping ones counted too.
inline std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

}  // namespace test
