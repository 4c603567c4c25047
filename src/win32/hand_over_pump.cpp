#include "win32/hand_over_pump.h"

#include <exception>

#include "vcl/synchronize.h"

namespace tideload {
namespace {

constexpr const char* kWindowClass = "tideload.HandOverPump";
constexpr UINT kWake = WM_APP + 1;

}  // namespace

Win32HandOverPump::Win32HandOverPump(TApplication& application) : application_(application) {
    WNDCLASSEXA type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = Procedure;
    type.hInstance = ::GetModuleHandleA(nullptr);
    type.lpszClassName = kWindowClass;
    ::RegisterClassExA(&type);
    window_ = ::CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                ::GetModuleHandleA(nullptr), nullptr);
    ::SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    HWND window = window_;
    SetWakeMainThread([window] { ::PostMessageA(window, kWake, 0, 0); });
}

Win32HandOverPump::~Win32HandOverPump() {
    SetWakeMainThread({});
    ::DestroyWindow(window_);
}

LRESULT CALLBACK Win32HandOverPump::Procedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
    if (message != kWake) {
        return ::DefWindowProcA(window, message, wparam, lparam);
    }
    auto* pump = reinterpret_cast<Win32HandOverPump*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    try {
        CheckSynchronize();
    } catch (const std::exception& error) {
        if (pump != nullptr) {
            pump->application_.HandleException(error);
        }
    }
    return 0;
}

}  // namespace tideload
