#include "qt/qt_drawing_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <type_traits>

#include "qt/qt_convert.h"

namespace tideload {
namespace {

QPointF ToQPoint(const PointF& point) {
    return QPointF(point.x, point.y);
}

QRectF ToQRect(const RectF& area) {
    return QRectF(area.x, area.y, area.width, area.height);
}

QPen ToQPen(const Pen& pen) {
    if (pen.none) {
        return QPen(Qt::NoPen);
    }
    const Qt::PenCapStyle cap = pen.cap == PenCap::Round  ? Qt::RoundCap
                                : pen.cap == PenCap::Flat ? Qt::FlatCap
                                                          : Qt::SquareCap;
    const Qt::PenJoinStyle join = pen.join == PenJoin::Round   ? Qt::RoundJoin
                                  : pen.join == PenJoin::Miter ? Qt::MiterJoin
                                                               : Qt::BevelJoin;
    return QPen(ToQColor(pen.colour), pen.width, Qt::SolidLine, cap, join);
}

QBrush ToQBrush(const Brush& brush) {
    switch (brush.kind) {
        case Brush::Kind::Solid:
            return QBrush(ToQColor(brush.colour));
        case Brush::Kind::Linear: {
            QLinearGradient gradient(ToQPoint(brush.from), ToQPoint(brush.to));
            for (const GradientStop& stop : brush.stops) {
                gradient.setColorAt(stop.at, ToQColor(stop.colour));
            }
            return QBrush(gradient);
        }
        case Brush::Kind::Radial: {
            QRadialGradient gradient(ToQPoint(brush.from), brush.radius);
            for (const GradientStop& stop : brush.stops) {
                gradient.setColorAt(stop.at, ToQColor(stop.colour));
            }
            return QBrush(gradient);
        }
        case Brush::Kind::None:
            break;
    }
    return QBrush(Qt::NoBrush);
}

QPainterPath ToQPath(const std::vector<PathStep>& steps) {
    QPainterPath path;
    for (const PathStep& step : steps) {
        switch (step.kind) {
            case PathStep::Kind::Move:
                path.moveTo(ToQPoint(step.points[0]));
                break;
            case PathStep::Kind::Line:
                path.lineTo(ToQPoint(step.points[0]));
                break;
            case PathStep::Kind::Quad:
                path.quadTo(ToQPoint(step.points[0]), ToQPoint(step.points[1]));
                break;
            case PathStep::Kind::Cubic:
                path.cubicTo(ToQPoint(step.points[0]), ToQPoint(step.points[1]),
                             ToQPoint(step.points[2]));
                break;
            case PathStep::Kind::Close:
                path.closeSubpath();
                break;
        }
    }
    return path;
}

QFont ToQTextFont(const TextFont& font) {
    QFont result(QStringLiteral("Arial"));
    result.setPixelSize(font.pixelSize);
    result.setBold(font.bold);
    result.setItalic(font.italic);
    if (font.letterSpacing != 0) {
        result.setLetterSpacing(QFont::AbsoluteSpacing, font.letterSpacing);
    }
    return result;
}

void Paint(QPainter& painter, const DrawOp& op) {
    std::visit(
        [&painter](const auto& step) {
            using Op = std::decay_t<decltype(step)>;
            if constexpr (std::is_same_v<Op, draw_op::SetPen>) {
                painter.setPen(ToQPen(step.pen));
            } else if constexpr (std::is_same_v<Op, draw_op::SetBrush>) {
                painter.setBrush(ToQBrush(step.brush));
            } else if constexpr (std::is_same_v<Op, draw_op::Scale>) {
                painter.scale(step.x, step.y);
            } else if constexpr (std::is_same_v<Op, draw_op::Rect>) {
                painter.drawRect(ToQRect(step.area));
            } else if constexpr (std::is_same_v<Op, draw_op::RoundedRect>) {
                painter.drawRoundedRect(ToQRect(step.area), step.radiusX, step.radiusY);
            } else if constexpr (std::is_same_v<Op, draw_op::Ellipse>) {
                painter.drawEllipse(ToQRect(step.area));
            } else if constexpr (std::is_same_v<Op, draw_op::Line>) {
                painter.drawLine(ToQPoint(step.from), ToQPoint(step.to));
            } else if constexpr (std::is_same_v<Op, draw_op::Path>) {
                painter.drawPath(ToQPath(step.steps));
            } else if constexpr (std::is_same_v<Op, draw_op::Fill>) {
                painter.fillRect(ToQRect(step.area), ToQBrush(step.brush));
            } else if constexpr (std::is_same_v<Op, draw_op::Text>) {
                const QPen pen = painter.pen();
                painter.setFont(ToQTextFont(step.font));
                painter.setPen(ToQColor(step.colour));
                painter.drawText(ToQRect(step.area), Qt::AlignLeft | Qt::AlignVCenter,
                                 ToQString(step.text));
                painter.setPen(pen);
            }
        },
        op);
}

}  // namespace

QPixmap PaintDrawing(const Drawing& drawing) {
    QPixmap pixmap(drawing.Width(), drawing.Height());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (drawing.Antialiased()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
    }
    for (const DrawOp& op : drawing.Ops()) {
        Paint(painter, op);
    }
    return pixmap;
}

}  // namespace tideload
