#include "wizard/serial_port_rules.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace tideload {
namespace {

struct ListCase {
    const char* legend;
    TtyDevice device;
    const char* console;
    bool listed;
};

TtyDevice Tty(const char* name, bool parent, int uart = -1) {
    TtyDevice device;
    device.name = name;
    device.has_parent = parent;
    device.uart_type = uart;
    return device;
}

TEST(SerialPortRules, WhichTerminalsAreSerialPorts) {
    const ListCase cases[] = {
        {"USB serial adapter", Tty("ttyUSB0", true), "tty0", true},
        {"USB modem (ACM)", Tty("ttyACM3", true), "tty0", true},
        {"virtual console has no bus device", Tty("tty5", false), "tty0", false},
        {"legacy port without a UART behind it", Tty("ttyS3", true, 0), "tty0", false},
        {"legacy port with a 16550A", Tty("ttyS1", true, 4), "tty0", true},
        {"legacy port whose type is unknown", Tty("ttyS2", true, -1), "tty0", false},
        {"the system console is never offered", Tty("ttyS0", true, 4), "ttyS0", false},
        {"console list with several names", Tty("ttyUSB1", true), "tty0 ttyUSB1\n", false},
        {"a name that only starts like the console", Tty("ttyS10", true, 4), "ttyS1", true},
        {"no name", Tty("", true), "", false},
    };
    for (const ListCase& c : cases) {
        EXPECT_EQ(IsSerialPort(c.device, c.console), c.listed) << c.legend;
    }
}

TEST(SerialPortRules, FriendlyNamePrefersModelThenVendorThenUsbId) {
    TtyDevice device = Tty("ttyUSB0", true);
    EXPECT_EQ(FriendlyPortName(device), "ttyUSB0");
    device.usb_id = "0403:6001";
    EXPECT_EQ(FriendlyPortName(device), "0403:6001 (ttyUSB0)");
    device.vendor = "FTDI";
    EXPECT_EQ(FriendlyPortName(device), "FTDI (ttyUSB0)");
    device.model = "FT232R USB UART";
    EXPECT_EQ(FriendlyPortName(device), "FT232R USB UART (ttyUSB0)");
}

TEST(SerialPortRules, NaturalOrderComparesDigitRunsByValue) {
    std::vector<std::string> input = {"ttyS10",  "ttyUSB1", "ttyS2",    "ttyACM0",
                                      "ttyS02x", "ttyS1",   "ttyUSB10", "ttyUSB9"};
    std::array<PortName, 8> names{};
    for (std::size_t i = 0; i < input.size(); ++i) {
        ASSERT_TRUE(names[i].Assign(input[i]));
    }
    SortNatural(names);
    std::vector<std::string> sorted;
    for (const PortName& name : names) {
        sorted.emplace_back(name.View());
    }
    EXPECT_EQ(sorted, (std::vector<std::string>{"ttyACM0", "ttyS1", "ttyS2", "ttyS02x", "ttyS10",
                                                "ttyUSB1", "ttyUSB9", "ttyUSB10"}));
    EXPECT_FALSE(NaturalLess("ttyS2", "ttyS2"));
    EXPECT_TRUE(NaturalLess("ttyS", "ttyS0"));
}

}  // namespace
}  // namespace tideload
