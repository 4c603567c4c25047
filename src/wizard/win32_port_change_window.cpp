#include "wizard/win32_port_change_window.h"

#include <windows.h>

#include <dbt.h>

#include <cstddef>
#include <cwchar>

#include "vcl/win32_utf16.h"

namespace tideload {
namespace {

constexpr const char* kWindowClass = "tideload.PortChangeWindow";

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DEVICECHANGE) {
        auto* owner =
            reinterpret_cast<PortChangeWindow*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
        const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lparam);
        if (owner != nullptr && header != nullptr) {
            owner->DeviceChanged(wparam, header->dbch_devicetype);
        }
        return TRUE;
    }
    return ::DefWindowProcA(window, message, wparam, lparam);
}

bool RegisterWindowClass() {
    WNDCLASSEXA type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = WindowProcedure;
    type.hInstance = ::GetModuleHandleA(nullptr);
    type.lpszClassName = kWindowClass;
    return ::RegisterClassExA(&type) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

bool IsPortChange(std::uintptr_t event, std::uint32_t device_type) {
    return (event == DBT_DEVICEARRIVAL || event == DBT_DEVICEREMOVECOMPLETE) &&
           (device_type == DBT_DEVTYP_PORT || device_type == DBT_DEVTYP_DEVICEINTERFACE);
}

PortRemoval RemovedPort(std::uintptr_t event, const void* broadcast) {
    const auto* header = static_cast<const DEV_BROADCAST_HDR*>(broadcast);
    if (event != DBT_DEVICEREMOVECOMPLETE || header == nullptr) {
        return {};
    }
    if (header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
        return {true, {}};
    }
    if (header->dbch_devicetype != DBT_DEVTYP_PORT) {
        return {};
    }
    // The name fills the rest of the broadcast, which says how long it is.
    const auto* port = static_cast<const DEV_BROADCAST_PORT_W*>(broadcast);
    constexpr std::size_t kNameOffset = offsetof(DEV_BROADCAST_PORT_W, dbcp_name);
    const std::size_t room =
        port->dbcp_size > kNameOffset ? (port->dbcp_size - kNameOffset) / sizeof(wchar_t) : 0;
    return {true, Utf8(std::wstring_view(port->dbcp_name, ::wcsnlen(port->dbcp_name, room)))};
}

PortChangeWindow::PortChangeWindow() {
    // Wine starts its desktop process along with a program's first window,
    // and a program that ended while that start was under way hung in its
    // exit. Asking for the desktop first waits until it is there; on Windows
    // it always is.
    ::GetDesktopWindow();
    if (!RegisterWindowClass()) {
        return;
    }
    HWND window = ::CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    ::GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) {
        return;
    }
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    window_ = window;
    // Broadcasts of DBT_DEVTYP_PORT reach top-level windows only; a
    // message-only window hears of ports through their device interface.
    DEV_BROADCAST_DEVICEINTERFACE_A filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = GUID_DEVINTERFACE_COMPORT;
    notification_ = ::RegisterDeviceNotificationA(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

PortChangeWindow::~PortChangeWindow() {
    if (notification_ != nullptr) {
        ::UnregisterDeviceNotification(notification_);
    }
    if (window_ != nullptr) {
        ::DestroyWindow(static_cast<HWND>(window_));
    }
}

bool PortChangeWindow::TakeChanges() {
    MSG message;
    while (window_ != nullptr &&
           ::PeekMessageA(&message, static_cast<HWND>(window_), 0, 0, PM_REMOVE)) {
        ::DispatchMessageA(&message);
    }
    const bool changed = changed_;
    changed_ = false;
    return changed;
}

void PortChangeWindow::DeviceChanged(std::uintptr_t event, std::uint32_t device_type) {
    if (IsPortChange(event, device_type)) {
        changed_ = true;
    }
}

}  // namespace tideload
