#include "gui/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace tideload {
namespace {

const QColor Navy(0x14, 0x2a, 0x6e);
const QColor Sea(0x1f, 0x6f, 0xc4);
const QColor Foam(0xcf, 0xe8, 0xfa);
const QColor Slate(0x4a, 0x55, 0x68);
const QColor Dim(0x9a, 0xa3, 0xb0);
const QColor Lit(0x3c, 0xb8, 0x5a);
const QColor Amber(0xf0, 0x9a, 0x1c);

QPixmap Blank(int width, int height) {
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void Begin(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
}

// Three stacked swells, the mark of the maker's logo and of the program icon.
void DrawSwells(QPainter& painter, const QRectF& area, const QColor& colour, qreal width) {
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    for (int row = 0; row < 3; ++row) {
        const qreal y = area.top() + area.height() * (0.3 + 0.2 * row);
        QPainterPath wave;
        wave.moveTo(area.left(), y);
        const qreal step = area.width() / 4;
        for (int i = 0; i < 4; ++i) {
            const qreal x = area.left() + step * i;
            wave.quadTo(x + step / 2, y + ((i % 2 == 0) ? -step / 3 : step / 3), x + step, y);
        }
        painter.drawPath(wave);
    }
}

// A small desktop computer: screen, stand and foot.
void DrawComputer(QPainter& painter, const QRectF& area, bool lit) {
    painter.setPen(QPen(Slate, 1.2));
    painter.setBrush(QColor(0xdd, 0xe2, 0xea));
    const QRectF screen(area.left(), area.top(), area.width(), area.height() * 0.7);
    painter.drawRoundedRect(screen, 2, 2);
    painter.setBrush(lit ? Sea : Dim);
    painter.setPen(Qt::NoPen);
    painter.drawRect(screen.adjusted(3, 3, -3, -3));
    painter.setBrush(Slate);
    painter.drawRect(QRectF(area.center().x() - 2, screen.bottom(), 4, area.height() * 0.15));
    painter.drawRoundedRect(
        QRectF(area.left() + area.width() * 0.25, area.bottom() - area.height() * 0.15,
               area.width() * 0.5, area.height() * 0.12),
        1, 1);
}

// The transponder seen from the front: display, keys and a status lamp.
void DrawTransponder(QPainter& painter, const QRectF& area, bool lit) {
    QLinearGradient body(area.topLeft(), area.bottomLeft());
    body.setColorAt(0, QColor(0x5b, 0x66, 0x78));
    body.setColorAt(1, QColor(0x2e, 0x35, 0x42));
    painter.setPen(QPen(QColor(0x20, 0x25, 0x30), 1));
    painter.setBrush(body);
    painter.drawRoundedRect(area, area.width() * 0.1, area.width() * 0.1);
    const QRectF display(area.left() + area.width() * 0.12, area.top() + area.height() * 0.14,
                         area.width() * 0.56, area.height() * 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(lit ? QColor(0x9c, 0xe0, 0xd0) : QColor(0x7c, 0x88, 0x8c));
    painter.drawRect(display);
    painter.setPen(QPen(lit ? QColor(0x1b, 0x5e, 0x50) : QColor(0x50, 0x58, 0x5c),
                        std::max(1.0, area.height() / 24)));
    for (int line = 1; line <= 3; ++line) {
        const qreal y = display.top() + display.height() * line / 4.0;
        painter.drawLine(QPointF(display.left() + 2, y),
                         QPointF(display.right() - (line == 2 ? 6 : 2), y));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xc8, 0xcf, 0xd8));
    const qreal key = area.width() * 0.12;
    for (int row = 0; row < 2; ++row) {
        painter.drawEllipse(
            QRectF(area.left() + area.width() * 0.76, display.top() + row * key * 1.6, key, key));
    }
    for (int column = 0; column < 4; ++column) {
        painter.drawRoundedRect(
            QRectF(display.left() + column * display.width() / 4 + 1,
                   area.bottom() - area.height() * 0.24, display.width() / 4 - 2, key * 0.8),
            1, 1);
    }
    painter.setBrush(lit ? Lit : QColor(0x80, 0x30, 0x30));
    painter.drawEllipse(
        QRectF(area.left() + area.width() * 0.78, area.bottom() - area.height() * 0.26, key, key));
}

}  // namespace

QPixmap DrawLogo() {
    QPixmap pixmap = Blank(150, 41);
    QPainter painter(&pixmap);
    Begin(painter);
    QRadialGradient disc(QPointF(16, 15), 22);
    disc.setColorAt(0, Sea);
    disc.setColorAt(1, Navy);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(QRectF(2, 2, 37, 37));
    DrawSwells(painter, QRectF(7, 8, 27, 26), Foam, 2.2);

    QFont name("Arial");
    name.setPixelSize(21);
    name.setBold(true);
    name.setItalic(true);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    painter.setFont(name);
    painter.setPen(Navy);
    painter.drawText(QRectF(44, 2, 106, 24), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("ZELKOR"));
    QFont line("Arial");
    line.setPixelSize(8);
    line.setBold(true);
    painter.setFont(line);
    painter.setPen(QColor(0xf4, 0xf6, 0xfb));
    painter.drawText(QRectF(45, 26, 104, 12), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("MARINE ELECTRONICS"));
    return pixmap;
}

QPixmap DrawPageIcon(PageIcon icon) {
    QPixmap pixmap = Blank(32, 32);
    QPainter painter(&pixmap);
    Begin(painter);
    switch (icon) {
        case PageIcon::Start: {
            QRadialGradient ball(QPointF(12, 10), 20);
            ball.setColorAt(0, QColor(0x6c, 0xd4, 0x7e));
            ball.setColorAt(1, QColor(0x1e, 0x8a, 0x3a));
            painter.setPen(QPen(QColor(0x16, 0x6a, 0x2c), 1));
            painter.setBrush(ball);
            painter.drawEllipse(QRectF(1.5, 1.5, 29, 29));
            QPainterPath play;
            play.moveTo(12, 8.5);
            play.lineTo(23.5, 16);
            play.lineTo(12, 23.5);
            play.closeSubpath();
            painter.setPen(Qt::NoPen);
            painter.setBrush(Qt::white);
            painter.drawPath(play);
            break;
        }
        case PageIcon::Connect: {
            painter.setPen(QPen(Slate, 2.4, Qt::SolidLine, Qt::RoundCap));
            painter.setBrush(Qt::NoBrush);
            QPainterPath cable;
            cable.moveTo(3, 29);
            cable.cubicTo(3, 18, 14, 24, 14, 17);
            painter.drawPath(cable);
            QPainterPath plug;
            plug.moveTo(8, 5);
            plug.lineTo(30, 5);
            plug.lineTo(27, 17);
            plug.lineTo(11, 17);
            plug.closeSubpath();
            QLinearGradient metal(QPointF(0, 5), QPointF(0, 17));
            metal.setColorAt(0, QColor(0x7f, 0xa8, 0xe0));
            metal.setColorAt(1, Sea);
            painter.setPen(QPen(Navy, 1.2));
            painter.setBrush(metal);
            painter.drawPath(plug);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Navy);
            for (int pin = 0; pin < 5; ++pin) {
                painter.drawEllipse(QPointF(12 + pin * 3.5, 9.5), 1.1, 1.1);
            }
            for (int pin = 0; pin < 4; ++pin) {
                painter.drawEllipse(QPointF(13.8 + pin * 3.5, 13), 1.1, 1.1);
            }
            break;
        }
        case PageIcon::Version: {
            painter.setPen(QPen(Slate, 1.2));
            painter.setBrush(QColor(0xfb, 0xfc, 0xfe));
            QPainterPath sheet;
            sheet.moveTo(5, 2);
            sheet.lineTo(20, 2);
            sheet.lineTo(26, 8);
            sheet.lineTo(26, 29);
            sheet.lineTo(5, 29);
            sheet.closeSubpath();
            painter.drawPath(sheet);
            painter.setPen(QPen(Dim, 1.6));
            for (int line = 0; line < 4; ++line) {
                painter.drawLine(QPointF(9, 11 + line * 4),
                                 QPointF(line == 3 ? 15 : 22, 11 + line * 4));
            }
            painter.setPen(QPen(Navy, 1));
            painter.setBrush(Sea);
            painter.drawEllipse(QRectF(16, 16, 15, 15));
            painter.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            QPainterPath tick;
            tick.moveTo(19.5, 23.5);
            tick.lineTo(22.5, 26.5);
            tick.lineTo(27.5, 20);
            painter.drawPath(tick);
            break;
        }
        case PageIcon::Upgrade: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Slate);
            for (int pin = 0; pin < 4; ++pin) {
                painter.drawRect(QRectF(8 + pin * 4.5, 3, 2, 4));
                painter.drawRect(QRectF(8 + pin * 4.5, 25, 2, 4));
                painter.drawRect(QRectF(3, 8 + pin * 4.5, 4, 2));
                painter.drawRect(QRectF(25, 8 + pin * 4.5, 4, 2));
            }
            painter.setPen(QPen(QColor(0x20, 0x25, 0x30), 1));
            painter.setBrush(QColor(0x3a, 0x42, 0x52));
            painter.drawRoundedRect(QRectF(6.5, 6.5, 19, 19), 2, 2);
            QPainterPath arrow;
            arrow.moveTo(13, 9);
            arrow.lineTo(19, 9);
            arrow.lineTo(19, 15);
            arrow.lineTo(23, 15);
            arrow.lineTo(16, 23);
            arrow.lineTo(9, 15);
            arrow.lineTo(13, 15);
            arrow.closeSubpath();
            painter.setPen(QPen(QColor(0x16, 0x6a, 0x2c), 1));
            painter.setBrush(QColor(0x5c, 0xd0, 0x70));
            painter.drawPath(arrow);
            break;
        }
    }
    return pixmap;
}

QPixmap DrawDevice(bool newFirmware) {
    QPixmap pixmap = Blank(48, 48);
    QPainter painter(&pixmap);
    Begin(painter);
    DrawTransponder(painter, QRectF(2.5, 6.5, 42, 34), true);
    if (newFirmware) {
        painter.setPen(QPen(QColor(0x16, 0x6a, 0x2c), 1));
        painter.setBrush(QColor(0x4c, 0xc2, 0x62));
        painter.drawEllipse(QRectF(29.5, 29.5, 17, 17));
        QPainterPath up;
        up.moveTo(38, 32.5);
        up.lineTo(43, 38.5);
        up.lineTo(40, 38.5);
        up.lineTo(40, 43.5);
        up.lineTo(36, 43.5);
        up.lineTo(36, 38.5);
        up.lineTo(33, 38.5);
        up.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawPath(up);
    }
    return pixmap;
}

QPixmap DrawArrow() {
    QPixmap pixmap = Blank(48, 48);
    QPainter painter(&pixmap);
    Begin(painter);
    QPainterPath arrow;
    arrow.moveTo(4, 18);
    arrow.lineTo(26, 18);
    arrow.lineTo(26, 9);
    arrow.lineTo(44, 24);
    arrow.lineTo(26, 39);
    arrow.lineTo(26, 30);
    arrow.lineTo(4, 30);
    arrow.closeSubpath();
    QLinearGradient fill(QPointF(4, 0), QPointF(44, 0));
    fill.setColorAt(0, QColor(0x9c, 0xc4, 0xf0));
    fill.setColorAt(1, Sea);
    painter.setPen(QPen(Navy, 1.2, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
    painter.setBrush(fill);
    painter.drawPath(arrow);
    return pixmap;
}

QPixmap DrawBackground(QSize size) {
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    QLinearGradient fill(QPointF(0, 0), QPointF(0, size.height()));
    fill.setColorAt(0, QColor(0xfd, 0xf4, 0xe3));
    fill.setColorAt(1, QColor(0xf6, 0xe6, 0xc8));
    painter.fillRect(pixmap.rect(), fill);
    return pixmap;
}

QPixmap DrawConnectToDevice(int frame) {
    const bool lit = frame == 5;
    QPixmap pixmap = Blank(120, 32);
    QPainter painter(&pixmap);
    Begin(painter);
    DrawComputer(painter, QRectF(3, 2, 32, 28), lit);
    // The cable's ends; the middle belongs to the two-way picture laid over it.
    painter.setPen(QPen(lit ? Navy : Dim, 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(35, 13), QPointF(39, 13));
    painter.drawLine(QPointF(69, 13), QPointF(80, 13));
    DrawTransponder(painter, QRectF(80.5, 1.5, 37, 29), lit);
    return pixmap;
}

QPixmap DrawConnectTwoWay(int frame) {
    QPixmap pixmap = Blank(32, 32);
    QPainter painter(&pixmap);
    Begin(painter);
    if (frame == 0) {
        // Two loose plugs that do not meet.
        painter.setPen(QPen(Dim, 2.5, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, 13), QPointF(9, 13));
        painter.drawLine(QPointF(23, 13), QPointF(32, 13));
        painter.setPen(Qt::NoPen);
        painter.setBrush(Dim);
        painter.drawRoundedRect(QRectF(8, 9, 5, 8), 1, 1);
        painter.drawRoundedRect(QRectF(19, 9, 5, 8), 1, 1);
        painter.setPen(QPen(QColor(0xc0, 0x30, 0x30), 2, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(14, 21), QPointF(18, 25));
        painter.drawLine(QPointF(18, 21), QPointF(14, 25));
        return pixmap;
    }
    const QColor line = frame == 1 ? Lit : Amber;
    painter.setPen(QPen(line, 2.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(0, 13), QPointF(32, 13));
    // One arrow each way: what the program sends above, what it hears below.
    painter.setPen(QPen(line.darker(130), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawLine(QPointF(8, 5), QPointF(24, 5));
    painter.drawLine(QPointF(20, 2), QPointF(24, 5));
    painter.drawLine(QPointF(20, 8), QPointF(24, 5));
    painter.drawLine(QPointF(8, 21), QPointF(24, 21));
    painter.drawLine(QPointF(12, 18), QPointF(8, 21));
    painter.drawLine(QPointF(12, 24), QPointF(8, 21));
    if (frame >= 2) {
        const qreal x = 4 + (frame - 2) * 4.8;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xff, 0xe0, 0x60));
        painter.drawEllipse(QPointF(x, 13), 3.5, 3.5);
        painter.setBrush(QColor(0xc0, 0x60, 0x00));
        painter.drawEllipse(QPointF(x, 13), 1.6, 1.6);
    }
    return pixmap;
}

QPixmap DrawAppIcon(int side) {
    QPixmap pixmap = Blank(side, side);
    QPainter painter(&pixmap);
    Begin(painter);
    painter.scale(side / 64.0, side / 64.0);
    QLinearGradient fill(QPointF(0, 0), QPointF(0, 64));
    fill.setColorAt(0, Sea);
    fill.setColorAt(1, Navy);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    DrawSwells(painter, QRectF(8, 22, 48, 40), Foam, 3.5);
    QPainterPath arrow;
    arrow.moveTo(27, 6);
    arrow.lineTo(37, 6);
    arrow.lineTo(37, 18);
    arrow.lineTo(45, 18);
    arrow.lineTo(32, 31);
    arrow.lineTo(19, 18);
    arrow.lineTo(27, 18);
    arrow.closeSubpath();
    painter.setBrush(QColor(0xff, 0xc8, 0x3c));
    painter.drawPath(arrow);
    return pixmap;
}

}  // namespace tideload
