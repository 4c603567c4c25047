#pragma once

#include <windows.h>

#include <shellapi.h>

#include <string>

namespace tideload {

// What Explorer dropped on the window (WM_DROPFILES): the one item dropped
// when it is a folder (UTF-8, read wide), else empty. Ends the drop.
std::string DroppedFolder(HDROP drop);

}  // namespace tideload
