// The 80x25 colour text screen: its cell buffer, cursor and current colours,
// with the behaviour of the PC console's output routines.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

inline constexpr int screen_cols = 80;
inline constexpr int screen_rows = 25;
inline constexpr int row_bytes = screen_cols * 2;
inline constexpr int video_bytes = screen_rows * row_bytes;

class TextScreen {
public:
    TextScreen();

    // The cell buffer as the video memory holds it: two bytes a cell,
    // character then attribute, 160 bytes a row.
    std::array<std::uint8_t, video_bytes>& video() { return cells_; }
    const std::array<std::uint8_t, video_bytes>& video() const { return cells_; }
    std::uint8_t char_at(int col, int row) const;  // 1-based
    std::uint8_t attr_at(int col, int row) const;  // 1-based

    // Colours of the coloured console output. The text colour takes bits
    // 0-3 and 7 of its argument; the background bits 0-2, into bits 4-6.
    void set_text_colour(int colour);
    void set_background(int colour);
    std::uint8_t attribute() const { return attr_; }

    void clear();                        // spaces in the current attribute, cursor home
    void move_cursor(int col, int row);  // 1-based; off-screen positions are ignored
    int cursor_col() const { return col_; }
    int cursor_row() const { return row_; }

    // Coloured console output: writes with the current attribute.
    void put_coloured(std::uint8_t ch);
    // Standard output: writes at the cursor, keeping the cell's attribute.
    void put_plain(std::uint8_t ch);

    // The cursor type service: start and end scan line of the cursor.
    void set_cursor_type(std::uint8_t start_line, std::uint8_t end_line);
    bool cursor_visible() const;

    // Bumped by every change a front end may want to redraw; direct writes
    // to video() are found by comparing cells instead.
    unsigned generation() const { return generation_; }

private:
    void put(std::uint8_t ch, bool coloured);
    void advance();
    void line_feed();
    void scroll_up();

    std::array<std::uint8_t, video_bytes> cells_{};
    int col_ = 1;
    int row_ = 1;
    std::uint8_t attr_ = 0x07;
    std::uint8_t cursor_start_ = 6;
    std::uint8_t cursor_end_ = 7;
    unsigned generation_ = 0;
};

}  // namespace pc
