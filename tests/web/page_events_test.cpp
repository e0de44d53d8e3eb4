// What each page's stream is sent: everything once, then only what changed,
// and after a lost connection only what it missed, by its last event's id.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "pc/cp866.h"
#include "web/page_events.h"
#include "web/snapshot_board.h"

namespace {

using pc::operator""_cp866;

using nlohmann::json;
using web::Stroke;
using web::StrokeKind;

// Stroke i carries i and i + 1, so a list shows which strokes it holds and in what order:
// strokes(2, 3) is numbers 3 and 4, the ones that follow strokes(3).
std::vector<Stroke> strokes(int count, int from = 0) {
    std::vector<Stroke> list;
    for (int i = from; i < from + count; ++i) list.push_back({StrokeKind::done, i, 0, i + 1, 0});
    return list;
}

// Parses from "data: " to the end of the event, so the data must be the event's last field.
json data_of(const std::string& event) {
    const std::size_t at = event.find("data: ");
    return json::parse(event.substr(at + 6));
}

TEST(SnapshotBoard, AStreamGetsWhatItHasNotSent) {
    web::SnapshotBoard board;
    board.add_strokes(strokes(3));
    // An empty position stands for a page that has nothing yet: it gets the face and every stroke,
    // and is told to start its list afresh.
    web::CatchUp first = board.catch_up({}, 100);
    ASSERT_TRUE(first.face);
    EXPECT_TRUE(first.strokes_reset);
    EXPECT_EQ(first.strokes, strokes(3));
    EXPECT_FALSE(first.more);

    // The position belongs to the caller. first.next is handed in twice: it yields nothing here,
    // and the two new strokes once they are added.
    EXPECT_TRUE(board.catch_up(first.next, 100).empty());
    board.add_strokes(strokes(2, 3));
    web::CatchUp second = board.catch_up(first.next, 100);
    EXPECT_FALSE(second.face);
    EXPECT_FALSE(second.strokes_reset);
    // The index of the first stroke sent: 0, 1 and 2 went out before.
    EXPECT_EQ(second.strokes_from, 3u);
    EXPECT_EQ(second.strokes, strokes(2, 3));

    // A new job: the page forgets the old strokes.
    board.clear_strokes();
    board.add_strokes(strokes(1, 7));
    // second.next stood after five strokes and the board now holds one, so the reset flag is what
    // tells the page that this is a new list and not a continuation.
    web::CatchUp third = board.catch_up(second.next, 100);
    EXPECT_TRUE(third.strokes_reset);
    EXPECT_EQ(third.strokes, strokes(1, 7));

    // A change of the status alone goes without the screen, a change of a cell with it.
    web::FaceState face;
    // The cells stay as FaceState makes them, equal to what the board started with, so the status
    // is the only difference.
    face.status.paused = true;
    board.publish(face);
    const web::CatchUp paused = board.catch_up(third.next, 100);
    EXPECT_TRUE(paused.face && !paused.with_screen);
    face.cells[0] = 'x';
    board.publish(face);
    EXPECT_TRUE(board.catch_up(paused.next, 100).with_screen);
    // publish compares the face with the one it holds; the counter moves only when they differ.
    const std::uint64_t changes = board.changes();
    board.publish(face);  // the same again is no change
    EXPECT_EQ(board.changes(), changes);
}

TEST(SnapshotBoard, ABacklogGoesInPiecesAndThePlanAfterTheStrokes) {
    web::SnapshotBoard board;
    board.add_strokes(strokes(10));
    std::vector<Stroke> plan = strokes(5, 100);
    // strokes() marks its strokes as done, so the plan's are marked anew.
    for (Stroke& s : plan) s.kind = StrokeKind::plan;
    board.set_plan(plan);

    std::vector<Stroke> got, got_plan;
    web::StreamPosition at;
    bool more = true;
    while (more) {
        const web::CatchUp up = board.catch_up(at, 4);
        // The limit of 4 covers strokes and plan together. With 10 and 5 of them, at least four
        // rounds are needed, each starting from the position the last one returned.
        EXPECT_LE(up.strokes.size() + up.plan.size(), 4u);
        got.insert(got.end(), up.strokes.begin(), up.strokes.end());
        got_plan.insert(got_plan.end(), up.plan.begin(), up.plan.end());
        at = up.next;
        more = up.more;
    }
    EXPECT_EQ(got, strokes(10));
    EXPECT_EQ(got_plan, plan);
}

TEST(SnapshotBoard, StrokesPastTheLimitAreToldNotKept) {
    web::SnapshotBoard board(4);
    board.add_strokes(strokes(3));
    board.add_strokes(strokes(3, 3));
    // Strokes 0 to 3 fill the limit of 4, the last of them from the second call; 4 and 5 are
    // dropped and strokes_cut reports it.
    const web::CatchUp up = board.catch_up({}, 100);
    EXPECT_EQ(up.strokes, strokes(4));
    EXPECT_TRUE(up.strokes_cut);
}

TEST(PageEvents, TheIdIsWhereTheStreamStood) {
    const web::StreamPosition p{4, 7, 2, 12345, 3, 99};
    EXPECT_EQ(web::parse_position(web::position_id(p)), p);
    // A good id is six unsigned numbers joined by dots. Too few or too many, letters, a sign,
    // trailing text, a number too large or an empty place all give the empty position, from which
    // a stream is sent everything again.
    for (const char* bad : {"", "4.7.2.12345.3", "4.7.2.12345.3.99.1", "a.b.c.d.e.f", "4.7.2.-1.3.99",
                            "4.7.2.1.3.99x", "4.1.99999999999.1.1.1", "4.7..1.1.1"})
        EXPECT_EQ(web::parse_position(bad), web::StreamPosition{}) << bad;
}

// A stream that lost its connection names its last id and gets the rest.
TEST(PageEvents, AReconnectedPageCatchesUpFromItsLastId) {
    web::SnapshotBoard board;
    board.add_strokes(strokes(5));
    const web::CatchUp up = board.catch_up({}, 100);
    const std::string event = web::update_event(up, true, false);
    // The event opens with "id: ", four characters, and the id runs to the end of that line.
    const std::string id = event.substr(4, event.find('\n') - 4);
    board.add_strokes(strokes(2, 5));

    const web::CatchUp again = board.catch_up(web::parse_position(id), 100);
    EXPECT_FALSE(again.face);
    EXPECT_EQ(again.strokes, strokes(2, 5));
    const json data = data_of(web::update_event(again, false, false));
    // Five strokes went out before the connection was lost, so the list goes on at index 5.
    EXPECT_EQ(data["strokes"]["from"], 5);
    EXPECT_EQ(data["strokes"]["s"], json::parse("[[5,0,6,0,0],[6,0,7,0,0]]"));
    EXPECT_FALSE(data.contains("screen"));
}

TEST(PageEvents, TheScreenGoesAsTextInRunsOfOneColour) {
    web::FaceState face;
    // A cell is two bytes, the character and then its colour attribute; the screen starts as
    // blanks in 0x07.
    for (std::size_t i = 0; i < face.cells.size(); i += 2) face.cells[i] = ' ', face.cells[i + 1] = 0x07;
    const std::string menu = "Выход"_cp866;
    for (std::size_t i = 0; i < menu.size(); ++i) {
        // A row is 160 bytes or 80 cells, so this skips row 0 and two columns: the first letter is
        // cell 82, at byte 164.
        face.cells[2 * (160 / 2 + 2 + i)] = static_cast<std::uint8_t>(menu[i]);
        face.cells[2 * (160 / 2 + 2 + i) + 1] = 0x1e;  // yellow on blue
    }
    face.status.line = "frames 3";
    face.status.paused = true;
    face.offer = web::ResumeOffer{"A job was cut short", {{"Resume", "space"}, {"Start as usual", "esc"}}};
    web::SnapshotBoard board;
    board.publish(face);
    const json data = data_of(web::update_event(board.catch_up({}, 10), true, true));
    EXPECT_EQ(data["view_only"], true);
    const json& row = data["screen"]["rows"][1];
    // Two blanks, the five letters and the blanks after them: a new run starts where the attribute
    // changes.
    ASSERT_EQ(row.size(), 3u);
    EXPECT_EQ(row[0], json::parse(R"([7,"  "])"));
    EXPECT_EQ(row[1][0], 0x1e);
    EXPECT_EQ(row[1][1], "Выход");
    // 80 columns less the 2 blanks and 5 letters leave 73. size() counts bytes, which works here
    // because a blank is one byte in UTF-8.
    EXPECT_EQ(row[2][1].get<std::string>().size(), 80u - 7u);
    EXPECT_EQ(data["screen"]["rows"].size(), 25u);
    EXPECT_EQ(data["status"]["paused"], true);
    EXPECT_EQ(data["status"]["line"], "frames 3");
    EXPECT_EQ(data["offer"]["choices"][1]["key"], "esc");
    EXPECT_TRUE(data["pen"].is_null());
}

}  // namespace
