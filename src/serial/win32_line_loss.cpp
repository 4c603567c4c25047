#include <windows.h>

#include <algorithm>
#include <array>

#include "serial/line_loss.h"

namespace tideload {
namespace {

constexpr std::array<int, 5> kLostLineCodes{
    ERROR_ACCESS_DENIED,         // 5: the handle of a USB adapter that was pulled
    ERROR_BAD_COMMAND,           // 22: a driver whose device went (usbser, FTDI)
    ERROR_GEN_FAILURE,           // 31: a device that stopped working, a broken Bluetooth link
    ERROR_OPERATION_ABORTED,     // 995: transfers that a removal ended (our own time
                                 // limit's cancel is not told as a failure)
    ERROR_DEVICE_NOT_CONNECTED,  // 1167: a device no longer attached
};

}  // namespace

bool LineLostCode(int code) {
    return std::find(kLostLineCodes.begin(), kLostLineCodes.end(), code) != kLostLineCodes.end();
}

PortError RemovalFailure(std::string_view path) {
    return SystemFailure("DBT_DEVICEREMOVECOMPLETE", path, ERROR_DEVICE_NOT_CONNECTED);
}

}  // namespace tideload
