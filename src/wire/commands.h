// The command bytes of the frames (byte 2), each under one name, with the
// two texts a command is written in: its name in a trace ("rails_forward")
// and its word on the status row and in the tests' frame lists ("F").
#pragma once

#include <cstdint>

namespace wire {

// Stop, with a count of 0; with a count of 1 the same byte is the start
// frame that the program sends first.
inline constexpr std::uint8_t stop_start = '0';
inline constexpr std::uint8_t rails_forward = '1';   // +Y
inline constexpr std::uint8_t rails_back = '2';      // -Y
inline constexpr std::uint8_t carriage_left = '3';   // -X
inline constexpr std::uint8_t carriage_right = '4';  // +X
inline constexpr std::uint8_t carriage_down = '5';   // the pen carriage lowered by the count
inline constexpr std::uint8_t carriage_up = '6';     // and raised
inline constexpr std::uint8_t carriage_free = '7';   // the pen set down on the paper

// The count that makes stop's byte the start frame.
inline constexpr std::int16_t start_count = 1;

struct Command {
    std::uint8_t byte;
    const char* name;
    const char* word;
    // Answered with one byte once done; moves the pen by the count.
    bool motion;
};

// Every command; the start frame is stop's, told apart by its count.
inline constexpr Command commands[] = {
    {rails_forward, "rails_forward", "F", true},     {rails_back, "rails_back", "B", true},
    {carriage_left, "carriage_left", "L", true},     {carriage_right, "carriage_right", "R", true},
    {carriage_down, "carriage_down", "down", true},  {carriage_up, "carriage_up", "up", true},
    {carriage_free, "carriage_free", "free", false}, {stop_start, "stop", "stop", false},
};
inline constexpr const char* start_name = "start";  // the start frame's name and word alike

// The command a byte stands for; null for a byte that is none.
const Command* command_of(std::uint8_t byte);
bool is_motion(std::uint8_t byte);

}  // namespace wire
