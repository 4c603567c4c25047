#include "vcl/application.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + written, bytes.size() - written);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            error = "write " + path + ": " + std::strerror(put < 0 ? errno : EIO);
            close(fd);
            return false;
        }
        written += static_cast<std::size_t>(put);
    }
    if (close(fd) != 0) {
        error = "close " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace tideload
