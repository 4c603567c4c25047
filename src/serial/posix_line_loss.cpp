#include <algorithm>
#include <array>
#include <cerrno>

#include "serial/line_loss.h"

namespace tideload {
namespace {

constexpr std::array kLostLineCodes{
    EIO,     // a pulled USB adapter; a pseudo-terminal whose far end closed
    ENXIO,   // a device node whose device went
    ENODEV,  // a driver that unbound from its device
};

}  // namespace

bool LineLostCode(int code) {
    return std::find(kLostLineCodes.begin(), kLostLineCodes.end(), code) != kLostLineCodes.end();
}

PortError RemovalFailure(std::string_view path) {
    return SystemFailure("udev remove", path, ENODEV);
}

}  // namespace tideload
