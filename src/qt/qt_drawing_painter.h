#pragma once

#include <QPixmap>

#include "pictures/drawing.h"

namespace tideload {

// Paints a drawing with QPainter on a transparent pixmap of its size.
QPixmap PaintDrawing(const Drawing& drawing);

}  // namespace tideload
