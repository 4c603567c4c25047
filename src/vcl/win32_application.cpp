#include <windows.h>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <string>

#include "vcl/application.h"
#include "vcl/win32_utf16.h"

namespace tideload {

TLocalDateTime LocalClock() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    if (localtime_s(&parts, &now) != 0) {
        return {};
    }
    return TLocalDateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                          parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

std::string ProgramFileName() {
    // The wide name: the ANSI one turns a folder "Ελένη" into "?????".
    // Room for the longest path Windows takes; a length equal to the
    // buffer's means the path was cut short.
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) {
        return {};
    }
    path.resize(length);
    return Utf8(path);
}

std::string FolderOfPath(std::string_view path) {
    // Windows takes both separators; GetModuleFileNameW gives backslashes.
    return std::string(path.substr(0, path.find_last_of("\\/") + 1));
}

namespace {

std::string SystemText(DWORD code) {
    wchar_t text[256] = {};
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       text, static_cast<DWORD>(std::size(text)), nullptr);
    std::string message = Utf8(std::wstring_view(text, length));
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(code) : message;
}

}  // namespace

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error) {
    const HANDLE file = CreateFileW(Utf16(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "CreateFileW " + path + ": " + SystemText(GetLastError());
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        DWORD put = 0;
        const DWORD chunk =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1 << 20));
        if (!WriteFile(file, bytes.data() + written, chunk, &put, nullptr) || put == 0) {
            error = "WriteFile " + path + ": " + SystemText(GetLastError());
            CloseHandle(file);
            return false;
        }
        written += put;
    }
    CloseHandle(file);
    return true;
}

}  // namespace tideload
