#include "cli_platform.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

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

bool OutputIsTerminal() {
    return isatty(STDOUT_FILENO) != 0;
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
    std::printf("open %s: %s\n", path.c_str(), std::strerror(error));
    switch (error) {
        case EACCES:
            std::printf(
                "hint: add yourself to the dialout group (sudo usermod -aG dialout $USER) and log "
                "in again\n");
            break;
        case EBUSY:
            if (probe.LockHolder() != 0) {
                std::printf(
                    "hint: another program holds the port (process %d, by its lock file); close "
                    "it and try again\n",
                    static_cast<int>(probe.LockHolder()));
            } else {
                std::printf("hint: another program holds the port; close it and try again\n");
            }
            break;
        case ENOENT:
        case ENXIO:
        case ENODEV:
            std::printf(
                "hint: no such device now; a USB adapter that vanishes right after plugging in is "
                "often "
                "taken by brltty or ModemManager\n");
            break;
        case ENOTTY:
            std::printf("hint: that file is not a serial port\n");
            break;
        default:
            break;
    }
}

}  // namespace tideload
