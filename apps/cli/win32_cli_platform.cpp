#include "cli_platform.h"

#include <windows.h>

#include <io.h>

#include <csignal>
#include <cstdio>

#include "serial/win32_port.h"
#include "wizard/win32_port_change_window.h"
#include "wizard/win32_port_discovery.h"

namespace tideload {
namespace {

class WindowChangeWatch : public PortChangeWatch {
  public:
    bool TakeChanges() override { return window_.TakeChanges(); }
    bool Usable() const { return window_.Handle() != nullptr; }

  private:
    PortChangeWindow window_;
};

}  // namespace

bool ErrorIsTerminal() {
    return _isatty(_fileno(stderr)) != 0;
}

bool InputIsTerminal() {
    return _isatty(_fileno(stdin)) != 0;
}

int TerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(::GetStdHandle(STD_ERROR_HANDLE), &info) != 0) {
        return info.srWindow.Right - info.srWindow.Left + 1;
    }
    return 80;
}

std::string ProgramPath() {
    return "tideload-cli";
}

void InstallStopHandlers(void (*handler)(int)) {
    std::signal(SIGINT, handler);
    std::signal(SIGTERM, handler);
    std::signal(SIGBREAK, handler);
}

std::unique_ptr<PortDiscovery> SystemPortDiscovery() {
    return std::make_unique<SetupApiPortDiscovery>();
}

std::unique_ptr<PortChangeWatch> WatchPortChanges() {
    auto watch = std::make_unique<WindowChangeWatch>();
    if (!watch->Usable()) {
        return nullptr;
    }
    return watch;
}

void ExplainOpenFailure(const std::string& port) {
    const std::string path = DevicePath(port);
    Win32Port probe;
    const int error = probe.Open(path);
    if (error == 0) {
        return;
    }
    std::fprintf(stderr, "%s\n", probe.LastError().Describe().c_str());
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            std::fprintf(stderr, "hint: another program holds the port; close it and try again\n");
            break;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            std::fprintf(stderr,
                         "hint: no such port now; the Device Manager lists the COM ports under "
                         "\"Ports (COM & LPT)\"\n");
            break;
        default:
            break;
    }
}

}  // namespace tideload
