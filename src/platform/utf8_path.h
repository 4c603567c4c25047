#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tideload {

// Our paths are UTF-8 strings. A std::filesystem::path made from a char
// string reads it in the system's narrow code page, which on Windows is the
// ANSI one: "Ελένη" becomes "ÎÎ»Î­Î½Î·" there. Made from char8_t it is read
// as UTF-8 on every system, and its wide form then opens the file.
inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The path as our UTF-8 string.
inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace tideload
