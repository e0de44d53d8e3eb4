/*
 * Turns what a stream has to catch up on into one server-sent event with JSON data. update_event()
 * puts in only the parts that changed, built by the helpers above it, and takes as the event's id
 * the position reached after it. position_id() and parse_position() are the two directions of that
 * id, so their fields must keep the same order.
 */
#include "web/page_events.h"

#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "pc/cp866.h"

namespace web {

namespace {

using nlohmann::json;

// A row as runs of one attribute each: [[attribute, "text"], ...].
json row_runs(const Cells& cells, int row) {
    json runs = json::array();
    std::string text;
    // No attribute byte is -1, so the first cell closes no run.
    int attr = -1;
    for (int col = 0; col < pc::screen_cols; ++col) {
        // Two bytes a cell and 160 a row: row 1, column 2 has its character at 164 and its
        // attribute at 165.
        const std::size_t at = static_cast<std::size_t>(row * pc::row_bytes + col * 2);
        const int cell_attr = cells[at + 1];
        if (cell_attr != attr && attr >= 0) {
            runs.push_back(json::array({attr, text}));
            text.clear();
        }
        attr = cell_attr;
        pc::append_utf8(text, pc::cp866_glyph(cells[at]));
    }
    // A run is closed above only by a change of attribute, so the row's last one is still open
    // here; a row of one attribute is this run alone.
    runs.push_back(json::array({attr, text}));
    return runs;
}

json screen_of(const FaceState& face) {
    json rows = json::array();
    for (int row = 0; row < pc::screen_rows; ++row) rows.push_back(row_runs(face.cells, row));
    json screen = {{"rows", rows}};
    // A hidden cursor has no key at all, where a missing pen or offer is sent as null.
    if (face.cursor_col > 0) screen["cursor"] = {face.cursor_col, face.cursor_row};
    return screen;
}

json status_of(const StatusFields& s) {
    return {{"line", s.line},           {"link", s.link},           {"frames", s.frames},
            {"replies", s.replies},     {"timeouts", s.timeouts},   {"job_sent", s.job_sent},
            {"job_total", s.job_total}, {"time_left", s.time_left}, {"paused", s.paused},
            {"held", s.held},           {"notice", s.notice},       {"message", s.message}};
}

json offer_of(const std::optional<ResumeOffer>& offer) {
    if (!offer) return nullptr;
    json choices = json::array();
    for (const ResumeOffer::Choice& c : offer->choices)
        choices.push_back({{"label", c.label}, {"key", c.key}});
    return {{"text", offer->text}, {"choices", choices}};
}

json strokes_of(const std::vector<Stroke>& strokes, bool with_kind) {
    json list = json::array();
    for (const Stroke& s : strokes) {
        json one = json::array({s.x0, s.y0, s.x1, s.y1});
        // Travel from 0,0 to 10,5 is [0,0,10,5,1]; plan strokes go without the fifth number.
        if (with_kind) one.push_back(static_cast<int>(s.kind));
        list.push_back(std::move(one));
    }
    return list;
}

// The screen, some five kilobytes, only when its cells changed.
json face_of(const FaceState& face, bool with_screen) {
    json out = {{"status", status_of(face.status)}, {"offer", offer_of(face.offer)}};
    if (with_screen) out["screen"] = screen_of(face);
    out["pen"] =
        face.pen ? json{{"x", face.pen->x}, {"y", face.pen->y}, {"down", face.pen->down}} : json(nullptr);
    return out;
}

}  // namespace

std::string position_id(const StreamPosition& p) {
    return std::to_string(p.screen_version) + "." + std::to_string(p.face_version) + "." +
           std::to_string(p.epoch) + "." + std::to_string(p.strokes) + "." + std::to_string(p.plan_version) +
           "." + std::to_string(p.plan);
}

StreamPosition parse_position(std::string_view id) {
    constexpr int count = 6;
    std::uint64_t parts[count] = {};
    const char* at = id.data();
    const char* end = id.data() + id.size();
    for (int i = 0; i < count; ++i) {
        const auto [next, ec] = std::from_chars(at, end, parts[i]);
        const bool last = i == count - 1;
        // The end is tested before `*next` is read, as no byte need be there. "1.2.3" fails at its
        // third number, which no dot follows; an empty id fails at the first.
        if (ec != std::errc() || (last ? next != end : (next == end || *next != '.'))) return {};
        at = last ? next : next + 1;
    }
    StreamPosition p;
    p.screen_version = parts[0];
    p.face_version = parts[1];
    // The cast keeps the low 32 bits. 4294967297 would pass as epoch 1, so the full value is
    // compared below.
    p.epoch = static_cast<std::uint32_t>(parts[2]);
    p.strokes = parts[3];
    p.plan_version = static_cast<std::uint32_t>(parts[4]);
    p.plan = parts[5];
    // Counts the board never had are a stream that sent nothing: all again.
    if (p.epoch != parts[2] || p.plan_version != parts[4]) return {};
    return p;
}

// The JSON is dumped without indentation and escapes line breaks inside strings, so it stays on
// the one data line; the blank line after it ends the event.
std::string update_event(const CatchUp& up, bool hello, bool view_only) {
    // An object even without a face, so that the keys below can be added to it.
    json data = up.face ? face_of(*up.face, up.with_screen) : json::object();
    if (hello) data["view_only"] = view_only;
    // A reset is sent even with no strokes to follow it, or the page would not hear of it.
    if (up.strokes_reset || !up.strokes.empty())
        data["strokes"] = {{"reset", up.strokes_reset},
                           {"from", up.strokes_from},
                           {"s", strokes_of(up.strokes, true)},
                           {"cut", up.strokes_cut}};
    if (up.plan_reset || !up.plan.empty())
        data["plan"] = {{"reset", up.plan_reset}, {"from", up.plan_from}, {"s", strokes_of(up.plan, false)}};
    // Invalid UTF-8 cannot come from the code page's glyphs; a message of the
    // host's with a stray byte is shown with a replacement character.
    return "id: " + position_id(up.next) +
           "\nevent: update\ndata: " + data.dump(-1, ' ', false, json::error_handler_t::replace) + "\n\n";
}

}  // namespace web
