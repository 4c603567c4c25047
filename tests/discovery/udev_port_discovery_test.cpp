#include "wizard/udev_port_discovery.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>

#include "serial/posix_port.h"
#include "support/posix_pty_pair.h"
#include "wizard/udev_port_change_monitor.h"

namespace tideload {
namespace {

std::string FirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// Whatever this machine has, the list holds no terminal without a UART and
// never the console.
TEST(UdevPortDiscovery, ListsNoPhantomLegacyPortsAndNotTheConsole) {
    UdevPortDiscovery discovery;
    std::array<PortName, MaxPorts> ports{};
    const int count = discovery.ListPresentPorts(ports);
    ASSERT_GE(count, 0);
    const std::string console = FirstLine("/sys/class/tty/console/active");
    for (int i = 0; i < count; ++i) {
        const std::string name(ports[static_cast<std::size_t>(i)].View());
        EXPECT_EQ(console.find(name), std::string::npos) << name << " is the console";
        if (name.starts_with("ttyS")) {
            EXPECT_NE(FirstLine("/sys/class/tty/" + name + "/type"), "0") << name;
        }
        const bool virtual_console = name.size() > 3 && name.starts_with("tty") &&
                                     name.find_first_not_of("0123456789", 3) == std::string::npos;
        EXPECT_FALSE(virtual_console) << name;
    }
}

TEST(UdevPortDiscovery, ListStopsAtTheRoomGiven) {
    UdevPortDiscovery discovery;
    std::array<PortName, 0> none{};
    EXPECT_EQ(discovery.ListPresentPorts(none), 0);
}

TEST(UdevPortDiscovery, AvailableMeansOpensExclusivelyNow) {
    test::PtyPair free_port;
    test::PtyPair held_port;
    ASSERT_FALSE(free_port.Path().empty());
    PosixPort holder;
    ASSERT_EQ(holder.Open(held_port.Path()), 0);

    std::array<PortName, 3> present{};
    ASSERT_TRUE(present[0].Assign(held_port.Path()));
    ASSERT_TRUE(present[1].Assign(free_port.Path()));
    ASSERT_TRUE(present[2].Assign("/dev/does-not-exist-tty"));
    std::array<PortName, 3> available{};
    UdevPortDiscovery discovery;
    ASSERT_EQ(discovery.ListAvailablePorts(present, available), 1);
    EXPECT_EQ(available[0].View(), free_port.Path());

    // The probe closed the port again: it can be opened right after.
    PosixPort user;
    EXPECT_EQ(user.Open(free_port.Path()), 0);
}

TEST(PortChangeMonitor, HasSomethingToWatchAndStartsQuiet) {
    PortChangeMonitor monitor;
    ASSERT_GE(monitor.Fd(), 0);
    EXPECT_FALSE(monitor.TakeChanges());
}

}  // namespace
}  // namespace tideload
