#include "vcl/application.h"

#include <unistd.h>
#include <ctime>
#include <system_error>

namespace tideload {

TLocalDateTime LocalClock() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    if (localtime_r(&now, &parts) == nullptr) {
        return {};
    }
    return TLocalDateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                          parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

std::string ProgramFileName() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return {};
    }
    return std::string(path, static_cast<std::size_t>(length));
}

std::string FolderOfPath(std::string_view path) {
    return std::string(path.substr(0, path.find_last_of('/') + 1));
}

}  // namespace tideload
