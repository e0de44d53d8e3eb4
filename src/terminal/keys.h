// Keys as the PC keyboard delivers them: the names that --keys accepts, and
// the bytes that the terminal's keys become.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace host {

using KeyBytes = std::vector<std::uint8_t>;

// The keys the host takes while a command runs, which the menu ignores:
// Space asks for a pause and continues, Esc (while paused) ends the command.
inline constexpr std::uint8_t hold_continue_key = ' ';
inline constexpr std::uint8_t hold_end_key = 27;

// A key a script presses while a command runs, once `frames` frames have
// gone out since start-up ("space@120").
struct TimedKey {
    std::uint64_t frames;
    std::uint8_t key;
};

// Parses a comma-separated list such as "down,down,enter,x,comma" into the
// bytes the keyboard would deliver. On a bad entry returns false and sets
// `error` to a one-line reason; an empty list is no keys.
bool parse_key_list(std::string_view list, KeyBytes& out, std::string& error);
// The same, with timed keys ("space@120", "esc@130") taken into `timed` in
// the order given.
bool parse_key_list(std::string_view list, KeyBytes& out, std::vector<TimedKey>* timed, std::string& error);

// The names parse_key_list knows, for the help text.
std::string key_names();

// The PC bytes of one key as ncurses' get_wch reports it: `is_key_code` when
// get_wch returned KEY_CODE_YES. Empty when the PC keyboard has no such key
// (or code page 866 no such character).
KeyBytes pc_key_bytes(bool is_key_code, std::uint32_t code);

}  // namespace host
