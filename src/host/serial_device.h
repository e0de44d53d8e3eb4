// A serial line over a termios device (a serial port, a USB adapter or a
// pseudo-terminal), claimed exclusively, raw, without flow control.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/host_line.h"

namespace host {

class SerialDevice : public HostLine {
public:
    // Opens and claims the device in raw mode. On failure returns nullptr and
    // sets `error` to a one-line reason.
    static std::unique_ptr<SerialDevice> open(const std::string& path, std::string& error);
    ~SerialDevice() override;

    // Called once when the device goes away under the program.
    std::function<void()> on_gone;

    void configure(const pc::LineSettings& settings) override;
    bool rx_ready() override;
    std::uint8_t rx() override;
    bool tx_ready() override;
    void tx(std::uint8_t byte) override;
    int poll_fd() const override { return fd_; }

    std::string name() const override { return path_; }
    void close() override;
    bool gone() const override { return gone_; }

private:
    SerialDevice(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    void fill();
    bool flush_pending();
    bool check_io_error(long result);
    void mark_gone();
    void set_modem_lines(bool dtr, bool rts);

    int fd_;
    std::string path_;
    bool gone_ = false;
    std::optional<pc::LineSettings> applied_;
    // A byte the kernel refused for the moment: the holding register.
    std::optional<std::uint8_t> pending_;
    std::uint8_t buffer_[64] = {};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace host
