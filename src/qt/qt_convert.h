#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <string>
#include <string_view>

#include "vcl/graphics.h"

namespace tideload {

inline QColor ToQColor(TColor colour) {
    return QColor(RedOf(colour), GreenOf(colour), BlueOf(colour));
}

// The font's height is the character height in pixels.
QFont ToQFont(const TFont& font);

inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string FromQString(const QString& text) {
    return text.toStdString();
}

}  // namespace tideload
