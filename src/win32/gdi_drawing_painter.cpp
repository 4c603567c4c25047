#include "win32/gdi_drawing_painter.h"

// gdiplus.h uses min and max without declaring them.
#include <algorithm>
namespace Gdiplus {
using std::max;
using std::min;
}  // namespace Gdiplus
#include <gdiplus.h>

#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "win32/window_text.h"

namespace tideload {
namespace {

Gdiplus::Color ToColor(TColor colour) {
    return Gdiplus::Color(255, RedOf(colour), GreenOf(colour), BlueOf(colour));
}

Gdiplus::PointF ToPoint(const PointF& point) {
    return Gdiplus::PointF(static_cast<Gdiplus::REAL>(point.x),
                           static_cast<Gdiplus::REAL>(point.y));
}

Gdiplus::RectF ToRect(const RectF& area) {
    return Gdiplus::RectF(static_cast<Gdiplus::REAL>(area.x), static_cast<Gdiplus::REAL>(area.y),
                          static_cast<Gdiplus::REAL>(area.width),
                          static_cast<Gdiplus::REAL>(area.height));
}

Gdiplus::LineCap ToCap(PenCap cap) {
    switch (cap) {
        case PenCap::Round:
            return Gdiplus::LineCapRound;
        case PenCap::Flat:
            return Gdiplus::LineCapFlat;
        case PenCap::Square:
            break;
    }
    return Gdiplus::LineCapSquare;
}

Gdiplus::LineJoin ToJoin(PenJoin join) {
    switch (join) {
        case PenJoin::Round:
            return Gdiplus::LineJoinRound;
        case PenJoin::Miter:
            return Gdiplus::LineJoinMiter;
        case PenJoin::Bevel:
            break;
    }
    return Gdiplus::LineJoinBevel;
}

// The painter's state between operations, as a QPainter keeps it.
struct State {
    Pen pen;
    Brush brush;
    double scaleX = 1;
    double scaleY = 1;
};

// Extends a linear gradient far beyond its ends, so that its end colours go
// on past them (GDI+ would repeat the gradient there).
std::unique_ptr<Gdiplus::Brush> MakeLinear(const Brush& brush) {
    constexpr double reach = 50.0;
    const double dx = brush.to.x - brush.from.x;
    const double dy = brush.to.y - brush.from.y;
    const PointF from{brush.from.x - reach * dx, brush.from.y - reach * dy};
    const PointF to{brush.to.x + reach * dx, brush.to.y + reach * dy};
    auto gradient = std::make_unique<Gdiplus::LinearGradientBrush>(
        ToPoint(from), ToPoint(to), ToColor(brush.stops.front().colour),
        ToColor(brush.stops.back().colour));
    std::vector<Gdiplus::Color> colours{ToColor(brush.stops.front().colour)};
    std::vector<Gdiplus::REAL> positions{0};
    for (const GradientStop& stop : brush.stops) {
        colours.push_back(ToColor(stop.colour));
        positions.push_back(static_cast<Gdiplus::REAL>((stop.at + reach) / (1 + 2 * reach)));
    }
    colours.push_back(ToColor(brush.stops.back().colour));
    positions.push_back(1);
    gradient->SetInterpolationColors(colours.data(), positions.data(),
                                     static_cast<INT>(colours.size()));
    return gradient;
}

// A radial gradient inside its circle; beyond it the caller fills with the
// last colour first.
std::unique_ptr<Gdiplus::Brush> MakeRadial(const Brush& brush, Gdiplus::GraphicsPath& circle) {
    const auto radius = static_cast<Gdiplus::REAL>(brush.radius);
    circle.AddEllipse(static_cast<Gdiplus::REAL>(brush.from.x) - radius,
                      static_cast<Gdiplus::REAL>(brush.from.y) - radius, 2 * radius, 2 * radius);
    auto gradient = std::make_unique<Gdiplus::PathGradientBrush>(&circle);
    gradient->SetCenterPoint(ToPoint(brush.from));
    gradient->SetCenterColor(ToColor(brush.stops.front().colour));
    Gdiplus::Color edge = ToColor(brush.stops.back().colour);
    INT edges = 1;
    gradient->SetSurroundColors(&edge, &edges);
    if (brush.stops.size() > 2) {
        // A path gradient counts from the edge (0) to the centre (1).
        std::vector<Gdiplus::Color> colours;
        std::vector<Gdiplus::REAL> positions;
        for (auto stop = brush.stops.rbegin(); stop != brush.stops.rend(); ++stop) {
            colours.push_back(ToColor(stop->colour));
            positions.push_back(static_cast<Gdiplus::REAL>(1.0 - stop->at));
        }
        gradient->SetInterpolationColors(colours.data(), positions.data(),
                                         static_cast<INT>(colours.size()));
    }
    return gradient;
}

// Fills a shape with `brush`, if there is one; `fillShape` fills with a GDI+ brush.
template <typename FillShape>
void FillWith(const Brush& brush, FillShape fillShape) {
    switch (brush.kind) {
        case Brush::Kind::None:
            return;
        case Brush::Kind::Solid: {
            Gdiplus::SolidBrush solid(ToColor(brush.colour));
            fillShape(solid);
            return;
        }
        case Brush::Kind::Linear: {
            if (brush.stops.empty()) {
                return;
            }
            fillShape(*MakeLinear(brush));
            return;
        }
        case Brush::Kind::Radial: {
            if (brush.stops.empty() || brush.radius <= 0) {
                return;
            }
            Gdiplus::SolidBrush beyond(ToColor(brush.stops.back().colour));
            fillShape(beyond);
            Gdiplus::GraphicsPath circle;
            fillShape(*MakeRadial(brush, circle));
            return;
        }
    }
}

void AddRoundedRect(Gdiplus::GraphicsPath& path, const RectF& area, double radiusX,
                    double radiusY) {
    const auto x = static_cast<Gdiplus::REAL>(area.x);
    const auto y = static_cast<Gdiplus::REAL>(area.y);
    const auto w = static_cast<Gdiplus::REAL>(area.width);
    const auto h = static_cast<Gdiplus::REAL>(area.height);
    const auto rx = static_cast<Gdiplus::REAL>(std::min(radiusX, area.width / 2));
    const auto ry = static_cast<Gdiplus::REAL>(std::min(radiusY, area.height / 2));
    if (rx <= 0 || ry <= 0) {
        path.AddRectangle(ToRect(area));
        return;
    }
    path.AddArc(x, y, 2 * rx, 2 * ry, 180, 90);
    path.AddArc(x + w - 2 * rx, y, 2 * rx, 2 * ry, 270, 90);
    path.AddArc(x + w - 2 * rx, y + h - 2 * ry, 2 * rx, 2 * ry, 0, 90);
    path.AddArc(x, y + h - 2 * ry, 2 * rx, 2 * ry, 90, 90);
    path.CloseFigure();
}

void AddSteps(Gdiplus::GraphicsPath& path, const std::vector<PathStep>& steps) {
    PointF current;
    PointF start;
    for (const PathStep& step : steps) {
        switch (step.kind) {
            case PathStep::Kind::Move:
                path.StartFigure();
                current = start = step.points[0];
                break;
            case PathStep::Kind::Line:
                path.AddLine(ToPoint(current), ToPoint(step.points[0]));
                current = step.points[0];
                break;
            case PathStep::Kind::Quad: {
                // The quadratic curve as the cubic one that traces it.
                const PointF& c = step.points[0];
                const PointF& end = step.points[1];
                const PointF c1{current.x + 2.0 / 3 * (c.x - current.x),
                                current.y + 2.0 / 3 * (c.y - current.y)};
                const PointF c2{end.x + 2.0 / 3 * (c.x - end.x), end.y + 2.0 / 3 * (c.y - end.y)};
                path.AddBezier(ToPoint(current), ToPoint(c1), ToPoint(c2), ToPoint(end));
                current = end;
                break;
            }
            case PathStep::Kind::Cubic:
                path.AddBezier(ToPoint(current), ToPoint(step.points[0]), ToPoint(step.points[1]),
                               ToPoint(step.points[2]));
                current = step.points[2];
                break;
            case PathStep::Kind::Close:
                path.CloseFigure();
                current = start;
                break;
        }
    }
}

class Painter {
  public:
    Painter(HDC dc, const Drawing& drawing, int x, int y, double scaleX, double scaleY)
        : dc_(dc), drawing_(drawing), x_(x), y_(y), baseX_(scaleX), baseY_(scaleY) {}

    void Run() {
        for (const DrawOp& op : drawing_.Ops()) {
            std::visit([this](const auto& step) { Do(step); }, op);
        }
    }

  private:
    std::unique_ptr<Gdiplus::Graphics> Graphics() const {
        auto graphics = std::make_unique<Gdiplus::Graphics>(dc_);
        if (drawing_.Antialiased()) {
            graphics->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
        }
        // Pixel edges on whole coordinates, as QPainter has them: what
        // PixelOffsetModeHalf does, done here because wine's GDI+ ignores
        // that mode (a frame's last row and column fell outside its bitmap).
        graphics->TranslateTransform(static_cast<Gdiplus::REAL>(x_ - 0.5),
                                     static_cast<Gdiplus::REAL>(y_ - 0.5));
        graphics->ScaleTransform(static_cast<Gdiplus::REAL>(baseX_ * state_.scaleX),
                                 static_cast<Gdiplus::REAL>(baseY_ * state_.scaleY));
        return graphics;
    }

    std::unique_ptr<Gdiplus::Pen> MakePen() const {
        if (state_.pen.none) {
            return nullptr;
        }
        auto pen = std::make_unique<Gdiplus::Pen>(ToColor(state_.pen.colour),
                                                  static_cast<Gdiplus::REAL>(state_.pen.width));
        pen->SetLineCap(ToCap(state_.pen.cap), ToCap(state_.pen.cap), Gdiplus::DashCapFlat);
        pen->SetLineJoin(ToJoin(state_.pen.join));
        return pen;
    }

    // Fills and outlines a path, as a painter draws a shape.
    void Shape(const Gdiplus::GraphicsPath& path) const {
        const auto graphics = Graphics();
        FillWith(state_.brush, [&graphics, &path](const Gdiplus::Brush& brush) {
            graphics->FillPath(&brush, &path);
        });
        if (const auto pen = MakePen()) {
            graphics->DrawPath(pen.get(), &path);
        }
    }

    void Do(const draw_op::SetPen& op) { state_.pen = op.pen; }
    void Do(const draw_op::SetBrush& op) { state_.brush = op.brush; }
    void Do(const draw_op::Scale& op) {
        state_.scaleX *= op.x;
        state_.scaleY *= op.y;
    }
    void Do(const draw_op::Rect& op) const {
        Gdiplus::GraphicsPath path;
        path.AddRectangle(ToRect(op.area));
        Shape(path);
    }
    void Do(const draw_op::RoundedRect& op) const {
        Gdiplus::GraphicsPath path;
        AddRoundedRect(path, op.area, op.radiusX, op.radiusY);
        Shape(path);
    }
    void Do(const draw_op::Ellipse& op) const {
        Gdiplus::GraphicsPath path;
        path.AddEllipse(ToRect(op.area));
        Shape(path);
    }
    void Do(const draw_op::Line& op) const {
        if (const auto pen = MakePen()) {
            Graphics()->DrawLine(pen.get(), ToPoint(op.from), ToPoint(op.to));
        }
    }
    void Do(const draw_op::Path& op) const {
        Gdiplus::GraphicsPath path;
        AddSteps(path, op.steps);
        Shape(path);
    }
    void Do(const draw_op::Fill& op) const {
        const auto graphics = Graphics();
        const Gdiplus::RectF area = ToRect(op.area);
        FillWith(op.brush, [&graphics, &area](const Gdiplus::Brush& brush) {
            graphics->FillRectangle(&brush, area);
        });
    }
    void Do(const draw_op::Text& op) const {
        HFONT font = ::CreateFontW(-op.font.pixelSize, 0, 0, 0, op.font.bold ? FW_BOLD : FW_NORMAL,
                                   op.font.italic ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                   OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                   DEFAULT_PITCH | FF_SWISS, L"Arial");
        const int saved = ::SaveDC(dc_);
        // The drawing's own coordinates, placed and scaled as the shapes are.
        ::SetGraphicsMode(dc_, GM_ADVANCED);
        const XFORM place{static_cast<FLOAT>(baseX_ * state_.scaleX),
                          0,
                          0,
                          static_cast<FLOAT>(baseY_ * state_.scaleY),
                          static_cast<FLOAT>(x_),
                          static_cast<FLOAT>(y_)};
        ::ModifyWorldTransform(dc_, &place, MWT_LEFTMULTIPLY);
        ::SelectObject(dc_, font);
        ::SetBkMode(dc_, TRANSPARENT);
        ::SetTextColor(dc_, op.colour);
        ::SetTextCharacterExtra(dc_, static_cast<int>(std::lround(op.font.letterSpacing)));
        RECT area{static_cast<LONG>(std::lround(op.area.x)),
                  static_cast<LONG>(std::lround(op.area.y)),
                  static_cast<LONG>(std::lround(op.area.x + op.area.width)),
                  static_cast<LONG>(std::lround(op.area.y + op.area.height))};
        DrawTextUtf8(dc_, op.text, &area,
                     DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        ::RestoreDC(dc_, saved);
        ::DeleteObject(font);
    }

    HDC dc_;
    const Drawing& drawing_;
    int x_;
    int y_;
    double baseX_;
    double baseY_;
    State state_;
};

}  // namespace

GdiPlusSession::GdiPlusSession() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
}

GdiPlusSession::~GdiPlusSession() {
    if (token_ != 0) {
        Gdiplus::GdiplusShutdown(token_);
    }
}

void PaintDrawing(HDC dc, const Drawing& drawing, int x, int y, double scaleX, double scaleY) {
    Painter(dc, drawing, x, y, scaleX, scaleY).Run();
}

}  // namespace tideload
