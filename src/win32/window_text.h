#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace tideload {

// The text of a window or control in UTF-8, read with GetWindowTextW. The
// window's controls are Unicode windows: their ...A forms would pass our
// UTF-8 as ANSI text ("é" drawn as "Ã©").
std::string WindowText(HWND window);
// The same as the UTF-16 it holds, for positions counted in its characters.
std::wstring WideWindowText(HWND window);
// Sets the text of a window or control from UTF-8 (SetWindowTextW).
void SetWindowTextUtf8(HWND window, std::string_view text);
// DrawTextW of a UTF-8 text; returns what DrawTextW returns.
int DrawTextUtf8(HDC dc, std::string_view text, RECT* area, UINT format);

}  // namespace tideload
