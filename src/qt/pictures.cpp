#include "qt/pictures.h"

#include "qt/qt_drawing_painter.h"

namespace tideload {

QPixmap DrawLogo() {
    return PaintDrawing(LogoDrawing());
}

QPixmap DrawPageIcon(PageIcon icon) {
    return PaintDrawing(PageIconDrawing(icon));
}

QPixmap DrawDevice(bool newFirmware) {
    return PaintDrawing(DeviceDrawing(newFirmware));
}

QPixmap DrawArrow() {
    return PaintDrawing(ArrowDrawing());
}

QPixmap DrawBackground(QSize size) {
    return PaintDrawing(BackgroundDrawing(size.width(), size.height()));
}

QPixmap DrawConnectToDevice(int frame) {
    return PaintDrawing(ConnectToDeviceDrawing(frame));
}

QPixmap DrawConnectTwoWay(int frame) {
    return PaintDrawing(ConnectTwoWayDrawing(frame));
}

QPixmap DrawAppIcon(int side) {
    return PaintDrawing(AppIconDrawing(side));
}

}  // namespace tideload
