#include "board/pdif_lines.h"

#include <cstring>

#include "pc/heap.h"

namespace board {

namespace {

char fold_latin(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

// Doubles the buffer; the old block stays valid when the heap refuses.
bool grow(LineBuffer& line) {
    const std::size_t bigger = line.capacity * 2;
    void* block = pc::realloc(line.text, bigger);
    if (!block) return false;
    line.text = static_cast<char*>(block);
    line.capacity = bigger;
    return true;
}

}  // namespace

bool obtain_line_buffer(LineBuffer& line) {
    line.text = static_cast<char*>(pc::malloc(line_buffer_bytes));
    if (!line.text) return false;
    std::memset(line.text, 0, line_buffer_bytes);
    line.capacity = line_buffer_bytes;
    line.length = 0;
    return true;
}

void release_line_buffer(LineBuffer& line) {
    pc::free(line.text);
    line = LineBuffer{};
}

bool append_char(LineBuffer& line, char ch) {
    if (line.length + 1 >= line.capacity && !grow(line)) return false;
    line.text[line.length++] = ch;
    line.text[line.length] = '\0';
    line.last = ch;
    return true;
}

void count_brace(int ch, std::initializer_list<std::int16_t*> counters) {
    const int change = ch == '{' ? 1 : ch == '}' ? -1 : 0;
    if (change == 0) return;
    for (std::int16_t* counter : counters) *counter = static_cast<std::int16_t>(*counter + change);
}

LineRead read_line(pc::File* file, LineBuffer& line, std::initializer_list<std::int16_t*> counters) {
    line.length = 0;
    line.last = '\0';
    line.text[0] = '\0';
    if (pc::feof(file)) return LineRead::end_of_file;
    int ch = pc::fgetc(file);
    if (ch < 0) return LineRead::end_of_file;
    for (; ch >= 0 && ch != '\n'; ch = pc::fgetc(file)) {
        if (!append_char(line, static_cast<char>(ch))) return LineRead::out_of_memory;
        count_brace(ch, counters);
    }
    // A line cut short by a change of the file belongs to neither version.
    if (ch < 0 && pc::file_changed(file)) return LineRead::end_of_file;
    return LineRead::line;
}

// Position `length` always holds the zero behind the line.
const char* text_from(const LineBuffer& line, std::size_t pos) {
    return line.text + (pos <= line.length ? pos : line.length);
}

char* text_from(LineBuffer& line, std::size_t pos) {
    return line.text + (pos <= line.length ? pos : line.length);
}

void cut_end(LineBuffer& line, std::size_t count) {
    // Every cut position becomes a zero, so no text taken behind the new end
    // can show a cut character.
    for (std::size_t i = line.length > count ? line.length - count : 0; i < line.length; ++i)
        line.text[i] = '\0';
}

bool same_text(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (fold_latin(*a) != fold_latin(*b)) return false;
    return *a == *b;
}

bool whole_line_is(const LineBuffer& line, const char* keyword) { return same_text(line.text, keyword); }

bool prefix_is(LineBuffer& line, const char* keyword) {
    const std::size_t n = std::strlen(keyword);
    if (n > line.length) return false;
    line.text[n] = '\0';
    return same_text(line.text, keyword);
}

}  // namespace board
