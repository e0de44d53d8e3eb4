// A serial line over a termios device (a serial port, a USB adapter or a
// pseudo-terminal), claimed exclusively, raw, without flow control, and
// given back at close as it was found.
#pragma once

#include <termios.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/host_line.h"
#include "pc/clock.h"

namespace host {

class SerialDevice : public HostLine {
public:
    // Opens and claims the device in raw mode: the lock file, an advisory
    // lock and TIOCEXCL, so that no other program, root's included, shares
    // it. Refuses what cannot be a plotter line before anything is sent. On
    // failure returns nullptr and sets `error` to a one-line reason. `clock`
    // times the bytes on the wire.
    static std::unique_ptr<SerialDevice> open(const std::string& path, pc::Clock& clock, std::string& error);
    ~SerialDevice() override;

    // Called once when the device goes away under the program.
    std::function<void()> on_gone;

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
    bool gone() const override { return gone_; }

private:
    SerialDevice(int fd, std::string path, pc::Clock& clock, const termios& found, std::string lock_file);
    void fill();
    bool kernel_queue_empty() const;
    void release();
    bool flush_pending();
    bool check_io_error(long result);
    void mark_gone();
    void set_modem_lines(bool dtr, bool rts);

    int fd_;
    std::string path_;
    pc::Clock& clock_;
    termios found_;          // the settings at open, put back at close
    std::string lock_file_;  // ours, or "" when no lock folder could be written
    bool gone_ = false;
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
