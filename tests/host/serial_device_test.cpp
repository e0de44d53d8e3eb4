// The termios serial line, against a pseudo-terminal whose master side
// stands for the plotter: raw bytes both ways, the line settings the UART
// asks for, and a peer that goes away.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>

#include "host/serial_device.h"

namespace {

class SerialDeviceOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        path = ptsname(master);
        std::string error;
        device = host::SerialDevice::open(path, error);
        ASSERT_TRUE(device) << error;
        device->on_gone = [this] { ++gone_calls; };
    }
    void TearDown() override {
        device.reset();
        if (master >= 0) close(master);
    }

    // What the peer has received, waiting up to a second for `count` bytes.
    std::string peer_reads(std::size_t count) {
        std::string got;
        while (got.size() < count) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) break;
            char buffer[64];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }

    bool wait_rx() {
        for (int i = 0; i < 100; ++i) {
            if (device->rx_ready()) return true;
            pollfd p{device->poll_fd(), POLLIN, 0};
            poll(&p, 1, 10);
        }
        return false;
    }

    int master = -1;
    std::string path;
    std::unique_ptr<host::SerialDevice> device;
    int gone_calls = 0;
};

// Carriage returns, XON/XOFF, Ctrl-C and 0xFF are data, not line discipline.
TEST_F(SerialDeviceOnPty, BytesPassUnchangedBothWays) {
    const std::string bytes = {'\x41', '\x0D', '\x0A', '\x11', '\x13', '\x03', '\x7F', '\xFF', '\x00'};
    for (char c : bytes) {
        ASSERT_TRUE(device->tx_ready());
        device->tx(static_cast<std::uint8_t>(c));
    }
    EXPECT_EQ(peer_reads(bytes.size()), bytes);

    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    std::string got;
    while (got.size() < bytes.size() && wait_rx()) got += static_cast<char>(device->rx());
    EXPECT_EQ(got, bytes);
    EXPECT_FALSE(device->rx_ready());
}

TEST_F(SerialDeviceOnPty, TakesTheUartsLineSettings) {
    pc::LineSettings s;
    s.baud = 9600;
    s.data_bits = 8;
    s.parity = 'N';
    s.stop_bits = 1;
    device->configure(s);
    termios t{};
    ASSERT_EQ(tcgetattr(device->poll_fd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_NE(t.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);

    // While the divisor is being written the UART has no baud rate; the
    // device keeps the speed it has. (A pty keeps 8 bits, no parity.)
    s.baud = 0;
    device->configure(s);
    ASSERT_EQ(tcgetattr(device->poll_fd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
    s.baud = 19200;
    s.stop_bits = 2;
    device->configure(s);
    ASSERT_EQ(tcgetattr(device->poll_fd(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
}

TEST_F(SerialDeviceOnPty, PeerGoingAwayMarksTheLineGoneOnce) {
    close(master);
    master = -1;
    EXPECT_FALSE(device->rx_ready());
    EXPECT_TRUE(device->gone());
    EXPECT_EQ(device->poll_fd(), -1);
    EXPECT_FALSE(device->tx_ready());
    EXPECT_FALSE(device->rx_ready());
    EXPECT_EQ(gone_calls, 1);
    device->close();
}

TEST(SerialDevice, OpenFailuresSayWhy) {
    std::string error;
    EXPECT_FALSE(host::SerialDevice::open("/nonexistent/ttyS9", error));
    EXPECT_EQ(error, "cannot open serial device /nonexistent/ttyS9: No such file or directory");

    const std::string file = testing::TempDir() + "not-a-tty";
    std::ofstream(file) << "x";
    EXPECT_FALSE(host::SerialDevice::open(file, error));
    EXPECT_EQ(error, file + " is not a serial device");
    std::remove(file.c_str());
}

}  // namespace
