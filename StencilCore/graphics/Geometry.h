#pragma once
// Plane geometry of the engine: points, sizes, rectangles and affine maps, in the conventions of a
// Core Graphics style drawing model (a rectangle has an origin and a size; the null rectangle is the
// neutral element of union).

#include <cmath>
#include <limits>

namespace stencil {

struct Point {
    double x = 0;
    double y = 0;

    friend bool operator==(const Point&, const Point&) = default;
    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
    Point operator*(double s) const { return {x * s, y * s}; }
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Axis-aligned rectangle. Width and height are kept as given (a rectangle built with a negative size is
// standardised by the operations that need it). The null rectangle (`Rect::null()`) stands for "no
// rectangle": it contains nothing, and the union with it gives the other operand.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    static Rect null();
    bool isNull() const;
    bool isEmpty() const;  // null, or zero width or height

    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    double midX() const { return (minX() + maxX()) / 2; }
    double midY() const { return (minY() + maxY()) / 2; }

    Rect standardized() const;
    // Moves every edge inwards by dx / dy; negative amounts grow the rectangle. A rectangle that would
    // get a negative size becomes the null rectangle.
    Rect insetBy(double dx, double dy) const;
    Rect unionWith(const Rect& other) const;
    // The overlap of the two rectangles, or the null rectangle when they do not overlap.
    Rect intersection(const Rect& other) const;
    // True when `other` lies wholly inside (edges may touch). Null rectangles contain nothing and are
    // contained in nothing.
    bool contains(const Rect& other) const;
    // Minimum edges inside, maximum edges outside: x in [minX, maxX), y in [minY, maxY).
    bool contains(const Point& p) const;

    friend bool operator==(const Rect& a, const Rect& b);
};

// x' = a x + c y + tx, y' = b x + d y + ty (Core Graphics order of the coefficients).
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }
    static AffineTransform scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static AffineTransform rotation(double radians);

    Point apply(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this, then `next` (as the matrix product this × next in row-vector convention).
    AffineTransform concatenated(const AffineTransform& next) const;
    // Applies a translation in the local (pre-transform) space, as CGContextTranslateCTM does.
    AffineTransform translatedBy(double dx, double dy) const;
    AffineTransform scaledBy(double sx, double sy) const;
    double determinant() const { return a * d - b * c; }
    bool isInvertible() const { return std::fabs(determinant()) > 1e-300; }
    // Inverse map; identity when not invertible.
    AffineTransform inverted() const;
    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

}  // namespace stencil
