// Port access on the current machine: the UART's ports go to its model,
// and every access is recorded when the machine keeps a port log.
#include "pc/ports.h"

#include "pc/machine.h"

namespace pc {

namespace {
bool is_uart(std::uint16_t port) { return port >= com2_base && port < com2_base + 8; }
}  // namespace

std::uint8_t inportb(std::uint16_t port) {
    Machine& m = machine();
    std::uint8_t value = is_uart(port) ? m.uart.read(port - com2_base) : 0xFF;
    if (m.port_log) m.port_log->push_back({false, port, value});
    return value;
}

void outportb(std::uint16_t port, std::uint8_t value) {
    Machine& m = machine();
    if (m.port_log) m.port_log->push_back({true, port, value});
    if (is_uart(port)) m.uart.write(port - com2_base, value);
}

}  // namespace pc
