#include "win32/dpi.h"

namespace tideload {
namespace {

// A user32 function that older systems lack, or null.
template <typename Call>
Call User32Function(const char* name) {
    const FARPROC found = ::GetProcAddress(::GetModuleHandleA("user32.dll"), name);
    // Through the function type that converts to every other one.
    return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

UINT WindowDpi(HWND window) {
    using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = User32Function<GetDpiForWindowCall>("GetDpiForWindow");
    if (getDpiForWindow != nullptr) {
        if (const UINT dpi = getDpiForWindow(window); dpi != 0) {
            return dpi;
        }
    }
    HDC screen = ::GetDC(window);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(window, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

}  // namespace tideload
