#pragma once

#include <string>
#include <variant>
#include <vector>

#include "vcl/graphics.h"

namespace tideload {

// A picture described once, for every renderer: its size and the drawing
// operations that make it, in order, with coordinates in the picture's own
// pixels and TColor values. Each toolkit paints the operations with its own
// painter (QPainter on Linux, GDI+ and GDI on Windows).

struct PointF {
    double x = 0;
    double y = 0;
};

struct RectF {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

enum class PenCap { Flat, Square, Round };
enum class PenJoin { Miter, Bevel, Round };

struct Pen {
    bool none = true;
    TColor colour = clBlack;
    double width = 1.0;
    PenCap cap = PenCap::Square;
    PenJoin join = PenJoin::Bevel;
};

struct GradientStop {
    double at = 0;  // 0 at the start of the gradient, 1 at its end
    TColor colour = clBlack;
};

// A fill: none, one colour, a linear gradient from `from` to `to`, or a
// radial gradient around `from` out to `radius`. Beyond the ends of a
// gradient its end colours go on.
struct Brush {
    enum class Kind { None, Solid, Linear, Radial };
    Kind kind = Kind::None;
    TColor colour = clBlack;
    PointF from;
    PointF to;
    double radius = 0;
    std::vector<GradientStop> stops;
};

struct PathStep {
    enum class Kind { Move, Line, Quad, Cubic, Close };
    Kind kind = Kind::Move;
    // Move and Line use the first point; Quad a control point and its end;
    // Cubic two control points and its end.
    PointF points[3];
};

struct TextFont {
    int pixelSize = 13;
    bool bold = false;
    bool italic = false;
    double letterSpacing = 0;  // extra pixels after each character
};

namespace draw_op {
struct SetPen {
    Pen pen;
};
struct SetBrush {
    Brush brush;
};
// Scales every later coordinate.
struct Scale {
    double x = 1;
    double y = 1;
};
struct Rect {
    RectF area;
};
struct RoundedRect {
    RectF area;
    double radiusX = 0;
    double radiusY = 0;
};
struct Ellipse {
    RectF area;
};
struct Line {
    PointF from;
    PointF to;
};
struct Path {
    std::vector<PathStep> steps;
};
// Fills an area with a brush, no outline.
struct Fill {
    RectF area;
    Brush brush;
};
// Text in the "Arial" face, left-aligned and centred on the area's height.
struct Text {
    RectF area;
    TextFont font;
    TColor colour = clBlack;
    std::string text;
};
}  // namespace draw_op

using DrawOp = std::variant<draw_op::SetPen, draw_op::SetBrush, draw_op::Scale, draw_op::Rect,
                            draw_op::RoundedRect, draw_op::Ellipse, draw_op::Line, draw_op::Path,
                            draw_op::Fill, draw_op::Text>;

// A path under construction, in the manner of a painter's path.
class PathBuilder {
  public:
    PathBuilder& MoveTo(double x, double y);
    PathBuilder& LineTo(double x, double y);
    PathBuilder& QuadTo(double cx, double cy, double x, double y);
    PathBuilder& CubicTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
    PathBuilder& Close();

    const std::vector<PathStep>& Steps() const { return steps_; }

  private:
    std::vector<PathStep> steps_;
};

Pen SolidPen(TColor colour, double width, PenCap cap = PenCap::Square,
             PenJoin join = PenJoin::Bevel);
Brush SolidBrush(TColor colour);
Brush LinearGradient(PointF from, PointF to, std::vector<GradientStop> stops);
Brush RadialGradient(PointF centre, double radius, std::vector<GradientStop> stops);

// The picture: its size and its operations. Drawn on a transparent ground;
// `antialiased` asks for smoothed edges and text.
class Drawing {
  public:
    Drawing(int width, int height, bool antialiased = true)
        : width_(width), height_(height), antialiased_(antialiased) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Antialiased() const { return antialiased_; }
    const std::vector<DrawOp>& Ops() const { return ops_; }

    void SetPen(const Pen& pen) { ops_.emplace_back(draw_op::SetPen{pen}); }
    void SetNoPen() { SetPen(Pen{}); }
    void SetBrush(const Brush& brush) { ops_.emplace_back(draw_op::SetBrush{brush}); }
    void SetNoBrush() { SetBrush(Brush{}); }
    void Scale(double x, double y) { ops_.emplace_back(draw_op::Scale{x, y}); }
    void Rect(RectF area) { ops_.emplace_back(draw_op::Rect{area}); }
    void RoundedRect(RectF area, double radiusX, double radiusY) {
        ops_.emplace_back(draw_op::RoundedRect{area, radiusX, radiusY});
    }
    void Ellipse(RectF area) { ops_.emplace_back(draw_op::Ellipse{area}); }
    // An ellipse by its centre and radii.
    void Ellipse(PointF centre, double radiusX, double radiusY) {
        Ellipse(RectF{centre.x - radiusX, centre.y - radiusY, 2 * radiusX, 2 * radiusY});
    }
    void Line(PointF from, PointF to) { ops_.emplace_back(draw_op::Line{from, to}); }
    void Path(const PathBuilder& path) { ops_.emplace_back(draw_op::Path{path.Steps()}); }
    void Fill(RectF area, const Brush& brush) { ops_.emplace_back(draw_op::Fill{area, brush}); }
    void Text(RectF area, const TextFont& font, TColor colour, std::string text) {
        ops_.emplace_back(draw_op::Text{area, font, colour, std::move(text)});
    }

  private:
    int width_;
    int height_;
    bool antialiased_;
    std::vector<DrawOp> ops_;
};

// A colour from its red, green and blue parts, as TColor keeps it.
constexpr TColor Rgb(unsigned red, unsigned green, unsigned blue) {
    return static_cast<TColor>((blue << 16) | (green << 8) | red);
}

}  // namespace tideload
