#pragma once

#include <windows.h>

#include "pictures/drawing.h"

namespace tideload {

// Keeps GDI+ started for as long as it lives; the program makes one before
// its first window.
class GdiPlusSession {
  public:
    GdiPlusSession();
    ~GdiPlusSession();
    GdiPlusSession(const GdiPlusSession&) = delete;
    GdiPlusSession& operator=(const GdiPlusSession&) = delete;

  private:
    ULONG_PTR token_ = 0;
};

// Paints a drawing onto `dc` with its top-left corner at (x, y), scaled by
// (scaleX, scaleY): shapes with GDI+, text with GDI (GDI+ text does not
// show under wine). What the drawing leaves transparent keeps what `dc`
// already holds.
void PaintDrawing(HDC dc, const Drawing& drawing, int x, int y, double scaleX = 1.0,
                  double scaleY = 1.0);

}  // namespace tideload
