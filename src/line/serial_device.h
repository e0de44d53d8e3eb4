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
#include "pc/wire_timing.h"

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
    // A byte waits once the kernel has one for us, as the last read or poll
    // of the descriptor found (the kernel is asked again only when a poll
    // said it had something, or when nothing has been heard for a while).
    bool rx_ready() override;
    std::uint8_t rx() override;
    // Ready once the byte before the last one has left: as the UART's
    // holding register, which takes a byte while the one before it is still
    // shifted out, and once ready stays so until a byte is written. Left
    // means the wire time at the line's rate has passed; a device that
    // counts our bytes in its queue (not a pseudo-terminal) moves that time
    // back when it is behind. Not ready while the kernel refuses the held
    // bytes.
    bool tx_ready() override;
    // Writes the byte at once when its time on the wire has come (an idle
    // line), else holds it until that time or send_held(), so that the
    // bytes the program hands over while the machine's time runs ahead go
    // to the kernel in one write. A byte given with the hold full is lost,
    // as one written to a full holding register.
    void tx(std::uint8_t byte) override;
    std::uint64_t next_event_us() override;
    // Input is told by the descriptor alone.
    std::uint64_t next_input_us() override;
    int poll_fd() const override { return fd_; }
    void send_held() override;
    std::size_t bytes_held() const override { return out_count_; }
    void input_polled(bool readable) override;
    std::uint64_t settled_us() override;

    std::string name() const override { return path_; }
    void close() override;

private:
    SerialDevice(std::string path, pc::Clock& clock);
    // Opens and claims what `path_` leads to now; "" when it holds.
    std::string claim_path();
    void fill();
    void note_quiet();
    bool input_quiet() const;
    std::uint64_t wire_now_us();
    void send_due();
    void look_around();
    void fall_behind(std::uint64_t us);
    void check_kernel_pace();
    void note_queue_drained();
    void release();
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
    // A pseudo-terminal's far end has what we write at once: no queue of
    // ours to ask about.
    bool is_pty_ = false;
    std::uint64_t node_checked_us_ = 0;
    Presence presence_ = Presence::present;
    Departure departure_;
    bool queue_drained_ = true;  // every byte written had left the machine when last known
    pc::WireTiming wire_;        // the UART's transmitter, on the machine's time
    std::uint64_t settled_us_ = 0;
    std::optional<pc::LineSettings> applied_;
    // Bytes taken and not yet written: held until their time on the wire,
    // or refused by the kernel for the moment (the holding register full).
    std::uint8_t out_[64] = {};
    std::size_t out_count_ = 0;
    std::uint64_t out_due_us_ = 0;  // when the first of them starts on the wire
    bool refused_ = false;
    bool ready_ = false;  // tx_ready() said so, and no byte has been written since
    std::uint8_t buffer_[64] = {};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
    // The kernel had no input for us when last asked, at that host time.
    bool quiet_ = false;
    std::uint64_t quiet_since_us_ = 0;
};

}  // namespace host
