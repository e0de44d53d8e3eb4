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

#include "line/device_line.h"
#include "line/serial_lock.h"
#include "pc/clock.h"

namespace host {

class SerialDevice final : public DeviceLine {
public:
    // Opens and claims the device in raw mode: the lock file, an advisory
    // lock and TIOCEXCL, so that no other program, root's included, shares
    // it. Refuses what cannot be a plotter line before anything is sent. On
    // failure returns nullptr and sets `error` to a one-line reason. `clock`
    // times the bytes on the wire.
    static std::unique_ptr<SerialDevice> open(const std::string& path, pc::Clock& clock, std::string& error);
    ~SerialDevice() override;

    Presence presence() const override { return presence_; }
    const std::string& node_path() const override { return node_path_; }
    const Departure& departure() const override { return departure_; }
    // Resolves the path again (a by-id link may lead to a new node now) and
    // opens and claims what it leads to as open() does; for a device not
    // there yet, `error` is the open's own reason.
    bool reopen(std::string& error) override;
    // Not for a pseudo-terminal named by its own number, which the next new
    // terminal takes (a link to one, as plotter-sim --link makes, is
    // followed again).
    bool comes_back() const override { return comes_back_; }
    void take_up() override {
        if (presence_ == Presence::back) presence_ = Presence::present;
    }
    void take_as_received(std::uint8_t byte) override;
    // Looks whether the device node the line was opened on is still there
    // (cheap when not `now`).
    void check_node(bool now = false) override;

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
