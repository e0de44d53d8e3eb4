// The link to the plotter's motion controller: a polled driver for the UART
// of the second serial port, the 15-byte command frame with its checksum,
// and the axis commands, which keep the pen position as the sum of the
// steps commanded.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace plotter {

inline constexpr std::uint16_t uart_base = 0x2F8;
inline constexpr std::uint32_t put_timeout = 10;    // ticks, about 0.55 s
inline constexpr std::uint32_t get_timeout = 1000;  // ticks, about 55 s

// Settings, fixed for the whole run.
inline constexpr std::int16_t jog_steps = 40;
inline constexpr std::int16_t lift_steps = 1;
inline constexpr std::uint8_t speed = 80;

// Thirteen 16-bit words: "A", "Z", command character, count low byte,
// speed, count high byte, then seven zero words.
struct CommandFrame {
    std::uint16_t words[13];
};

// What goes on the wire for a frame: the 13 low bytes of its words, then
// their 16-bit sum, high byte first.
inline constexpr std::size_t frame_size = 15;
using EncodedFrame = std::array<std::uint8_t, frame_size>;
EncodedFrame encode_frame(const CommandFrame& frame);

// The pen position in steps, as commanded; wraps modulo 65536.
extern std::int16_t pos_x;
extern std::int16_t pos_y;

// The command characters of the motion frames and of the free frame.
inline constexpr char forward_command = '1';
inline constexpr char back_command = '2';
inline constexpr char left_command = '3';
inline constexpr char right_command = '4';
inline constexpr char down_command = '5';
inline constexpr char up_command = '6';
inline constexpr char free_command = '7';
// How long the pen carriage is given to settle after it is set free.
inline constexpr unsigned free_pause_ms = 500;

// A motion frame with its count and speed, as the motion commands send it.
CommandFrame motion_frame(char command, std::int16_t count, std::uint8_t speed_byte);

extern const CommandFrame start_frame;
// What carriage_free sends.
extern const CommandFrame free_frame;
extern const CommandFrame exit_frame;
// What stop_motion sends: stops the controller.
extern const CommandFrame stop_frame;

// 9600 baud, 8N1, no interrupts, DTR and RTS off; drops a byte left over
// in the receiver.
void uart_open();
void uart_close();
// Drops the byte when the transmitter stays busy for put_timeout ticks.
void uart_put(std::uint8_t byte);
// The received byte, or 0 when none came within get_timeout ticks.
std::uint8_t uart_get();
// Puts the frame's bytes on the wire one after another.
void send_frame(const CommandFrame& frame);

// The motion commands send their frame, wait for the controller's answer
// (or the time-out) and then change the counter by the full count, Y for
// the rails, X for the carriage; down and up change no counter.
void rails_forward(std::int16_t count, std::uint8_t speed_byte);
void rails_back(std::int16_t count, std::uint8_t speed_byte);
void carriage_left(std::int16_t count, std::uint8_t speed_byte);
void carriage_right(std::int16_t count, std::uint8_t speed_byte);
void carriage_down(std::int16_t count, std::uint8_t speed_byte);
void carriage_up(std::int16_t count, std::uint8_t speed_byte);
// Sends the free frame, then pauses 500 ms; no answer is awaited.
void carriage_free();
void stop_motion();

}  // namespace plotter
