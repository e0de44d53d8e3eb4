// The text console services: colours, clearing, cursor, coloured output,
// the standard output at the cursor, direct cell access and the cursor type.
#pragma once

#include <cstdint>

#include "pc/text_screen.h"

namespace pc {

void textcolor(int colour);
void textbackground(int colour);
void clrscr();
void gotoxy(int col, int row);  // 1-based; a position off the screen is ignored
int wherex();
int wherey();

// Coloured console output at the cursor, in the current colours; it
// advances, wraps after column 80 and scrolls when it writes the
// bottom-right cell.
void putch(int ch);
void cputs(const char* text);
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The standard output stream, unbuffered: writes at the cursor and keeps the
// attributes of the cells it overwrites. "\n" goes out as CR LF.
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The cell buffer (segment 0xB800): two bytes a cell, 160 bytes a row.
std::uint8_t* video_memory();

// The video BIOS service that sets the cursor type (int 10h, function 01h).
void set_cursor_type(std::uint8_t start_line, std::uint8_t end_line);

}  // namespace pc
