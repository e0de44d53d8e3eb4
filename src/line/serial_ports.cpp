#include "line/serial_ports.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <system_error>

namespace host {

namespace fs = std::filesystem;

namespace {

struct DeviceFamily {
    const char* prefix;
    const char* kind;
};

// In the order the listing gives them.
constexpr DeviceFamily families[] = {
    {"ttyS", "serial port"},
    {"ttyUSB", "USB serial adapter"},
    {"ttyACM", "USB modem (CDC ACM)"},
};

constexpr const char* uart_names[] = {"unknown", "8250",  "16450",    "16550",  "16550A", "Cirrus", "16650",
                                      "16650V2", "16750", "Startech", "16C950", "16654",  "16850",  "RSA"};

// The number after the family's prefix, or -1 when the name is not of it.
long device_number(const std::string& name, const std::string& prefix) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    long number = 0;
    for (std::size_t i = prefix.size(); i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])) || number > 1'000'000) return -1;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

std::string first_line(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// The tty's device in sysfs, or empty when it has none.
fs::path sysfs_device(const DeviceTree& tree, const std::string& name) {
    std::error_code ec;
    fs::path device = fs::canonical(tree.sys / "class" / "tty" / name / "device", ec);
    return ec ? fs::path() : device;
}

// Newer kernels put the serial core's own port and controller devices
// between a serial port and its hardware; the hardware's driver says more.
std::string driver_of(fs::path device) {
    for (int level = 0; level < 3 && !device.empty(); ++level, device = device.parent_path()) {
        std::error_code ec;
        const fs::path driver = fs::read_symlink(device / "driver", ec);
        if (ec) continue;
        if (driver.string().find("/serial-base/") == std::string::npos) return driver.filename().string();
    }
    return {};
}

// The USB device a tty belongs to: the first folder above the tty's device
// with a vendor id (the device itself for a modem, one up for an adapter).
fs::path usb_device_of(fs::path device) {
    for (int level = 0; level < 3 && !device.empty(); ++level, device = device.parent_path()) {
        std::error_code ec;
        if (fs::exists(device / "idVendor", ec)) return device;
    }
    return {};
}

// "FT232R USB UART (0403:6001)": the USB device's own name and ids.
std::string usb_product(const fs::path& device) {
    const fs::path usb = usb_device_of(device);
    if (usb.empty()) return {};
    const std::string ids = first_line(usb / "idVendor") + ":" + first_line(usb / "idProduct");
    const std::string product = first_line(usb / "product");
    return product.empty() ? "USB " + ids : product + " (" + ids + ")";
}

std::string uart_name(int type) {
    if (type >= 0 && type < static_cast<int>(std::size(uart_names))) return uart_names[type];
    return "type " + std::to_string(type);
}

// The UART type from sysfs, else from the probe; -1 when neither can tell.
int uart_type(const DeviceTree& tree, const std::string& name, const fs::path& dev_path) {
    const std::string text = first_line(tree.sys / "class" / "tty" / name / "type");
    if (!text.empty() && std::all_of(text.begin(), text.end(),
                                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return std::stoi(text);
    return tree.uart_type_of ? tree.uart_type_of(dev_path) : -1;
}

// Fills in what is known of one tty; false when it is a serial port
// without a UART (one of the placeholders the kernel makes).
bool describe(const DeviceTree& tree, const DeviceFamily& family, SerialPort& port) {
    const std::string name = fs::path(port.path).filename().string();
    const fs::path device = sysfs_device(tree, name);
    port.kind = family.kind;
    port.driver = driver_of(device);
    port.product = usb_product(device);
    if (std::string(family.prefix) != "ttyS") return true;
    const int type = uart_type(tree, name, port.path);
    if (type == PORT_UNKNOWN) return false;
    if (type > 0) port.uart = uart_name(type);
    return type > 0 || !device.empty();
}

std::vector<SerialPort> ttys(const DeviceTree& tree) {
    std::vector<std::pair<std::pair<std::size_t, long>, SerialPort>> found;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(tree.dev, ec)) {
        const std::string name = entry.path().filename().string();
        for (std::size_t f = 0; f < std::size(families); ++f) {
            const long number = device_number(name, families[f].prefix);
            if (number < 0) continue;
            SerialPort port;
            port.path = entry.path().string();
            if (describe(tree, families[f], port)) found.push_back({{f, number}, port});
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<SerialPort> ports;
    for (auto& [order, port] : found) ports.push_back(std::move(port));
    return ports;
}

std::vector<SerialPort> by_id_names(const DeviceTree& tree) {
    std::vector<SerialPort> names;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(tree.dev / "serial" / "by-id", ec)) {
        std::error_code link_ec;
        const fs::path target = fs::read_symlink(entry.path(), link_ec);
        if (link_ec) continue;
        SerialPort port;
        port.path = entry.path().string();
        port.target =
            (target.is_absolute() ? target : entry.path().parent_path() / target).lexically_normal().string();
        names.push_back(port);
    }
    std::sort(names.begin(), names.end(),
              [](const SerialPort& a, const SerialPort& b) { return a.path < b.path; });
    return names;
}

}  // namespace

int uart_type_by_ioctl(const fs::path& device) {
    // O_NONBLOCK: a port without carrier would block the open otherwise.
    const int fd = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    serial_struct info{};
    const int result = ::ioctl(fd, TIOCGSERIAL, &info);
    ::close(fd);
    return result == 0 ? info.type : -1;
}

std::vector<SerialPort> list_serial_ports(const DeviceTree& tree) {
    std::vector<SerialPort> ports = ttys(tree);
    std::vector<SerialPort> names = by_id_names(tree);
    ports.insert(ports.end(), names.begin(), names.end());
    return ports;
}

std::string port_line(const SerialPort& port) {
    std::string details = port.kind;
    if (!port.target.empty()) details = "-> " + port.target;
    if (!port.uart.empty()) details += ", UART " + port.uart;
    if (!port.driver.empty()) details += ", driver " + port.driver;
    if (!port.product.empty()) details += ", " + port.product;
    return "serial = " + port.path + "  # " + details;
}

}  // namespace host
