/*
 * Splits a trace or a frame record into lines of a kind, a time and a text, then filters or
 * reduces those lines for the tests. Both readers pass their own line parser to one shared loop,
 * and a line that fits neither form is kept as `other`, not dropped. What selects frames goes by
 * the kind alone; finding the host's frames also needs the notes, in the order of the trace.
 */
#include "record_lines.h"

#include <utility>

#include "lines_of.h"

namespace e2e {

namespace {

using Kind = RecordLine::Kind;

// "1200 > ...", "1200 < 06", "1200 ! ...".
RecordLine trace_line(const std::string& line) {
    const std::size_t space = line.find(' ');
    // The size is tested before the index, so a line that ends at its sign is `other`. "1200 > 41"
    // has its space at 4, its sign at 5 and its text from 7.
    if (space == std::string::npos || line.size() < space + 3 || line[space + 2] != ' ')
        return {Kind::other, "", line};
    const char sign = line[space + 1];
    const Kind kind = sign == '>'   ? Kind::frame
                      : sign == '<' ? Kind::answer
                      : sign == '!' ? Kind::note
                                    : Kind::other;
    if (kind == Kind::other) return {kind, "", line};
    return {kind, line.substr(0, space), line.substr(space + 3)};
}

// "12.345 41 5A ...  # start", "# vanished ...", "# back ...".
RecordLine record_line(const std::string& line) {
    if (line.starts_with("# ")) return {Kind::mark, "", line.substr(2)};
    const std::size_t space = line.find(' ');
    if (space == std::string::npos || line.find("  # ") == std::string::npos) return {Kind::other, "", line};
    return {Kind::frame, line.substr(0, space), line.substr(space + 1)};
}

template <class Parse>
Record parsed(const std::string& text, Parse parse) {
    Record lines;
    for (const std::string& line : test::lines_of(text)) lines.push_back(parse(line));
    return lines;
}

}  // namespace

std::string RecordLine::decoding() const {
    const std::size_t at = text.find("  # ");
    return at == std::string::npos ? text : text.substr(at + 4);
}

// Needs a line with a time: std::stoul throws on an empty one, and reads "12.345" only up to the
// dot, as 12.
std::uint32_t RecordLine::tick() const { return static_cast<std::uint32_t>(std::stoul(time)); }

Record trace_lines(const std::string& trace) { return parsed(trace, trace_line); }

Record record_lines(const std::string& record) { return parsed(record, record_line); }

std::vector<std::string> decodings(const Record& lines) {
    std::vector<std::string> out;
    for (const RecordLine& line : lines)
        if (line.kind == Kind::frame) out.push_back(line.decoding());
    return out;
}

std::vector<std::string> frame_texts(const Record& lines) {
    std::vector<std::string> out;
    for (const RecordLine& line : lines)
        if (line.kind == Kind::frame) out.push_back(line.text);
    return out;
}

std::vector<std::string> trace_events(const std::string& trace) {
    std::vector<std::string> events;
    for (const RecordLine& line : trace_lines(trace)) {
        switch (line.kind) {
            case Kind::frame:
                events.push_back("> " + line.decoding());
                break;
            case Kind::answer:
                events.push_back("< " + line.text);
                break;
            case Kind::note:
                events.push_back("! " + line.text);
                break;
            case Kind::mark:
            case Kind::other:
                events.push_back(line.text);
                break;
        }
    }
    return events;
}

Record without_host_frames(const Record& trace) {
    Record out;
    bool host_frame = false;
    for (const RecordLine& line : trace) {
        if (line.kind == Kind::note && line.text.starts_with("host: ")) host_frame = true;
        // The flag is cleared only at a frame, so it outlasts answers between the host's note and
        // its frame. The note itself stays in the result.
        if (line.kind == Kind::frame && std::exchange(host_frame, false)) continue;
        out.push_back(line);
    }
    return out;
}

std::vector<std::uint32_t> settle_after_host_free_frames(const Record& trace) {
    std::vector<std::uint32_t> settles;
    bool host_frame = false;
    const RecordLine* host_free = nullptr;
    for (const RecordLine& line : trace) {
        if (line.kind == Kind::note && line.text.starts_with("host: ")) host_frame = true;
        if (line.kind != Kind::frame) continue;
        // Measured before host_free moves on: a free frame at 1200 and the next frame at 1209 give
        // 9. A free frame with no frame after it gives nothing.
        if (host_free) settles.push_back(line.tick() - host_free->tick());
        // The exchange stands first so that a host frame other than carriage_free uses up its note
        // too.
        host_free = std::exchange(host_frame, false) && line.decoding() == "carriage_free" ? &line : nullptr;
    }
    return settles;
}

}  // namespace e2e
