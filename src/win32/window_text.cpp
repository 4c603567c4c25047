#include "win32/window_text.h"

#include <algorithm>

#include "vcl/win32_utf16.h"

namespace tideload {

std::wstring WideWindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    const int length = ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(length, 0)));
    return text;
}

std::string WindowText(HWND window) {
    return Utf8(WideWindowText(window));
}

void SetWindowTextUtf8(HWND window, std::string_view text) {
    ::SetWindowTextW(window, Utf16(text).c_str());
}

int DrawTextUtf8(HDC dc, std::string_view text, RECT* area, UINT format) {
    const std::wstring wide = Utf16(text);
    return ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), area, format);
}

}  // namespace tideload
