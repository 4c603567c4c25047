#include "qt/qt_convert.h"

namespace tideload {

QFont ToQFont(const TFont& font) {
    QFont result(ToQString(font.Name));
    result.setPixelSize(font.Height > 0 ? font.Height : 13);
    result.setBold(font.Bold);
    result.setItalic(font.Italic);
    return result;
}

}  // namespace tideload
