#pragma once

#include <QPixmap>
#include <QSize>

namespace tideload {

// The program's own pictures, drawn with QPainter at the sizes the form uses.
// Transparent where nothing is drawn; no pure white where an image control
// keys white out (the logo and the connection frames).

enum class PageIcon { Start, Connect, Version, Upgrade };

QPixmap DrawLogo();                    // 150 x 41
QPixmap DrawPageIcon(PageIcon icon);   // 32 x 32
QPixmap DrawDevice(bool newFirmware);  // 48 x 48
QPixmap DrawArrow();                   // 48 x 48
QPixmap DrawBackground(QSize size);    // behind the pages
// Frame 4: not connected; frame 5: connecting or connected; 0-3 are the
// not-connected picture as well.
QPixmap DrawConnectToDevice(int frame);  // 120 x 32
// Frame 0: not connected; 1: connected; 2-7: the data running along the line.
QPixmap DrawConnectTwoWay(int frame);  // 32 x 32
QPixmap DrawAppIcon(int side);

inline constexpr int ConnectToDeviceFrames = 6;
inline constexpr int ConnectTwoWayFrames = 8;

}  // namespace tideload
