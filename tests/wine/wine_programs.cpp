#include "wine_programs.h"

#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <ios>
#include <system_error>

#include "upgrade_rig.h"

namespace tideload::e2e {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string WindowsProgram(const std::filesystem::path& below_build) {
    const std::string build = Environment("TIDELOAD_WINDOWS_BUILD");
    if (build.empty()) {
        return {};
    }
    const std::filesystem::path program = std::filesystem::path(build) / below_build;
    return std::filesystem::exists(program) ? program.string() : std::string();
}

std::string WindowsCli() {
    return WindowsProgram(std::filesystem::path("apps") / "cli" / "tideload-cli.exe");
}

std::string WindowsPath(const std::filesystem::path& path) {
    std::string windows = "Z:" + path.string();
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

std::string WithoutCarriageReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

int WindowsProgramsLeft(const std::filesystem::path& folder, const std::string& program) {
    int left = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::string command;
        try {
            command = ReadFile(entry.path() / "cmdline");
        } catch (const std::ios_base::failure&) {
            continue;  // the process ended between the listing and the read
        }
        if (command.find(program) != std::string::npos &&
            command.find(folder.string()) != std::string::npos) {
            ++left;
        }
    }
    return left;
}

MappedComPort::MappedComPort(const std::filesystem::path& device_link) {
    char resolved[PATH_MAX] = {};
    if (realpath(device_link.c_str(), resolved) == nullptr) {
        return;
    }
    const std::string terminal = resolved;
    const std::size_t slash = terminal.find_last_of('/');
    const int first = std::atoi(terminal.c_str() + slash + 1) % kNumbers;
    const std::filesystem::path devices =
        std::filesystem::path(Environment("WINEPREFIX")) / "dosdevices";
    for (int step = 0; step < kNumbers; ++step) {
        const int number = (first + step) % kNumbers + kFirstNumber;
        const std::filesystem::path link = devices / ("com" + std::to_string(number));
        std::error_code taken;
        std::filesystem::create_symlink(terminal, link, taken);
        if (!taken) {
            name_ = "COM" + std::to_string(number);
            link_ = link;
            return;
        }
    }
}

MappedComPort::~MappedComPort() {
    if (!link_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(link_, ignored);
    }
}

}  // namespace tideload::e2e
