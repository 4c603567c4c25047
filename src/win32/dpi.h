#pragma once

#include <windows.h>

#include <algorithm>

namespace tideload {

// The design's pixels are those of a 96-DPI screen.
inline constexpr UINT kDesignDpi = 96;

// The design's pixels in those of a screen of `dpi`.
struct DpiScale {
    UINT dpi = kDesignDpi;

    int Px(int design) const {
        return ::MulDiv(design, static_cast<int>(dpi), static_cast<int>(kDesignDpi));
    }
    double Factor() const { return static_cast<double>(dpi) / kDesignDpi; }
    // A hairline stays one pixel wide up to twice the design's DPI: crisp
    // rather than smeared over two.
    int Line() const { return std::max(1, static_cast<int>(dpi / kDesignDpi)); }
    // A design rectangle: each edge scaled, so that neighbours still meet.
    RECT Area(int left, int top, int width, int height) const {
        return RECT{Px(left), Px(top), Px(left + width), Px(top + height)};
    }
};

// The dots per inch of the monitor that shows `window`, as the system gives
// them to this program: GetDpiForWindow where user32 has it (Windows 10
// 1607 and later), else the screen's LOGPIXELSX.
UINT WindowDpi(HWND window);

}  // namespace tideload
