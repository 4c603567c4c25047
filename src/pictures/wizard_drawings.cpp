#include "pictures/wizard_drawings.h"

#include <algorithm>

namespace tideload {
namespace {

constexpr TColor Navy = Rgb(0x14, 0x2a, 0x6e);
constexpr TColor Sea = Rgb(0x1f, 0x6f, 0xc4);
constexpr TColor Foam = Rgb(0xcf, 0xe8, 0xfa);
constexpr TColor Slate = Rgb(0x4a, 0x55, 0x68);
constexpr TColor Dim = Rgb(0x9a, 0xa3, 0xb0);
constexpr TColor Lit = Rgb(0x3c, 0xb8, 0x5a);
constexpr TColor Amber = Rgb(0xf0, 0x9a, 0x1c);
// Lit and Amber a shade darker, for the arrows drawn over their line.
constexpr TColor LitShade = Rgb(0x2e, 0x8e, 0x45);
constexpr TColor AmberShade = Rgb(0xb9, 0x76, 0x16);
constexpr TColor LeafEdge = Rgb(0x16, 0x6a, 0x2c);

// Three stacked swells, the mark of the maker's logo and of the program icon.
void Swells(Drawing& d, const RectF& area, TColor colour, double width) {
    d.SetPen(SolidPen(colour, width, PenCap::Round));
    d.SetNoBrush();
    for (int row = 0; row < 3; ++row) {
        const double y = area.y + area.height * (0.3 + 0.2 * row);
        PathBuilder wave;
        wave.MoveTo(area.x, y);
        const double step = area.width / 4;
        for (int i = 0; i < 4; ++i) {
            const double x = area.x + step * i;
            wave.QuadTo(x + step / 2, y + ((i % 2 == 0) ? -step / 3 : step / 3), x + step, y);
        }
        d.Path(wave);
    }
}

// A small desktop computer: screen, stand and foot.
void Computer(Drawing& d, const RectF& area, bool lit) {
    d.SetPen(SolidPen(Slate, 1.2));
    d.SetBrush(SolidBrush(Rgb(0xdd, 0xe2, 0xea)));
    const RectF screen{area.x, area.y, area.width, area.height * 0.7};
    d.RoundedRect(screen, 2, 2);
    d.SetBrush(SolidBrush(lit ? Sea : Dim));
    d.SetNoPen();
    d.Rect(RectF{screen.x + 3, screen.y + 3, screen.width - 6, screen.height - 6});
    d.SetBrush(SolidBrush(Slate));
    const double centreX = area.x + area.width / 2;
    d.Rect(RectF{centreX - 2, screen.y + screen.height, 4, area.height * 0.15});
    d.RoundedRect(RectF{area.x + area.width * 0.25, area.y + area.height - area.height * 0.15,
                        area.width * 0.5, area.height * 0.12},
                  1, 1);
}

// The transponder seen from the front: display, keys and a status lamp.
void Transponder(Drawing& d, const RectF& area, bool lit) {
    d.SetPen(SolidPen(Rgb(0x20, 0x25, 0x30), 1));
    d.SetBrush(LinearGradient({area.x, area.y}, {area.x, area.y + area.height},
                              {{0, Rgb(0x5b, 0x66, 0x78)}, {1, Rgb(0x2e, 0x35, 0x42)}}));
    d.RoundedRect(area, area.width * 0.1, area.width * 0.1);
    const RectF display{area.x + area.width * 0.12, area.y + area.height * 0.14, area.width * 0.56,
                        area.height * 0.5};
    d.SetNoPen();
    d.SetBrush(SolidBrush(lit ? Rgb(0x9c, 0xe0, 0xd0) : Rgb(0x7c, 0x88, 0x8c)));
    d.Rect(display);
    d.SetPen(SolidPen(lit ? Rgb(0x1b, 0x5e, 0x50) : Rgb(0x50, 0x58, 0x5c),
                      std::max(1.0, area.height / 24)));
    for (int line = 1; line <= 3; ++line) {
        const double y = display.y + display.height * line / 4.0;
        d.Line({display.x + 2, y}, {display.x + display.width - (line == 2 ? 6 : 2), y});
    }
    d.SetNoPen();
    d.SetBrush(SolidBrush(Rgb(0xc8, 0xcf, 0xd8)));
    const double key = area.width * 0.12;
    for (int row = 0; row < 2; ++row) {
        d.Ellipse(RectF{area.x + area.width * 0.76, display.y + row * key * 1.6, key, key});
    }
    const double bottom = area.y + area.height;
    for (int column = 0; column < 4; ++column) {
        d.RoundedRect(RectF{display.x + column * display.width / 4 + 1, bottom - area.height * 0.24,
                            display.width / 4 - 2, key * 0.8},
                      1, 1);
    }
    d.SetBrush(SolidBrush(lit ? Lit : Rgb(0x80, 0x30, 0x30)));
    d.Ellipse(RectF{area.x + area.width * 0.78, bottom - area.height * 0.26, key, key});
}

}  // namespace

Drawing LogoDrawing() {
    Drawing d(150, 41);
    d.SetNoPen();
    d.SetBrush(RadialGradient({16, 15}, 22, {{0, Sea}, {1, Navy}}));
    d.Ellipse(RectF{2, 2, 37, 37});
    Swells(d, RectF{7, 8, 27, 26}, Foam, 2.2);
    d.Text(RectF{44, 2, 106, 24}, TextFont{21, true, true, 1.5}, Navy, "ZELKOR");
    d.Text(RectF{45, 26, 104, 12}, TextFont{8, true, false, 0}, Rgb(0xf4, 0xf6, 0xfb),
           "MARINE ELECTRONICS");
    return d;
}

Drawing PageIconDrawing(PageIcon icon) {
    Drawing d(32, 32);
    switch (icon) {
        case PageIcon::Start: {
            d.SetPen(SolidPen(LeafEdge, 1));
            d.SetBrush(RadialGradient({12, 10}, 20,
                                      {{0, Rgb(0x6c, 0xd4, 0x7e)}, {1, Rgb(0x1e, 0x8a, 0x3a)}}));
            d.Ellipse(RectF{1.5, 1.5, 29, 29});
            PathBuilder play;
            play.MoveTo(12, 8.5).LineTo(23.5, 16).LineTo(12, 23.5).Close();
            d.SetNoPen();
            d.SetBrush(SolidBrush(clWhite));
            d.Path(play);
            break;
        }
        case PageIcon::Connect: {
            d.SetPen(SolidPen(Slate, 2.4, PenCap::Round));
            d.SetNoBrush();
            PathBuilder cable;
            cable.MoveTo(3, 29).CubicTo(3, 18, 14, 24, 14, 17);
            d.Path(cable);
            PathBuilder plug;
            plug.MoveTo(8, 5).LineTo(30, 5).LineTo(27, 17).LineTo(11, 17).Close();
            d.SetPen(SolidPen(Navy, 1.2));
            d.SetBrush(LinearGradient({0, 5}, {0, 17}, {{0, Rgb(0x7f, 0xa8, 0xe0)}, {1, Sea}}));
            d.Path(plug);
            d.SetNoPen();
            d.SetBrush(SolidBrush(Navy));
            for (int pin = 0; pin < 5; ++pin) {
                d.Ellipse({12 + pin * 3.5, 9.5}, 1.1, 1.1);
            }
            for (int pin = 0; pin < 4; ++pin) {
                d.Ellipse({13.8 + pin * 3.5, 13}, 1.1, 1.1);
            }
            break;
        }
        case PageIcon::Version: {
            d.SetPen(SolidPen(Slate, 1.2));
            d.SetBrush(SolidBrush(Rgb(0xfb, 0xfc, 0xfe)));
            PathBuilder sheet;
            sheet.MoveTo(5, 2).LineTo(20, 2).LineTo(26, 8).LineTo(26, 29).LineTo(5, 29).Close();
            d.Path(sheet);
            d.SetPen(SolidPen(Dim, 1.6));
            for (int line = 0; line < 4; ++line) {
                d.Line({9, 11.0 + line * 4}, {line == 3 ? 15.0 : 22.0, 11.0 + line * 4});
            }
            d.SetPen(SolidPen(Navy, 1));
            d.SetBrush(SolidBrush(Sea));
            d.Ellipse(RectF{16, 16, 15, 15});
            d.SetPen(SolidPen(clWhite, 2.2, PenCap::Round, PenJoin::Round));
            d.SetNoBrush();
            PathBuilder tick;
            tick.MoveTo(19.5, 23.5).LineTo(22.5, 26.5).LineTo(27.5, 20);
            d.Path(tick);
            break;
        }
        case PageIcon::Upgrade: {
            d.SetNoPen();
            d.SetBrush(SolidBrush(Slate));
            for (int pin = 0; pin < 4; ++pin) {
                d.Rect(RectF{8 + pin * 4.5, 3, 2, 4});
                d.Rect(RectF{8 + pin * 4.5, 25, 2, 4});
                d.Rect(RectF{3, 8 + pin * 4.5, 4, 2});
                d.Rect(RectF{25, 8 + pin * 4.5, 4, 2});
            }
            d.SetPen(SolidPen(Rgb(0x20, 0x25, 0x30), 1));
            d.SetBrush(SolidBrush(Rgb(0x3a, 0x42, 0x52)));
            d.RoundedRect(RectF{6.5, 6.5, 19, 19}, 2, 2);
            PathBuilder arrow;
            arrow.MoveTo(13, 9).LineTo(19, 9).LineTo(19, 15).LineTo(23, 15).LineTo(16, 23);
            arrow.LineTo(9, 15).LineTo(13, 15).Close();
            d.SetPen(SolidPen(LeafEdge, 1));
            d.SetBrush(SolidBrush(Rgb(0x5c, 0xd0, 0x70)));
            d.Path(arrow);
            break;
        }
    }
    return d;
}

Drawing DeviceDrawing(bool newFirmware) {
    Drawing d(48, 48);
    Transponder(d, RectF{2.5, 6.5, 42, 34}, true);
    if (newFirmware) {
        d.SetPen(SolidPen(LeafEdge, 1));
        d.SetBrush(SolidBrush(Rgb(0x4c, 0xc2, 0x62)));
        d.Ellipse(RectF{29.5, 29.5, 17, 17});
        PathBuilder up;
        up.MoveTo(38, 32.5).LineTo(43, 38.5).LineTo(40, 38.5).LineTo(40, 43.5).LineTo(36, 43.5);
        up.LineTo(36, 38.5).LineTo(33, 38.5).Close();
        d.SetNoPen();
        d.SetBrush(SolidBrush(clWhite));
        d.Path(up);
    }
    return d;
}

Drawing ArrowDrawing() {
    Drawing d(48, 48);
    PathBuilder arrow;
    arrow.MoveTo(4, 18).LineTo(26, 18).LineTo(26, 9).LineTo(44, 24).LineTo(26, 39);
    arrow.LineTo(26, 30).LineTo(4, 30).Close();
    d.SetPen(SolidPen(Navy, 1.2, PenCap::Square, PenJoin::Round));
    d.SetBrush(LinearGradient({4, 0}, {44, 0}, {{0, Rgb(0x9c, 0xc4, 0xf0)}, {1, Sea}}));
    d.Path(arrow);
    return d;
}

Drawing BackgroundDrawing(int width, int height) {
    Drawing d(width, height, false);
    d.Fill(RectF{0, 0, static_cast<double>(width), static_cast<double>(height)},
           LinearGradient({0, 0}, {0, static_cast<double>(height)},
                          {{0, Rgb(0xfd, 0xf4, 0xe3)}, {1, Rgb(0xf6, 0xe6, 0xc8)}}));
    return d;
}

Drawing ConnectToDeviceDrawing(int frame) {
    const bool lit = frame == 5;
    Drawing d(120, 32);
    Computer(d, RectF{3, 2, 32, 28}, lit);
    // The cable's ends; the middle belongs to the two-way picture laid over it.
    d.SetPen(SolidPen(lit ? Navy : Dim, 2.5, PenCap::Round));
    d.Line({35, 13}, {39, 13});
    d.Line({69, 13}, {80, 13});
    Transponder(d, RectF{80.5, 1.5, 37, 29}, lit);
    return d;
}

Drawing ConnectTwoWayDrawing(int frame) {
    Drawing d(32, 32);
    if (frame == 0) {
        // Two loose plugs that do not meet.
        d.SetPen(SolidPen(Dim, 2.5, PenCap::Round));
        d.Line({0, 13}, {9, 13});
        d.Line({23, 13}, {32, 13});
        d.SetNoPen();
        d.SetBrush(SolidBrush(Dim));
        d.RoundedRect(RectF{8, 9, 5, 8}, 1, 1);
        d.RoundedRect(RectF{19, 9, 5, 8}, 1, 1);
        d.SetPen(SolidPen(Rgb(0xc0, 0x30, 0x30), 2, PenCap::Round));
        d.Line({14, 21}, {18, 25});
        d.Line({18, 21}, {14, 25});
        return d;
    }
    const TColor line = frame == 1 ? Lit : Amber;
    d.SetPen(SolidPen(line, 2.5, PenCap::Round));
    d.Line({0, 13}, {32, 13});
    // One arrow each way: what the program sends above, what it hears below.
    d.SetPen(SolidPen(frame == 1 ? LitShade : AmberShade, 1.6, PenCap::Round, PenJoin::Round));
    d.Line({8, 5}, {24, 5});
    d.Line({20, 2}, {24, 5});
    d.Line({20, 8}, {24, 5});
    d.Line({8, 21}, {24, 21});
    d.Line({12, 18}, {8, 21});
    d.Line({12, 24}, {8, 21});
    if (frame >= 2) {
        const double x = 4 + (frame - 2) * 4.8;
        d.SetNoPen();
        d.SetBrush(SolidBrush(Rgb(0xff, 0xe0, 0x60)));
        d.Ellipse({x, 13}, 3.5, 3.5);
        d.SetBrush(SolidBrush(Rgb(0xc0, 0x60, 0x00)));
        d.Ellipse({x, 13}, 1.6, 1.6);
    }
    return d;
}

Drawing AppIconDrawing(int side) {
    Drawing d(side, side);
    d.Scale(side / 64.0, side / 64.0);
    d.SetNoPen();
    d.SetBrush(LinearGradient({0, 0}, {0, 64}, {{0, Sea}, {1, Navy}}));
    d.RoundedRect(RectF{2, 2, 60, 60}, 12, 12);
    Swells(d, RectF{8, 22, 48, 40}, Foam, 3.5);
    PathBuilder arrow;
    arrow.MoveTo(27, 6).LineTo(37, 6).LineTo(37, 18).LineTo(45, 18).LineTo(32, 31);
    arrow.LineTo(19, 18).LineTo(27, 18).Close();
    d.SetBrush(SolidBrush(Rgb(0xff, 0xc8, 0x3c)));
    d.Path(arrow);
    return d;
}

}  // namespace tideload
