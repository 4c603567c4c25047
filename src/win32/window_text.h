#pragma once

#include <windows.h>

#include <string>

namespace tideload {

// The text of a window or control, as GetWindowTextA gives it.
std::string WindowText(HWND window);

}  // namespace tideload
