// printf-style formatting into a string of whatever length the text needs:
// the one formatting helper of every layer (the program's console and
// files, the host's texts, the simulator's drawing).
#pragma once

#include <cstdarg>
#include <string>

namespace base {

// An output error of the C library (a format it cannot convert) gives "".
std::string vformat(const char* format, va_list args);
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace base
