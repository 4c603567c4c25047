#pragma once

#include "pictures/drawing.h"

namespace tideload {

// The program's own pictures at the sizes the form uses. Transparent where
// nothing is drawn; no pure white where an image control keys white out
// (the logo and the connection frames).

enum class PageIcon { Start, Connect, Version, Upgrade };

Drawing LogoDrawing();                             // 150 x 41
Drawing PageIconDrawing(PageIcon icon);            // 32 x 32
Drawing DeviceDrawing(bool newFirmware);           // 48 x 48
Drawing ArrowDrawing();                            // 48 x 48
Drawing BackgroundDrawing(int width, int height);  // behind the pages
// Frame 4: not connected; frame 5: connecting or connected; 0-3 are the
// not-connected picture as well.
Drawing ConnectToDeviceDrawing(int frame);  // 120 x 32
// Frame 0: not connected; 1: connected; 2-7: the data running along the line.
Drawing ConnectTwoWayDrawing(int frame);  // 32 x 32
Drawing AppIconDrawing(int side);

inline constexpr int ConnectToDeviceFrames = 6;
inline constexpr int ConnectTwoWayFrames = 8;

}  // namespace tideload
