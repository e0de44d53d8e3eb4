// A serial line over a termios device (a serial port, a USB adapter or a
// pseudo-terminal), claimed exclusively, raw, without flow control, and
// given back at close as it was found.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "line/host_line.h"
#include "line/serial_lock.h"
#include "pc/clock.h"

namespace host {

// Where the device stands: open, gone under the program (its reads or writes
// failed, it hung up, or its node went), or open again once the same path
// leads to a device again, until the host takes it up as present.
enum class Presence { present, gone, back };

// What the device knew of the bytes it had been given when it went: those
// that never reached the kernel (refused by a write that found the device
// gone, or held back while the kernel had no room), and whether the kernel's
// output queue had been seen empty after the last byte it took, so that
// every byte written had left the machine.
struct Departure {
    std::size_t unsent = 0;
    bool queue_drained = true;
    bool all_left() const { return unsent == 0 && queue_drained; }
};

// Why a device named so is not opened again once it has gone.
std::string not_coming_back_text(const std::string& path);

class SerialDevice : public HostLine {
public:
    // Opens and claims the device in raw mode: the lock file, an advisory
    // lock and TIOCEXCL, so that no other program, root's included, shares
    // it. Refuses what cannot be a plotter line before anything is sent. On
    // failure returns nullptr and sets `error` to a one-line reason. `clock`
    // times the bytes on the wire.
    static std::unique_ptr<SerialDevice> open(const std::string& path, pc::Clock& clock, std::string& error);
    ~SerialDevice() override;

    // Called once each time the device goes away under the program.
    std::function<void()> on_gone;

    Presence presence() const { return presence_; }
    // The device node the path led to when it was last opened ("/dev/ttyUSB1").
    const std::string& node_path() const { return node_path_; }
    // What was under way when the device went; meaningful once it is gone.
    const Departure& departure() const { return departure_; }
    // Once gone: resolves the path again (a by-id link may lead to a new
    // node now), opens and claims what it leads to as open() does, and
    // gives it the line settings the UART last set. True when the line is
    // back; else `error` says why not (for a device not there yet, the
    // open's own reason).
    bool reopen(std::string& error);
    // Whether reopen() may ever succeed: not for a pseudo-terminal named by
    // its own number, which the next new terminal takes (a link to one, as
    // plotter-sim --link makes, is followed again).
    bool comes_back() const { return comes_back_; }
    // The host has taken the line up again: back becomes present.
    void take_up() {
        if (presence_ == Presence::back) presence_ = Presence::present;
    }
    // Puts `byte` in front of the program as if the line had received it:
    // the answer to a frame that left whole before the device went, which
    // the device took with it.
    void take_as_received(std::uint8_t byte);
    // Looks whether the device node the line was opened on is still there
    // (at most a few times a second unless `now`; cheap otherwise), and
    // marks the line gone when it is not.
    void check_node(bool now = false);

    void configure(const pc::LineSettings& settings) override;
    bool rx_ready() override;
    std::uint8_t rx() override;
    // Ready once the byte before the last one has left: as the UART's
    // holding register, which takes a byte while the one before it is still
    // shifted out. Left means the wire time at the line's rate has passed
    // and the kernel holds none of our bytes any more.
    bool tx_ready() override;
    void tx(std::uint8_t byte) override;
    std::uint64_t next_event_us() override;
    int poll_fd() const override { return fd_; }

    std::string name() const override { return path_; }
    void close() override;
    bool gone() const override { return presence_ == Presence::gone; }

private:
    SerialDevice(std::string path, pc::Clock& clock);
    // Opens and claims what `path_` leads to now; "" when it holds.
    std::string claim_path();
    void fill();
    bool kernel_queue_empty() const;
    void note_queue_drained();
    void release();
    bool flush_pending();
    bool check_io_error(long result);
    void mark_gone();
    void set_modem_lines(bool dtr, bool rts);

    int fd_ = -1;
    std::string path_;
    pc::Clock& clock_;
    termios found_{};  // the settings at open, put back at close
    UucpLocks locks_;  // none when no lock folder could be written
    bool keeps_lock_while_away_ = true;
    dev_t node_ = 0;  // the device opened, to know it when its node goes
    std::string node_path_;
    bool comes_back_ = true;
    std::uint64_t node_checked_us_ = 0;
    Presence presence_ = Presence::present;
    Departure departure_;
    bool queue_drained_ = true;       // the kernel held none of our bytes when last asked
    std::uint64_t byte_time_us_ = 0;  // 0 until the line has a baud rate
    std::uint64_t wire_free_us_ = 0;  // when the last byte written has gone out
    std::optional<pc::LineSettings> applied_;
    // A byte the kernel refused for the moment: the holding register.
    std::optional<std::uint8_t> pending_;
    std::uint8_t buffer_[64] = {};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace host
