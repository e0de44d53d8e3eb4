// --list-ports against a fake /dev and /sys: which ttys count as serial
// ports, what is said of each, the by-id names, and the order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "line/serial_ports.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;

// What the fake TIOCGSERIAL says of each device, and whom it was asked of.
std::map<std::string, int> probe_answers;
std::set<std::string> probed;

int fake_probe(const fs::path& device) {
    probed.insert(device.filename().string());
    const auto answer = probe_answers.find(device.filename().string());
    return answer == probe_answers.end() ? -1 : answer->second;
}

class SerialPorts : public ::testing::Test {
protected:
    void SetUp() override {
        tree = {root / "dev", root / "sys", fake_probe};
        fs::create_directories(tree.dev);
        fs::create_directories(tree.sys / "class" / "tty");
        probe_answers.clear();
        probed.clear();
    }

    void device_node(const std::string& name) const { std::ofstream(tree.dev / name).put('\0'); }
    fs::path tty_class(const std::string& name) const {
        const fs::path dir = tree.sys / "class" / "tty" / name;
        fs::create_directories(dir);
        return dir;
    }
    // A sysfs device folder (under sys/devices) that the tty's "device" leads to.
    fs::path tty_device(const std::string& name, const std::string& device_path) const {
        const fs::path device = tree.sys / "devices" / device_path;
        fs::create_directories(device);
        fs::create_symlink(fs::relative(device, tty_class(name)), tty_class(name) / "device");
        return device;
    }
    static void driver(const fs::path& device, const std::string& bus, const std::string& name) {
        fs::create_symlink("../../../../bus/" + bus + "/drivers/" + name, device / "driver");
    }
    static void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text << '\n'; }
    static void usb_device(const fs::path& dir, const std::string& vendor, const std::string& product_id,
                           const std::string& name) {
        write(dir / "idVendor", vendor);
        write(dir / "idProduct", product_id);
        if (!name.empty()) write(dir / "product", name);
    }
    void by_id(const std::string& name, const std::string& target) const {
        fs::create_directories(tree.dev / "serial" / "by-id");
        fs::create_symlink(target, tree.dev / "serial" / "by-id" / name);
    }
    std::vector<std::string> listing() const {
        std::vector<std::string> lines;
        for (const host::SerialPort& port : host::list_serial_ports(tree)) {
            std::string line = host::port_line(port);
            for (std::size_t at; (at = line.find(tree.dev.string())) != std::string::npos;)
                line.replace(at, tree.dev.string().size(), "/dev");
            lines.push_back(line);
        }
        return lines;
    }

    test::TempDir folder{"serial-ports"};
    const fs::path root = folder.path();
    host::DeviceTree tree;
};

TEST_F(SerialPorts, NothingThereListsNothing) {
    EXPECT_TRUE(listing().empty());
    tree.dev = root / "no-such-dev";
    EXPECT_TRUE(listing().empty());
}

TEST_F(SerialPorts, SerialPortsCountWhenTheyHaveAUart) {
    for (const char* name : {"ttyS0", "ttyS1", "ttyS2", "ttyS3", "ttyS4", "ttyS10", "tty0", "ttyS", "ttySx"})
        device_node(name);
    // A port of a newer kernel: the serial core's port and controller
    // devices sit between the tty and the hardware's driver.
    const fs::path port = tty_device("ttyS0", "pnp0/00:00/00:00:0/00:00:0.0");
    driver(port, "serial-base", "port");
    driver(port.parent_path(), "serial-base", "ctrl");
    driver(port.parent_path().parent_path(), "pnp", "serial");
    write(tty_class("ttyS0") / "type", "4");
    // One of the placeholders the kernel makes for ports that may not exist.
    tty_device("ttyS1", "platform/serial8250/tty/ttyS1");
    write(tty_class("ttyS1") / "type", "0");
    probe_answers = {{"ttyS2", 3}, {"ttyS4", 0}};
    // Nothing can be asked of ttyS10 (no access), but sysfs shows a device.
    driver(tty_device("ttyS10", "pnp0/00:05"), "pnp", "serial");

    EXPECT_EQ(listing(), (std::vector<std::string>{
                             "serial = /dev/ttyS0  # serial port, UART 16550A, driver serial",
                             "serial = /dev/ttyS2  # serial port, UART 16550",
                             "serial = /dev/ttyS10  # serial port, driver serial",
                         }));
    // Where sysfs knows the UART, the device is not opened.
    EXPECT_EQ(probed, (std::set<std::string>{"ttyS2", "ttyS3", "ttyS4", "ttyS10"}));
}

TEST_F(SerialPorts, UsbDevicesShowTheirDriverAndProductAndTheByIdNamesTheirTargets) {
    for (const char* name : {"ttyUSB0", "ttyUSB1", "ttyACM0", "ttyUSB10"}) device_node(name);
    const fs::path adapter = tty_device("ttyUSB0", "pci0000:00/usb1/1-2/1-2:1.0/ttyUSB0");
    driver(adapter, "usb-serial", "ftdi_sio");
    usb_device(adapter.parent_path().parent_path(), "0403", "6001", "FT232R USB UART");
    const fs::path modem = tty_device("ttyACM0", "pci0000:00/usb1/1-3/1-3:1.0");
    driver(modem, "usb", "cdc_acm");
    usb_device(modem.parent_path(), "2341", "0043", "Arduino Uno");
    // No name of its own: the ids are all there is; the hub above has one.
    const fs::path bare = tty_device("ttyUSB1", "pci0000:00/usb1/1-4/1-4:1.0/ttyUSB1");
    usb_device(bare.parent_path().parent_path(), "1a86", "7523", "");
    usb_device(root / "sys" / "devices" / "pci0000:00" / "usb1", "1d6b", "0002", "xHCI Host Controller");
    by_id("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", "../../ttyUSB0");
    by_id("usb-Arduino__www.arduino.cc__0043_85736323838351F0E1A1-if00", "../../ttyACM0");
    by_id("absolute", "/dev/ttyUSB1");

    EXPECT_EQ(
        listing(),
        (std::vector<std::string>{
            "serial = /dev/ttyUSB0  # USB serial adapter, driver ftdi_sio, FT232R USB UART (0403:6001)",
            "serial = /dev/ttyUSB1  # USB serial adapter, USB 1a86:7523",
            "serial = /dev/ttyUSB10  # USB serial adapter",
            "serial = /dev/ttyACM0  # USB modem (CDC ACM), driver cdc_acm, Arduino Uno (2341:0043)",
            "serial = /dev/serial/by-id/absolute  # -> /dev/ttyUSB1",
            "serial = /dev/serial/by-id/usb-Arduino__www.arduino.cc__0043_85736323838351F0E1A1-if00  # -> "
            "/dev/ttyACM0",
            "serial = /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0  # -> /dev/ttyUSB0",
        }));
    EXPECT_TRUE(probed.empty());  // only serial ports are asked for their UART
}

}  // namespace
