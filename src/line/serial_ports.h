// The serial devices of this machine, for --list-ports: serial ports that
// have a UART behind them, USB serial adapters and modems, and the lasting
// names udev gives USB adapters under /dev/serial/by-id.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace host {

struct SerialPort {
    std::string path;     // "/dev/ttyUSB0", or a by-id name
    std::string kind;     // "serial port", "USB serial adapter", ...; empty for a by-id name
    std::string target;   // what a by-id name leads to
    std::string uart;     // the UART of a serial port ("16550A"), when known
    std::string driver;   // the kernel driver ("ftdi_sio"), when known
    std::string product;  // the USB device's name and ids, when known
};

// The UART type (PORT_* of linux/serial.h) that TIOCGSERIAL reports for a
// serial port, or -1 when the port cannot be asked (no access, in use).
int uart_type_by_ioctl(const std::filesystem::path& device);

// Where to look; tests give a fake tree and a fake probe.
struct DeviceTree {
    std::filesystem::path dev = "/dev";
    std::filesystem::path sys = "/sys";
    int (*uart_type_of)(const std::filesystem::path& device) = uart_type_by_ioctl;
};

// Serial ports in number order, then USB adapters, USB modems and the
// by-id names. A serial port counts when its UART type (from sysfs, which
// needs no access to the device and does not open it, else from
// TIOCGSERIAL) is known, or, when neither can tell, when sysfs shows a
// device behind it.
std::vector<SerialPort> list_serial_ports(const DeviceTree& tree);

// One line of the listing, as a line of the settings file with what is
// known of the device in its comment:
// "serial = /dev/ttyUSB0  # USB serial adapter, driver ftdi_sio".
std::string port_line(const SerialPort& port);

}  // namespace host
