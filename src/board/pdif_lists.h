// Number lists of the board file and the two coordinate stores they fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace board {

// First sizes of the stores; both grow when a board needs more.
inline constexpr std::size_t pin_store_bytes = 4000;
inline constexpr std::size_t wire_store_bytes = 6784;

// Pins of the definition being read, pin i at floats 2i and 2i + 1, then the
// placement point of the instance being plotted.
extern float* pin_store;
extern std::size_t pin_capacity;  // floats
extern std::size_t pin_next;      // float index of the next value
// Pin lines of the definition read last.
extern std::int32_t pin_count;
// Rotation code of the instance being plotted; 0 to 3 have a meaning.
extern std::uint8_t rotation;

// WireRecords one behind the other.
extern float* wire_store;
extern std::size_t wire_capacity;  // floats
extern std::size_t wire_next;      // float index: writing, later reading
extern std::uint32_t wire_count;

// A record of wire_store: its point count, the number of its values divided
// by 2.0 (so it ends in .5 when that number is odd), then the values in list
// order: x1, y1, x2, y2, ...
struct WireRecord {
    float point_count;
    const float* values;
};

// The record that starts at float `at` of wire_store.
WireRecord wire_record(std::size_t at);
// How many values the record holds.
std::size_t record_values(const WireRecord& record);

// Obtain the first block of a store (nullptr when the heap has none) and
// release it; obtaining also resets the store's counters.
bool obtain_pin_store();
void release_pin_store();
bool obtain_wire_store();
void release_wire_store();

// The value of one token: from its last character back, each character adds
// (c - 48) * 10^k and a '-' negates what stands behind it, the value rounded
// to single precision after every step.
float token_value(const char* token, std::size_t length);

// Number of tokens in a text: every blank ends one, and so does the end.
std::size_t count_tokens(const char* text);

inline constexpr std::int16_t write_in_place = 1;
inline constexpr std::size_t every_value = std::numeric_limits<std::size_t>::max();

// Converts the tokens of `text` into pin_store from pin_next on. Mode 1
// leaves pin_next where it was, any other mode moves it behind the values.
// With `values` given, exactly that many floats are written: the first
// tokens, missing ones as 0. False when the store could not grow.
[[nodiscard]] bool parse_point_list(const char* text, std::int16_t mode, std::size_t values = every_value);

// Appends one WireRecord of all tokens of `text` at wire_next and counts it.
// False, with nothing written or counted, when the store could not grow.
[[nodiscard]] bool parse_wire(const char* text);

}  // namespace board
