#include "qt/control_widgets.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "qt/picture_source.h"
#include "qt/qt_convert.h"

namespace tideload {

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        onClick) {
        onClick();
    }
    QLabel::mouseReleaseEvent(event);
}

void ClickLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && onDoubleClick) {
        onDoubleClick();
    }
    QLabel::mouseDoubleClickEvent(event);
}

void FlatButton::SetDownState(bool down) {
    if (down != downState_) {
        downState_ = down;
        update();
    }
}

void FlatButton::SetFlat(bool flat) {
    if (flat != flat_) {
        flat_ = flat;
        update();
    }
}

QSize FlatButton::sizeHint() const {
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    return text + QSize(16, 10);
}

void FlatButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool sunken = downState_ || isDown();
    const bool hovered = isEnabled() && underMouse();
    if (sunken || hovered || !flat_) {
        const QColor face = sunken    ? QColor(0xc8, 0xd8, 0xf0)
                            : hovered ? QColor(0xe8, 0xf0, 0xfc)
                                      : QColor(0xf4, 0xf6, 0xfa);
        painter.setBrush(face);
        painter.setPen(QPen(sunken        ? QColor(0x50, 0x6e, 0x9a)
                            : isEnabled() ? QColor(0x8a, 0xa8, 0xd0)
                                          : QColor(0xb0, 0xb0, 0xb0),
                            1.0));
        painter.drawRoundedRect(area, 4.0, 4.0);
    }
    painter.setFont(font());
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const QRect textArea = sunken ? rect().translated(1, 1) : rect();
    if (!isEnabled()) {
        // Embossed like a disabled button caption, so it reads as unavailable.
        painter.setPen(Qt::white);
        painter.drawText(textArea.translated(1, 1), Qt::AlignCenter, text());
    }
    painter.setPen(palette().color(group, QPalette::ButtonText));
    painter.drawText(textArea, Qt::AlignCenter, text());
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(QColor(0x50, 0x6e, 0x9a), 1.0, Qt::DotLine));
        painter.drawRoundedRect(area.adjusted(3, 3, -3, -3), 3.0, 3.0);
    }
}

void FlatButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (!event->isAutoRepeat()) {
            click();
        }
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ShapeWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ToQColor(model_.PenColor()), 1.0));
    painter.setBrush(ToQColor(model_.BrushColor()));
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    switch (model_.Shape()) {
        case TShapeType::Rectangle:
            painter.drawRect(area);
            break;
        case TShapeType::RoundRect: {
            const qreal radius = std::min(area.width(), area.height()) / 8.0;
            painter.drawRoundedRect(area, radius, radius);
            break;
        }
        case TShapeType::Circle: {
            const qreal side = std::min(area.width(), area.height());
            painter.drawEllipse(
                QRectF(area.center().x() - side / 2, area.center().y() - side / 2, side, side));
            break;
        }
    }
}

void BevelWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = rect();
    if (area.height() <= 4) {
        painter.setPen(QColor(0x9a, 0xa8, 0xbc));
        painter.drawLine(area.left(), area.top(), area.right(), area.top());
        painter.setPen(Qt::white);
        painter.drawLine(area.left(), area.top() + 1, area.right(), area.top() + 1);
        return;
    }
    // A sunken well for the button that sits in it.
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient well(QPointF(0, area.top()), QPointF(0, area.bottom()));
    well.setColorAt(0, QColor(0xe4, 0xec, 0xf6));
    well.setColorAt(1, QColor(0xf6, 0xf9, 0xfd));
    painter.setBrush(well);
    painter.setPen(QPen(QColor(0x9a, 0xa8, 0xbc), 1.0));
    painter.drawRoundedRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5), 5.0, 5.0);
}

QPixmap ImageWidget::CurrentPicture() const {
    QPixmap picture = model_.FrameList() != nullptr
                          ? pictures_.Frame(*model_.FrameList(), model_.FrameIndex())
                          : pictures_.Fixed(model_.Name());
    if (picture.isNull() || !model_.Transparent()) {
        return picture;
    }
    QImage keyed = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ToQColor(model_.TransparentColor()).rgb();
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            if (qAlpha(line[x]) == 255 && (line[x] & 0x00FFFFFFu) == (key & 0x00FFFFFFu)) {
                line[x] = 0;
            }
        }
    }
    return QPixmap::fromImage(keyed);
}

void ImageWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!model_.Transparent() && model_.FrameList() != nullptr) {
        painter.fillRect(rect(), ToQColor(model_.FillColor()));
    }
    const QPixmap picture = CurrentPicture();
    if (picture.isNull()) {
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (model_.Stretch()) {
        painter.drawPixmap(rect(), picture);
    } else {
        painter.drawPixmap(0, 0, picture);
    }
}

void ImageWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        onClick) {
        onClick();
    }
    QWidget::mouseReleaseEvent(event);
}

}  // namespace tideload
