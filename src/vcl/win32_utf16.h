#pragma once

#include <string>
#include <string_view>

namespace tideload {

// Our strings are UTF-8; the wide Windows calls take UTF-16, which keeps
// names outside the ANSI code page ("Ελένη") that the ...A calls lose.
std::wstring Utf16(std::string_view utf8);
std::string Utf8(std::wstring_view utf16);

}  // namespace tideload
