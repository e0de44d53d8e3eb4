// The plotter's 15-byte command frames as the tests write and read them:
// built from their fields or from a word of the text form ("F 40"), and
// read back into that text form, one word a frame, so that a test compares
// the frames it expects with the frames sent as two lists of words.
//
// The text form, for frames that are well formed (header "A" "Z", seven
// zero bytes, the checksum right), writes each command in its word of the
// wire vocabulary (wire/commands.h):
//   "F n" "B n"       rails forward, back     (command '1', '2')
//   "L n" "R n"       carriage left, right    ('3', '4')
//   "down n" "up n"   carriage down, up       ('5', '6')
//   "free"            the carriage set free   ('7')
//   "stop" "start"    '0' with count 0 and 1
// n is the signed 16-bit count of bytes 3 and 5. Motions go at speed 80;
// any other speed, or a count on free, stop or start, is written after
// the word ("free 3", "F 40 speed 12"). A window that is no well-formed
// frame reads "bad" and its bytes in hex, so that no two byte sequences
// read alike.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "wire/commands.h"
#include "wire/frame.h"

namespace frames {

using Bytes = std::vector<std::uint8_t>;

// The speed the program sends with every motion.
inline constexpr int motion_speed = 80;

// Header, command, count low, speed, count high, seven zeros, checksum
// high and low (wire::encode, for a count and a speed written as ints).
wire::Frame encode(std::uint8_t command, int count = 0, int speed = 0);
// The frame a word of the text form stands for; throws std::invalid_argument
// for a word that is not one.
wire::Frame encode(std::string_view word);
// The frames of the words, one after another.
Bytes stream(const std::vector<std::string>& words);
// Puts a frame at the end of a stream.
void append(Bytes& stream, const wire::Frame& frame);

// The text form of one frame's 15 bytes.
std::string text(std::span<const std::uint8_t> frame);
// Every 15 bytes of a stream in the text form; a tail shorter than a frame
// reads "bad" with its bytes.
std::vector<std::string> decode(std::span<const std::uint8_t> stream);

// The fields of a word of the text form, for tests that follow the pen.
wire::Fields fields(std::string_view word);  // throws like encode(word)

// Joins word lists, for expected sequences built from parts.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b);

// "41 5A 31 ..." to bytes, for tables whose bytes are the point.
Bytes from_hex(std::string_view text);
// The same for one frame; bytes not written are zero.
wire::Frame frame_from_hex(std::string_view text);
// The bytes in upper-case hex, a blank between two.
std::string hex(std::span<const std::uint8_t> bytes);

}  // namespace frames
