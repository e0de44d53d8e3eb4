// The link to the plotter's motion controller: UART driver, frames and the
// axis commands that keep the pen position.
#include "plotter/link.h"

#include "pc/diagnostics.h"
#include "pc/host_turn.h"
#include "pc/ports.h"
#include "pc/timer.h"

namespace plotter {

std::int16_t pos_x = 0;
std::int16_t pos_y = 0;

namespace {

// 8250 registers as offsets from uart_base. With DLAB set, offset 0 is DLL
// and offset 1 is DLM.
constexpr std::uint16_t reg_data = 0;  // RBR on read, THR on write
constexpr std::uint16_t reg_ier = 1;
constexpr std::uint16_t reg_lcr = 3;
constexpr std::uint16_t reg_mcr = 4;
constexpr std::uint16_t reg_lsr = 5;

constexpr std::uint8_t lsr_data_ready = 0x01;
constexpr std::uint8_t lsr_thr_empty = 0x20;
constexpr std::uint8_t lcr_dlab = 0x80;
constexpr std::uint8_t lcr_8n1 = 0x03;
// 1 843 200 Hz / (16 * 12) = 9600 baud.
constexpr std::uint16_t baud_divisor = 12;

constexpr CommandFrame make_frame(char command, std::uint16_t word3 = 0) {
    CommandFrame frame{};
    frame.words[0] = 'A';
    frame.words[1] = 'Z';
    frame.words[2] = static_cast<std::uint16_t>(command);
    frame.words[3] = word3;
    return frame;
}

std::uint8_t read_register(std::uint16_t reg) {
    return pc::inportb(static_cast<std::uint16_t>(uart_base + reg));
}

void write_register(std::uint16_t reg, std::uint8_t value) {
    pc::outportb(static_cast<std::uint16_t>(uart_base + reg), value);
}

// Polls LSR until a bit of `mask` is set (true) or `timeout` ticks have
// passed (false). The status is tested before each time check, so a ready
// port is served at once, and a byte that came while the program could not
// run (stopped, or waiting long for its turn) is taken rather than timed
// out; a turn that finds it not ready idles until the next tick or until
// the line can serve, so waiting burns no CPU.
bool wait_for_status(std::uint8_t mask, std::uint32_t timeout, pc::WakeOn wake) {
    const std::uint32_t start = pc::bios_ticks();
    for (;;) {
        if (read_register(reg_lsr) & mask) return true;
        // Unsigned 32-bit difference: right across a wrap of the counter.
        if (pc::bios_ticks() - start >= timeout) return false;
        pc::idle(wake);
    }
}

// Sends a motion frame with its count and speed, then waits for the
// controller's answer. The answer only paces the commands: neither its
// value nor a time-out changes anything.
void run_motion(char command, std::int16_t count, std::uint8_t speed_byte) {
    send_frame(motion_frame(command, count, speed_byte));
    pc::note_reply_wait(true);
    uart_get();
    pc::note_reply_wait(false);
}

// The counters wrap modulo 65536. The sum is formed in int, where it cannot
// overflow, and its conversion back to 16 bits is defined to wrap.
std::int16_t wrapped(int value) { return static_cast<std::int16_t>(value); }

}  // namespace

const CommandFrame start_frame = make_frame('0', 1);
const CommandFrame free_frame = make_frame(free_command);
const CommandFrame exit_frame = make_frame('0');
const CommandFrame stop_frame = make_frame('0');

static_assert(std::size(CommandFrame{}.words) + 2 == frame_size, "the words, then the checksum");

CommandFrame motion_frame(char command, std::int16_t count, std::uint8_t speed_byte) {
    const auto bits = static_cast<std::uint16_t>(count);  // two's complement form
    CommandFrame frame = make_frame(command, static_cast<std::uint16_t>(bits & 0xFF));
    frame.words[4] = speed_byte;
    frame.words[5] = bits >> 8;
    return frame;
}

EncodedFrame encode_frame(const CommandFrame& frame) {
    EncodedFrame bytes{};
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < std::size(frame.words); ++i) {
        sum = static_cast<std::uint16_t>(sum + frame.words[i]);
        bytes[i] = static_cast<std::uint8_t>(frame.words[i] & 0xFF);
    }
    bytes[frame_size - 2] = static_cast<std::uint8_t>(sum >> 8);
    bytes[frame_size - 1] = static_cast<std::uint8_t>(sum & 0xFF);
    return bytes;
}

void uart_open() {
    write_register(reg_lcr, lcr_dlab);
    write_register(reg_data, baud_divisor & 0xFF);  // DLL
    write_register(reg_ier, baud_divisor >> 8);     // DLM
    write_register(reg_lcr, lcr_8n1);
    write_register(reg_ier, 0x00);
    write_register(reg_mcr, 0x00);
    // Clears a byte left over in the receiver, so that it cannot end the
    // first reply wait.
    read_register(reg_data);
}

void uart_close() {
    write_register(reg_ier, 0x00);
    write_register(reg_mcr, 0x00);
}

void uart_put(std::uint8_t byte) {
    if (wait_for_status(lsr_thr_empty, put_timeout, pc::WakeOn::serial_output))
        write_register(reg_data, byte);
    else
        pc::note_byte_dropped(byte);
}

std::uint8_t uart_get() {
    if (wait_for_status(lsr_data_ready, get_timeout, pc::WakeOn::serial_input))
        return read_register(reg_data);
    pc::note_reply_timeout();
    return 0;
}

void send_frame(const CommandFrame& frame) {
    pc::frame_start_turn();
    for (std::uint8_t byte : encode_frame(frame)) uart_put(byte);
}

void rails_forward(std::int16_t count, std::uint8_t speed_byte) {
    run_motion(forward_command, count, speed_byte);
    pos_y = wrapped(pos_y + count);
}

void rails_back(std::int16_t count, std::uint8_t speed_byte) {
    run_motion(back_command, count, speed_byte);
    pos_y = wrapped(pos_y - count);
}

void carriage_left(std::int16_t count, std::uint8_t speed_byte) {
    run_motion(left_command, count, speed_byte);
    pos_x = wrapped(pos_x - count);
}

void carriage_right(std::int16_t count, std::uint8_t speed_byte) {
    run_motion(right_command, count, speed_byte);
    pos_x = wrapped(pos_x + count);
}

void carriage_down(std::int16_t count, std::uint8_t speed_byte) {
    run_motion(down_command, count, speed_byte);
}

void carriage_up(std::int16_t count, std::uint8_t speed_byte) { run_motion(up_command, count, speed_byte); }

void carriage_free() {
    send_frame(free_frame);
    pc::delay(free_pause_ms);
}

void stop_motion() { send_frame(stop_frame); }

}  // namespace plotter
