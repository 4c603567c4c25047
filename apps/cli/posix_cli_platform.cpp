#include "cli_platform.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "serial/posix_port.h"
#include "wizard/udev_port_change_monitor.h"
#include "wizard/udev_port_discovery.h"

namespace tideload {
namespace {

class UdevChangeWatch : public PortChangeWatch {
  public:
    bool TakeChanges() override { return monitor_.TakeChanges(); }
    bool Usable() const { return monitor_.Fd() >= 0; }

  private:
    PortChangeMonitor monitor_;
};

}  // namespace

bool ErrorIsTerminal() {
    return isatty(STDERR_FILENO) != 0;
}

bool InputIsTerminal() {
    return isatty(STDIN_FILENO) != 0;
}

int TerminalColumns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

std::string ProgramPath() {
    std::error_code error;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("tideload-cli") : path.string();
}

void InstallStopHandlers(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
}

std::unique_ptr<PortDiscovery> SystemPortDiscovery() {
    return std::make_unique<UdevPortDiscovery>();
}

std::unique_ptr<PortChangeWatch> WatchPortChanges() {
    auto watch = std::make_unique<UdevChangeWatch>();
    if (!watch->Usable()) {
        return nullptr;
    }
    return watch;
}

// The reason behind "Serial port open error!", in the system's words, with
// the usual cure.
void ExplainOpenFailure(const std::string& port) {
    const std::string path = DevicePath(port);
    PosixPort probe;
    const int error = probe.Open(path);
    if (error == 0) {
        return;
    }
    std::fprintf(stderr, "%s\n", probe.LastError().Describe().c_str());
    switch (error) {
        case EACCES:
            std::fprintf(
                stderr,
                "hint: add yourself to the dialout group (sudo usermod -aG dialout $USER) and log "
                "in again\n");
            break;
        case EBUSY:
            if (probe.LockHolder() != 0) {
                std::fprintf(
                    stderr,
                    "hint: another program holds the port (process %d, by its lock file); close "
                    "it and try again\n",
                    static_cast<int>(probe.LockHolder()));
            } else {
                std::fprintf(stderr,
                             "hint: another program holds the port; close it and try again\n");
            }
            break;
        case ENOENT:
        case ENXIO:
        case ENODEV:
            std::fprintf(
                stderr,
                "hint: no such device now; a USB adapter that vanishes right after plugging in is "
                "often "
                "taken by brltty or ModemManager\n");
            break;
        case ENOTTY:
            std::fprintf(stderr, "hint: that file is not a serial port\n");
            break;
        default:
            break;
    }
}

}  // namespace tideload
