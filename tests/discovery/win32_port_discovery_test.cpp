// Port discovery on Windows, run under wine: fake devices of the Ports and
// Modem classes are registered in the test's prefix (a fresh prefix lists none), found
// through SetupAPI and removed again. Port changes are tested by sending the
// window the message that Windows would send.

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "wizard/win32_port_change_window.h"
#include "wizard/win32_port_discovery.h"

#include <windows.h>

#include <dbt.h>
#include <devguid.h>
#include <setupapi.h>

namespace tideload {
namespace {

// Registers one device of a device class (the Ports class unless told) with
// a text property (its friendly name unless told) and a PortName in its
// device key; removes it at the end.
class FakePortDevice {
  public:
    FakePortDevice(const std::string& port, const std::string& friendly,
                   const GUID& deviceClass = GUID_DEVCLASS_PORTS,
                   DWORD property = SPDRP_FRIENDLYNAME) {
        devices_ = ::SetupDiCreateDeviceInfoList(&deviceClass, nullptr);
        if (devices_ == INVALID_HANDLE_VALUE) {
            return;
        }
        device_.cbSize = sizeof device_;
        const std::string instance = "TIDELOAD_TEST_" + port;
        if (!::SetupDiCreateDeviceInfoA(devices_, instance.c_str(), &deviceClass, nullptr, nullptr,
                                        DICD_GENERATE_ID, &device_) ||
            !::SetupDiRegisterDeviceInfo(devices_, &device_, 0, nullptr, nullptr, nullptr)) {
            return;
        }
        registered_ = true;
        const auto* text = reinterpret_cast<const BYTE*>(friendly.c_str());
        const HKEY key = ::SetupDiCreateDevRegKeyA(devices_, &device_, DICS_FLAG_GLOBAL, 0,
                                                   DIREG_DEV, nullptr, nullptr);
        ready_ = ::SetupDiSetDeviceRegistryPropertyA(devices_, &device_, property, text,
                                                     static_cast<DWORD>(friendly.size() + 1)) &&
                 key != INVALID_HANDLE_VALUE &&
                 ::RegSetValueExA(key, "PortName", 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(port.c_str()),
                                  static_cast<DWORD>(port.size() + 1)) == ERROR_SUCCESS;
        if (key != INVALID_HANDLE_VALUE) {
            ::RegCloseKey(key);
        }
    }
    ~FakePortDevice() {
        if (registered_) {
            ::SetupDiRemoveDevice(devices_, &device_);
        }
        if (devices_ != INVALID_HANDLE_VALUE) {
            ::SetupDiDestroyDeviceInfoList(devices_);
        }
    }
    FakePortDevice(const FakePortDevice&) = delete;
    FakePortDevice& operator=(const FakePortDevice&) = delete;

    bool Ready() const { return ready_; }

  private:
    HDEVINFO devices_ = INVALID_HANDLE_VALUE;
    SP_DEVINFO_DATA device_{};
    bool registered_ = false;
    bool ready_ = false;
};

PortName Port(const char* name) {
    PortName port;
    port.Assign(name);
    return port;
}

std::vector<std::string> Names(std::span<const PortName> ports) {
    std::vector<std::string> names;
    for (const PortName& port : ports) {
        names.emplace_back(port.View());
    }
    return names;
}

TEST(SetupApiPortDiscovery, ListsComPortsOfThePortsClassInNaturalOrder) {
    SetupApiPortDiscovery discovery;
    std::array<PortName, MaxPorts> before{};
    const int count_before = discovery.ListPresentPorts(before);
    ASSERT_GE(count_before, 0);

    FakePortDevice com12("COM12", "USB Serial Port (COM12)");
    FakePortDevice com3("COM3", "Communications Port (COM3)");
    FakePortDevice printer("LPT3", "Printer Port (LPT3)");
    ASSERT_TRUE(com12.Ready());
    ASSERT_TRUE(com3.Ready());
    ASSERT_TRUE(printer.Ready());

    std::array<PortName, MaxPorts> present{};
    const int count = discovery.ListPresentPorts(present);
    ASSERT_EQ(count, count_before + 2);
    std::vector<std::string> names = Names(std::span(present).first(count));
    // The printer port is not a serial port; COM3 comes before COM12.
    std::erase_if(names, [](const std::string& name) { return name != "COM3" && name != "COM12"; });
    EXPECT_EQ(names, (std::vector<std::string>{"COM3", "COM12"}));

    // Through the interface, as the window asks.
    PortDiscovery& asked = discovery;
    EXPECT_EQ(asked.FriendlyName(Port("COM12")), "USB Serial Port (COM12)");
    EXPECT_EQ(asked.FriendlyName(Port("COM3")), "Communications Port (COM3)");
    EXPECT_EQ(asked.FriendlyName(Port("COM77")), "COM77");
}

// Some USB adapters install as modems; their COM name is in the same
// PortName value, and a modem often has a description but no friendly name.
TEST(SetupApiPortDiscovery, ListsAdaptersOfTheModemClass) {
    FakePortDevice modem("COM14", "USB Modem", GUID_DEVCLASS_MODEM, SPDRP_DEVICEDESC);
    FakePortDevice port("COM13", "USB Serial Port (COM13)");
    ASSERT_TRUE(modem.Ready());
    ASSERT_TRUE(port.Ready());
    SetupApiPortDiscovery discovery;
    std::array<PortName, MaxPorts> present{};
    const int count = discovery.ListPresentPorts(present);
    ASSERT_GE(count, 2);
    std::vector<std::string> names = Names(std::span(present).first(count));
    std::erase_if(names,
                  [](const std::string& name) { return name != "COM13" && name != "COM14"; });
    EXPECT_EQ(names, (std::vector<std::string>{"COM13", "COM14"}));
    EXPECT_EQ(discovery.FriendlyName(Port("COM14")), "USB Modem (COM14)");
}

TEST(SetupApiPortDiscovery, ListsNoMoreThanItIsGiven) {
    FakePortDevice com5("COM5", "USB Serial Port (COM5)");
    FakePortDevice com6("COM6", "USB Serial Port (COM6)");
    ASSERT_TRUE(com5.Ready());
    ASSERT_TRUE(com6.Ready());
    SetupApiPortDiscovery discovery;
    std::array<PortName, 1> one{};
    EXPECT_EQ(discovery.ListPresentPorts(one), 1);
}

// Available means: opens for exclusive use now. The test run maps
// TIDELOAD_TEST_PORT to a pseudo-terminal; COM200 leads nowhere.
TEST(SetupApiPortDiscovery, AvailablePortsAreThoseThatOpen) {
    const char* mapped = std::getenv("TIDELOAD_TEST_PORT");
    if (mapped == nullptr) {
        GTEST_SKIP() << "TIDELOAD_TEST_PORT names no COM port";
    }
    std::array<PortName, 2> present{};
    ASSERT_TRUE(present[0].Assign(mapped));
    ASSERT_TRUE(present[1].Assign("COM200"));
    std::array<PortName, 2> available{};
    SetupApiPortDiscovery discovery;
    const int count = discovery.ListAvailablePorts(present, available);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(available[0].View(), mapped);
}

TEST(PortChangeWindow, OnlyArrivalsAndRemovalsOfPortsCount) {
    struct Case {
        const char* legend;
        WPARAM event;
        DWORD device_type;
        bool change;
    };
    const Case cases[] = {
        {"a port arrived", DBT_DEVICEARRIVAL, DBT_DEVTYP_PORT, true},
        {"a port was removed", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_PORT, true},
        {"a port interface arrived", DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, true},
        {"a port interface was removed", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE,
         true},
        {"a removal only asked for", DBT_DEVICEQUERYREMOVE, DBT_DEVTYP_PORT, false},
        {"a volume arrived", DBT_DEVICEARRIVAL, DBT_DEVTYP_VOLUME, false},
    };
    PortChangeWindow window;
    ASSERT_NE(window.Handle(), nullptr);
    EXPECT_FALSE(window.TakeChanges());
    for (const Case& c : cases) {
        EXPECT_EQ(IsPortChange(c.event, c.device_type), c.change) << c.legend;
        DEV_BROADCAST_HDR header{};
        header.dbch_size = sizeof header;
        header.dbch_devicetype = c.device_type;
        ::SendMessageA(static_cast<HWND>(window.Handle()), WM_DEVICECHANGE, c.event,
                       reinterpret_cast<LPARAM>(&header));
        EXPECT_EQ(window.TakeChanges(), c.change) << c.legend;
        // Taken once: the next look finds nothing new.
        EXPECT_FALSE(window.TakeChanges()) << c.legend;
    }
}

// A broadcast as Windows sends it to a Unicode window: the header, then
// `name`; `size` counts the bytes the broadcast says it has (0: header and
// name with its end).
std::vector<std::uint8_t> Broadcast(DWORD device_type, const wchar_t* name, std::size_t size = 0) {
    constexpr std::size_t kNameOffset = offsetof(DEV_BROADCAST_PORT_W, dbcp_name);
    const std::size_t name_bytes = (std::wcslen(name) + 1) * sizeof(wchar_t);
    std::vector<std::uint8_t> bytes(kNameOffset + name_bytes + sizeof(DEV_BROADCAST_PORT_W));
    DEV_BROADCAST_PORT_W header{};
    header.dbcp_size = static_cast<DWORD>(size != 0 ? size : kNameOffset + name_bytes);
    header.dbcp_devicetype = device_type;
    std::memcpy(bytes.data(), &header, kNameOffset);
    std::memcpy(bytes.data() + kNameOffset, name, name_bytes);
    return bytes;
}

TEST(PortChangeWindow, ARemovalNamesItsPortWhenTheBroadcastDoes) {
    constexpr std::size_t kNameOffset = offsetof(DEV_BROADCAST_PORT_W, dbcp_name);
    struct Case {
        const char* legend;
        WPARAM event;
        std::vector<std::uint8_t> broadcast;
        bool removed;
        const char* name;
    };
    const Case cases[] = {
        {"a port removed", DBT_DEVICEREMOVECOMPLETE, Broadcast(DBT_DEVTYP_PORT, L"COM5"), true,
         "COM5"},
        {"a port arrived", DBT_DEVICEARRIVAL, Broadcast(DBT_DEVTYP_PORT, L"COM5"), false, ""},
        {"a removal only asked for", DBT_DEVICEQUERYREMOVE, Broadcast(DBT_DEVTYP_PORT, L"COM5"),
         false, ""},
        {"a port's interface removed", DBT_DEVICEREMOVECOMPLETE,
         Broadcast(DBT_DEVTYP_DEVICEINTERFACE, L"\\\\?\\USB#VID_0403"), true, ""},
        {"a volume removed", DBT_DEVICEREMOVECOMPLETE, Broadcast(DBT_DEVTYP_VOLUME, L""), false,
         ""},
        {"a name longer than the broadcast says", DBT_DEVICEREMOVECOMPLETE,
         Broadcast(DBT_DEVTYP_PORT, L"COM12", kNameOffset + 4 * sizeof(wchar_t)), true, "COM1"},
    };
    for (const Case& c : cases) {
        const PortRemoval removal = RemovedPort(c.event, c.broadcast.data());
        EXPECT_EQ(removal.removed, c.removed) << c.legend;
        EXPECT_EQ(removal.name, c.name) << c.legend;
    }
    EXPECT_FALSE(RemovedPort(DBT_DEVICEREMOVECOMPLETE, nullptr).removed);
}

}  // namespace
}  // namespace tideload
