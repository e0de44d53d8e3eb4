// printf-style formatting into a string of whatever length the text needs,
// for the services that print (console, standard output, DOS files).
#pragma once

#include <cstdarg>
#include <string>

namespace pc {

// An output error of the C library (a format it cannot convert) gives "".
std::string vformat(const char* format, va_list args);
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace pc
