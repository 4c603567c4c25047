#pragma once

#include <string>
#include <string_view>

namespace tideload {

// Texts from the device and its firmware package are 8-bit text (Latin-1);
// the window's controls hold UTF-8. Appends `latin1` to `out` in UTF-8.
void AppendDeviceText(std::string& out, std::string_view latin1);

// The same into a new string.
std::string DeviceText(std::string_view latin1);

// A field of the device in UTF-8, without the line end and blanks that the
// device keeps after it.
std::string DeviceField(std::string_view latin1);

}  // namespace tideload
