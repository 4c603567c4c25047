#pragma once

#include <string>
#include <string_view>

namespace tideload {

// A text of the window (UTF-8, device texts among them) made safe for the
// terminal: control characters (C0, DEL and C1) and bytes that are not
// UTF-8 become \xHH, so that what a device sends cannot move the cursor,
// clear the screen or retitle the window.
std::string TerminalText(std::string_view utf8);

}  // namespace tideload
