/*
 * Maps register reads and writes onto the attached line. Registers 0 and 1 change meaning with the
 * divisor latch bit in LCR: data and interrupt enable when it is clear, the two divisor halves
 * when it is set. The model buffers no bytes itself and asks the line for readiness at each
 * access, while writes to the divisor, LCR and MCR send the line fresh settings.
 */
#include "pc/uart8250.h"

namespace pc {

namespace {
enum Reg { rbr_thr = 0, ier_dlm = 1, iir = 2, lcr_reg = 3, mcr_reg = 4, lsr = 5, msr = 6, scr = 7 };
constexpr std::uint8_t lsr_data_ready = 0x01;
constexpr std::uint8_t lsr_thr_empty = 0x20;
constexpr std::uint8_t lsr_tx_empty = 0x40;
}  // namespace

std::uint8_t Uart8250::read(int reg) {
    switch (reg) {
        case rbr_thr:
            if (dlab()) return divisor_ & 0xFF;
            // With nothing waiting the read gives 0 and no event, so a caller must check LSR first
            // to tell that from a received zero.
            if (line_ && line_->rx_ready()) {
                std::uint8_t byte = line_->rx();
                if (on_received) on_received(byte);
                return byte;
            }
            return 0;
        case ier_dlm:
            return dlab() ? divisor_ >> 8 : ier_;
        case iir:
            return 0x01;  // no interrupt pending
        case lcr_reg:
            return lcr_;
        case mcr_reg:
            return mcr_;
        case lsr: {
            std::uint8_t status = 0;
            if (line_ && line_->rx_ready()) status |= lsr_data_ready;
            // Without a line the transmitter looks empty, so a loop polling for it ends; bytes
            // written then go nowhere and on_sent is not called.
            if (!line_ || line_->tx_ready()) status |= lsr_thr_empty | lsr_tx_empty;
            return status;
        }
        case msr:
            return 0;
        case scr:
            return scratch_;
        default:
            return 0xFF;
    }
}

void Uart8250::write(int reg, std::uint8_t value) {
    switch (reg) {
        case rbr_thr:
            if (dlab()) {
                // Each half is pushed by itself, so the line sees a rate in between: from 0, low
                // byte 0x80 gives 900 baud, then high byte 0x01 makes 384, or 300 baud.
                divisor_ = static_cast<std::uint16_t>((divisor_ & 0xFF00) | value);
                push_settings();
            } else if (line_ && line_->tx_ready()) {
                line_->tx(value);
                if (on_sent) on_sent(value);
            }
            // A byte written while the holding register is full is lost.
            break;
        case ier_dlm:
            if (dlab()) {
                divisor_ = static_cast<std::uint16_t>((divisor_ & 0x00FF) | (value << 8));
                push_settings();
            } else {
                ier_ = value & 0x0F;
            }
            break;
        case lcr_reg:
            lcr_ = value;
            push_settings();
            break;
        case mcr_reg:
            mcr_ = value & 0x1F;
            push_settings();
            break;
        case scr:
            scratch_ = value;
            break;
        default:
            break;
    }
}

LineSettings Uart8250::settings() const {
    LineSettings s;
    // Divisor 12 gives 1843200 / 192 = 9600 baud; the test avoids dividing by zero.
    s.baud = divisor_ ? uart_clock_hz / (16u * divisor_) : 0;
    // LCR 0x1B, for example, reads as 8 data bits, 1 stop bit and even parity.
    s.data_bits = 5 + (lcr_ & 0x03);
    s.stop_bits = (lcr_ & 0x04) ? 2 : 1;
    if (!(lcr_ & 0x08))
        s.parity = 'N';
    else if (lcr_ & 0x20)
        s.parity = (lcr_ & 0x10) ? 'S' : 'M';
    else
        s.parity = (lcr_ & 0x10) ? 'E' : 'O';
    s.break_on = lcr_ & 0x40;
    s.dtr = mcr_ & 0x01;
    s.rts = mcr_ & 0x02;
    return s;
}

void Uart8250::push_settings() {
    // Attaching a line pushes nothing; it learns the settings at the next register write that
    // changes them.
    if (line_) line_->configure(settings());
}

}  // namespace pc
