// Reading the PDIF board file line by line: brace counting and keyword tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "pc/dos_file.h"

namespace board {

// The first size of a pass's line buffer; it grows for longer lines.
inline constexpr std::size_t line_buffer_bytes = 512;

// One line of the board file without its line feed, zero-terminated.
// Keyword tests and shortenings write zero bytes into it; `length` keeps the
// length the line had as read, which the positions of its texts refer to.
struct LineBuffer {
    char* text = nullptr;
    std::size_t capacity = 0;  // bytes obtained
    std::size_t length = 0;    // characters as read
    char last = '\0';          // the last character as read
};

enum class LineRead {
    line,           // a line is in the buffer
    end_of_file,    // the file had no character left
    out_of_memory,  // the line did not fit and the buffer could not grow
};

// Obtains the first 512 zeroed bytes; false when the heap has none.
bool obtain_line_buffer(LineBuffer& line);
void release_line_buffer(LineBuffer& line);

// Appends one character behind the text, growing the buffer when needed.
bool append_char(LineBuffer& line, char ch);

// Reads the next line, adding 1 for each '{' and subtracting 1 for each '}'
// to every counter named, wherever the brace stands. A final line without a
// line feed is still a line; only a file with nothing left gives end_of_file,
// and so does a line that reading cut short when it found the file changed.
LineRead read_line(pc::File* file, LineBuffer& line, std::initializer_list<std::int16_t*> counters = {});

// Counts one character's brace into the counters.
void count_brace(int ch, std::initializer_list<std::int16_t*> counters);

// The text from position `pos` of the line; empty when the line as read has
// no character there.
const char* text_from(const LineBuffer& line, std::size_t pos);
char* text_from(LineBuffer& line, std::size_t pos);

// Cuts the line's last `count` characters, counted on the line as read.
void cut_end(LineBuffer& line, std::size_t count);

// Equal, ignoring the case of the Latin letters a-z only.
bool same_text(const char* a, const char* b);

// The whole line equals the keyword.
bool whole_line_is(const LineBuffer& line, const char* keyword);

// Prefix test: writes a zero at position n (the keyword's length), which
// destroys the character there, and compares what is left.
bool prefix_is(LineBuffer& line, const char* keyword);

}  // namespace board
