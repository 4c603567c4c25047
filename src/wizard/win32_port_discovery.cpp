#include "wizard/win32_port_discovery.h"

#include <windows.h>

#include <devguid.h>
#include <setupapi.h>

#include <array>
#include <functional>

#include "serial/win32_port.h"
#include "vcl/win32_utf16.h"
#include "wizard/serial_port_rules.h"

namespace tideload {
namespace {

// The device classes whose devices are serial ports: Ports, and Modem, under
// which some USB adapters install (CDC devices with a modem's driver).
// Both keep the COM name in the PortName value of their device key.
constexpr std::array<const GUID*, 2> kSerialClasses{&GUID_DEVCLASS_PORTS, &GUID_DEVCLASS_MODEM};

// Room for a registry text or device property, its end included.
constexpr DWORD kTextRoom = 256;

// A registry text; empty when missing or not text.
std::string RegistryText(HKEY key, const wchar_t* value) {
    wchar_t text[kTextRoom] = {};
    DWORD type = 0;
    DWORD size = sizeof text - sizeof text[0];
    if (::RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        return {};
    }
    return Utf8(std::wstring_view(text, ::wcsnlen(text, size / sizeof text[0])));
}

// A text property of the device; empty when it has none.
std::string DeviceText(HDEVINFO devices, SP_DEVINFO_DATA& device, DWORD property) {
    wchar_t text[kTextRoom] = {};
    DWORD type = 0;
    if (!::SetupDiGetDeviceRegistryPropertyW(devices, &device, property, &type,
                                             reinterpret_cast<BYTE*>(text),
                                             sizeof text - sizeof text[0], nullptr) ||
        type != REG_SZ) {
        return {};
    }
    return Utf8(text);
}

// The name the port box shows: the friendly name, which names the COM port
// ("USB Serial Port (COM5)"); a modem often has none, and then its
// description with the port.
std::string ShownName(HDEVINFO devices, SP_DEVINFO_DATA& device, const std::string& port) {
    if (std::string friendly = DeviceText(devices, device, SPDRP_FRIENDLYNAME); !friendly.empty()) {
        return friendly;
    }
    if (const std::string description = DeviceText(devices, device, SPDRP_DEVICEDESC);
        !description.empty()) {
        return description + " (" + port + ")";
    }
    return {};
}

// Calls `found` with the port name and shown name of every present device
// of the serial classes that is a COM port. False when SetupAPI could not
// be asked.
bool ForEachComPort(const std::function<void(const std::string&, const std::string&)>& found) {
    for (const GUID* serialClass : kSerialClasses) {
        const HDEVINFO devices =
            ::SetupDiGetClassDevsW(serialClass, nullptr, nullptr, DIGCF_PRESENT);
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
            const std::string port = RegistryText(key, L"PortName");
            ::RegCloseKey(key);
            if (ComPortNumber(port) == 0 || !port.starts_with("COM")) {
                continue;
            }
            found(port, ShownName(devices, device, port));
        }
        ::SetupDiDestroyDeviceInfoList(devices);
    }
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

std::string SetupApiPortDiscovery::FriendlyName(const PortName& port) {
    std::string friendly;
    ForEachComPort([&](const std::string& name, const std::string& text) {
        if (friendly.empty() && name == port.View() && !text.empty()) {
            friendly = text;
        }
    });
    return friendly.empty() ? std::string(port.View()) : friendly;
}

}  // namespace tideload
