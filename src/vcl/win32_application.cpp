#include <windows.h>

#include <ctime>

#include "vcl/application.h"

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
    char path[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    // A length equal to the buffer's means the path was cut short.
    if (length == 0 || length >= sizeof path) {
        return {};
    }
    return std::string(path, length);
}

std::string FolderOfPath(std::string_view path) {
    // Windows takes both separators; GetModuleFileNameA gives backslashes.
    return std::string(path.substr(0, path.find_last_of("\\/") + 1));
}

}  // namespace tideload
