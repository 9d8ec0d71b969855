/*
 * Works out rectangle and affine map arithmetic. The rectangle operations read their operands
 * through minX() to maxY(), so a negative size needs no case of its own, and they test for null
 * first because its infinite origin would spoil the sums. Translating and scaling a map both go
 * through concatenated().
 */
#include "StencilCore/graphics/Geometry.h"

#include <algorithm>

namespace stencil {

namespace {
constexpr double kInf = std::numeric_limits<double>::infinity();
}

Rect Rect::null() { return {kInf, kInf, 0, 0}; }

// One infinite coordinate of either sign is enough, so an ordinary rectangle must have a finite
// origin.
bool Rect::isNull() const { return std::isinf(x) || std::isinf(y); }

bool Rect::isEmpty() const { return isNull() || width == 0 || height == 0; }

double Rect::minX() const { return width >= 0 ? x : x + width; }
double Rect::minY() const { return height >= 0 ? y : y + height; }
double Rect::maxX() const { return width >= 0 ? x + width : x; }
double Rect::maxY() const { return height >= 0 ? y + height : y; }

Rect Rect::standardized() const {
    if (isNull()) return null();
    return {minX(), minY(), std::fabs(width), std::fabs(height)};
}

Rect Rect::insetBy(double dx, double dy) const {
    if (isNull()) return null();
    Rect s = standardized();
    Rect r{s.x + dx, s.y + dy, s.width - 2 * dx, s.height - 2 * dy};
    // An inset of exactly half the width leaves an empty rectangle that is not null: width 10 with
    // dx 5 gives 0, with dx 6 gives -2 and so null.
    if (r.width < 0 || r.height < 0) return null();
    return r;
}

Rect Rect::unionWith(const Rect& other) const {
    if (isNull()) return other.standardized();
    if (other.isNull()) return standardized();
    double x0 = std::min(minX(), other.minX());
    double y0 = std::min(minY(), other.minY());
    double x1 = std::max(maxX(), other.maxX());
    double y1 = std::max(maxY(), other.maxY());
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::intersection(const Rect& other) const {
    if (isNull() || other.isNull()) return null();
    double x0 = std::max(minX(), other.minX());
    double y0 = std::max(minY(), other.minY());
    double x1 = std::min(maxX(), other.maxX());
    double y1 = std::min(maxY(), other.maxY());
    // Strict tests keep touching rectangles: x ranges 0 to 10 and 10 to 20 give x 10 with width 0,
    // empty but not null.
    if (x1 < x0 || y1 < y0) return null();
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Rect::contains(const Rect& other) const {
    if (isNull() || other.isNull()) return false;
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() &&
           other.maxY() <= maxY();
}

bool Rect::contains(const Point& p) const {
    if (isNull()) return false;
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool operator==(const Rect& a, const Rect& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    Rect sa = a.standardized(), sb = b.standardized();
    return sa.x == sb.x && sa.y == sb.y && sa.width == sb.width && sa.height == sb.height;
}

AffineTransform AffineTransform::rotation(double radians) {
    double c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::concatenated(const AffineTransform& n) const {
    return {a * n.a + b * n.c,        a * n.b + b * n.d,        c * n.a + d * n.c,
            c * n.b + d * n.d,        tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
}

AffineTransform AffineTransform::translatedBy(double dx, double dy) const {
    // The new step runs first and the existing map second, so after a scale by 2 a translation by
    // 3 moves the output by 6.
    return translation(dx, dy).concatenated(*this);
}

AffineTransform AffineTransform::scaledBy(double sx, double sy) const {
    return scaling(sx, sy).concatenated(*this);
}

AffineTransform AffineTransform::inverted() const {
    double det = determinant();
    if (!isInvertible()) return identity();
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The offset goes through the inverse linear part and is negated: scale 2 with tx 6 gives ia
    // 0.5 and offset -3, which takes 8 back to 1.
    return {ia, ib, ic, id, -(tx * ia + ty * ic), -(tx * ib + ty * id)};
}

}  // namespace stencil
