#include "wizard/win32_port_discovery.h"

#include <windows.h>

#include <devguid.h>
#include <setupapi.h>

#include <functional>

#include "serial/win32_port.h"
#include "wizard/serial_port_rules.h"

namespace tideload {
namespace {

// A registry text of at most `size` bytes; empty when missing or not text.
std::string RegistryText(HKEY key, const char* value) {
    char text[256] = {};
    DWORD type = 0;
    DWORD size = sizeof text - 1;
    if (::RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        return {};
    }
    return std::string(text, ::strnlen(text, size));
}

// Calls `found` with the port name and friendly name of every present
// device of the Ports class that is a COM port. False when SetupAPI could
// not be asked.
bool ForEachComPort(const std::function<void(const std::string&, const std::string&)>& found) {
    const HDEVINFO devices =
        ::SetupDiGetClassDevsA(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE) {
        return false;
    }
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; ::SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        const HKEY key =
            ::SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE) {
            continue;
        }
        const std::string port = RegistryText(key, "PortName");
        ::RegCloseKey(key);
        if (ComPortNumber(port) == 0 || !port.starts_with("COM")) {
            continue;
        }
        char friendly[256] = {};
        DWORD type = 0;
        if (!::SetupDiGetDeviceRegistryPropertyA(devices, &device, SPDRP_FRIENDLYNAME, &type,
                                                 reinterpret_cast<BYTE*>(friendly),
                                                 sizeof friendly - 1, nullptr) ||
            type != REG_SZ) {
            friendly[0] = '\0';
        }
        found(port, friendly);
    }
    ::SetupDiDestroyDeviceInfoList(devices);
    return true;
}

}  // namespace

int SetupApiPortDiscovery::ListPresentPorts(std::span<PortName> out) {
    std::size_t count = 0;
    const bool asked = ForEachComPort([&](const std::string& port, const std::string&) {
        if (count < out.size() && out[count].Assign(port)) {
            ++count;
        }
    });
    if (!asked) {
        return -1;
    }
    SortNatural(out.first(count));
    return static_cast<int>(count);
}

int SetupApiPortDiscovery::ListAvailablePorts(std::span<const PortName> present,
                                              std::span<PortName> out) {
    return KeepPortsThatOpen(present, out);
}

std::string SetupApiPortDiscovery::FriendlyName(std::string_view name) {
    std::string friendly;
    ForEachComPort([&](const std::string& port, const std::string& text) {
        if (friendly.empty() && port == name && !text.empty()) {
            friendly = text;
        }
    });
    return friendly.empty() ? std::string(name) : friendly;
}

}  // namespace tideload
