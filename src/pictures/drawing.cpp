#include "pictures/drawing.h"

#include <utility>

namespace tideload {

PathBuilder& PathBuilder::MoveTo(double x, double y) {
    steps_.push_back({PathStep::Kind::Move, {{x, y}, {}, {}}});
    return *this;
}

PathBuilder& PathBuilder::LineTo(double x, double y) {
    steps_.push_back({PathStep::Kind::Line, {{x, y}, {}, {}}});
    return *this;
}

PathBuilder& PathBuilder::QuadTo(double cx, double cy, double x, double y) {
    steps_.push_back({PathStep::Kind::Quad, {{cx, cy}, {x, y}, {}}});
    return *this;
}

PathBuilder& PathBuilder::CubicTo(double c1x, double c1y, double c2x, double c2y, double x,
                                  double y) {
    steps_.push_back({PathStep::Kind::Cubic, {{c1x, c1y}, {c2x, c2y}, {x, y}}});
    return *this;
}

PathBuilder& PathBuilder::Close() {
    steps_.push_back({PathStep::Kind::Close, {}});
    return *this;
}

Pen SolidPen(TColor colour, double width, PenCap cap, PenJoin join) {
    return Pen{false, colour, width, cap, join};
}

Brush SolidBrush(TColor colour) {
    Brush brush;
    brush.kind = Brush::Kind::Solid;
    brush.colour = colour;
    return brush;
}

Brush LinearGradient(PointF from, PointF to, std::vector<GradientStop> stops) {
    Brush brush;
    brush.kind = Brush::Kind::Linear;
    brush.from = from;
    brush.to = to;
    brush.stops = std::move(stops);
    return brush;
}

Brush RadialGradient(PointF centre, double radius, std::vector<GradientStop> stops) {
    Brush brush;
    brush.kind = Brush::Kind::Radial;
    brush.from = centre;
    brush.radius = radius;
    brush.stops = std::move(stops);
    return brush;
}

}  // namespace tideload
