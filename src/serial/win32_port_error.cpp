#include "serial/port_error.h"

#include <windows.h>

#include <iterator>

#include "vcl/win32_utf16.h"

namespace tideload {

std::string SystemErrorText(int code) {
    wchar_t wide[512];
    DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                    nullptr, static_cast<DWORD>(code), 0, wide,
                                    static_cast<DWORD>(std::size(wide)), nullptr);
    // The messages end in ".\r\n" (some in ". \r\n"); a description goes on
    // after the text.
    while (length > 0 && (wide[length - 1] == L'\r' || wide[length - 1] == L'\n' ||
                          wide[length - 1] == L'.' || wide[length - 1] == L' ')) {
        --length;
    }
    return Utf8(std::wstring_view(wide, length));
}

std::string_view SystemCodeName() {
    return "error";
}

}  // namespace tideload
