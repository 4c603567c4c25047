#pragma once

#include <QPixmap>
#include <QSize>

#include "pictures/wizard_drawings.h"

namespace tideload {

// The program's own pictures (pictures/wizard_drawings.h) painted with
// QPainter at the sizes the form uses.

QPixmap DrawLogo();
QPixmap DrawPageIcon(PageIcon icon);
QPixmap DrawDevice(bool newFirmware);
QPixmap DrawArrow();
QPixmap DrawBackground(QSize size);
QPixmap DrawConnectToDevice(int frame);
QPixmap DrawConnectTwoWay(int frame);
QPixmap DrawAppIcon(int side);

}  // namespace tideload
