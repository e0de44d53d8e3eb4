// A text cut into its lines, for tests that read files and captured output.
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

}  // namespace test
