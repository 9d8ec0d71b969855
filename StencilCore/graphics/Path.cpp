/*
 * Holds the geometry of vector outlines made of moves, lines, quadratic and cubic Béziers and
 * closes, together with the builder that records them. The builder appends elements to its own
 * list while tracking the current point and the start of the subpath, then copies the list into
 * shared const storage that path handles point to. Changing a path therefore means copying its
 * elements, altering the copy and wrapping it in a new handle. Measuring works by walking the
 * elements in order and carrying the current point along, because a segment stores its control and
 * end points but not its start. Hit testing runs on the flattened polylines instead of on the
 * curves.
 */
#include "StencilCore/graphics/Path.h"

#include <algorithm>
#include <cmath>

namespace stencil {

// Tells how many slots of `points` carry meaning. Comparison, control bounds and transformation
// all loop up to this count, so a new element type needs its count here or its points are skipped.
int PathElement::pointCount() const {
    switch (type) {
        case PathElementType::MoveTo:
        case PathElementType::LineTo: return 1;
        case PathElementType::QuadCurveTo: return 2;
        case PathElementType::CurveTo: return 3;
        case PathElementType::CloseSubpath: return 0;
    }
    return 0;
}

bool operator==(const PathElement& a, const PathElement& b) {
    if (a.type != b.type) return false;
    // The types are equal by now, so the count of `a` holds for `b` too. Slots beyond it are
    // ignored, and leftover values there cannot make equal elements differ.
    for (int i = 0; i < a.pointCount(); ++i)
        if (!(a.points[i] == b.points[i])) return false;
    return true;
}

// Points at an empty vector, not at null, because `elements()` and the walks below dereference the
// pointer without a check.
Path::Path() : elements_(std::make_shared<const std::vector<PathElement>>()) {}

Path::Path(std::shared_ptr<const std::vector<PathElement>> elements) : elements_(std::move(elements)) {}

bool operator==(const Path& a, const Path& b) {
    // Handles that share a buffer are equal at once; the element-by-element comparison runs only
    // for separate buffers.
    return a.elements_ == b.elements_ || *a.elements_ == *b.elements_;
}

namespace {

struct BoxAccumulator {
    // The inverted infinite start lets the first point set all four sides.
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    void add(Point p) {
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // `x0 > x1` still holds only if no usable x was added, which gives the null rectangle. A
    // single point gives a rectangle of zero size instead.
    Rect rect() const { return x0 > x1 ? Rect::null() : Rect{x0, y0, x1 - x0, y1 - y0}; }
};

Point cubicAt(Point p0, Point p1, Point p2, Point p3, double t) {
    double mt = 1 - t;
    double a = mt * mt * mt, b = 3 * mt * mt * t, c = 3 * mt * t * t, d = t * t * t;
    return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

Point quadAt(Point p0, Point p1, Point p2, double t) {
    double mt = 1 - t;
    return {mt * mt * p0.x + 2 * mt * t * p1.x + t * t * p2.x, mt * mt * p0.y + 2 * mt * t * p1.y + t * t * p2.y};
}

// Roots in (0, 1) of the derivative of a cubic Bézier coordinate.
void cubicExtremaParams(double p0, double p1, double p2, double p3, std::vector<double>& out) {
    double a = -p0 + 3 * p1 - 3 * p2 + p3;
    double b = 2 * (p0 - 2 * p1 + p2);
    double c = p1 - p0;
    // derivative / 3 = a t^2 + b t + c
    auto push = [&](double t) {
        if (t > 0 && t < 1) out.push_back(t);
    };
    // Without a square term the quadratic formula would divide by about zero, so the linear
    // equation is solved. Coordinates 0, 1, 1, 0 give a = 0, b = -2, c = 1 and t = 0.5. If b
    // vanishes as well, the coordinate has no interior turning point and the end points suffice.
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12) push(-c / b);
        return;
    }
    double disc = b * b - 4 * a * c;
    if (disc < 0) return;
    double sq = std::sqrt(disc);
    push((-b + sq) / (2 * a));
    push((-b - sq) / (2 * a));
}

}  // namespace

// Adds end points plus the points where a curve turns back in x or y, since a curve can reach its
// extremes only there. `current` must keep the segment's start until its extrema are done.
Rect Path::boundingBox() const {
    BoxAccumulator box;
    Point current{};
    Point start{};
    std::vector<double> ts;
    for (const auto& e : *elements_) {
        switch (e.type) {
            case PathElementType::MoveTo:
                current = start = e.points[0];
                box.add(current);
                break;
            case PathElementType::LineTo:
                current = e.points[0];
                box.add(current);
                break;
            case PathElementType::QuadCurveTo: {
                for (int axis = 0; axis < 2; ++axis) {
                    double p0 = axis ? current.y : current.x, p1 = axis ? e.points[0].y : e.points[0].x,
                           p2 = axis ? e.points[1].y : e.points[1].x;
                    double den = p0 - 2 * p1 + p2;
                    if (std::fabs(den) > 1e-12) {
                        // Zero of the quadratic's derivative on this axis. For 0, 2, 0 it is (0 -
                        // 2) / (0 - 4 + 0) = 0.5, where the curve reaches 1, so the box stops at 1
                        // and not at the control value 2.
                        double t = (p0 - p1) / den;
                        if (t > 0 && t < 1) box.add(quadAt(current, e.points[0], e.points[1], t));
                    }
                }
                current = e.points[1];
                box.add(current);
                break;
            }
            case PathElementType::CurveTo: {
                ts.clear();
                cubicExtremaParams(current.x, e.points[0].x, e.points[1].x, e.points[2].x, ts);
                cubicExtremaParams(current.y, e.points[0].y, e.points[1].y, e.points[2].y, ts);
                // Roots of both axes share one list. Each yields a full point of the curve, so the
                // other coordinate cannot widen the box wrongly.
                for (double t : ts) box.add(cubicAt(current, e.points[0], e.points[1], e.points[2], t));
                current = e.points[2];
                box.add(current);
                break;
            }
            case PathElementType::CloseSubpath: current = start; break;
        }
    }
    return box.rect();
}

Rect Path::controlPointBounds() const {
    BoxAccumulator box;
    for (const auto& e : *elements_)
        for (int i = 0; i < e.pointCount(); ++i) box.add(e.points[i]);
    return box.rect();
}

std::vector<Polyline> Path::flattened(double tolerance) const {
    // Written as a negation so that NaN also falls back to the default, as zero and negative
    // values do.
    if (!(tolerance > 0)) tolerance = 0.05;
    std::vector<Polyline> out;
    Point current{};
    auto ensureOpen = [&]() {
        // After a close, the next segment opens a new polyline at the closed one's first point:
        // move A, line B, close, line C gives a closed A, B and an open A, C.
        if (out.empty() || out.back().closed) {
            // A segment without a preceding move starts a subpath at the current point.
            Polyline pl;
            pl.points.push_back(current);
            out.push_back(std::move(pl));
        }
    };
    auto segmentsFor = [&](double hullLength) {
        // Chord error of a curve split into n pieces shrinks with n^2; this bound is conservative.
        double n = std::ceil(std::sqrt(hullLength / (8 * tolerance)) + 1);
        // A non-finite control point gives a NaN hull: one chord to the end point.
        if (std::isnan(n)) return 1;
        // A hull of 100 at tolerance 0.05 gives sqrt(100 / 0.4) + 1 = 16.8, so 17 pieces. The
        // upper limit also keeps an infinite hull convertible to int; NaN has to be caught before,
        // as clamping would let it through.
        return static_cast<int>(std::clamp(n, 1.0, 4096.0));
    };
    auto dist = [](Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); };
    for (const auto& e : *elements_) {
        switch (e.type) {
            case PathElementType::MoveTo: {
                Polyline pl;
                pl.points.push_back(e.points[0]);
                out.push_back(std::move(pl));
                current = e.points[0];
                break;
            }
            case PathElementType::LineTo:
                ensureOpen();
                out.back().points.push_back(e.points[0]);
                current = e.points[0];
                break;
            case PathElementType::QuadCurveTo: {
                ensureOpen();
                double hull = dist(current, e.points[0]) + dist(e.points[0], e.points[1]);
                int n = segmentsFor(hull);
                // The last piece takes the stored end point itself, so rounding leaves no gap
                // before the next segment.
                for (int i = 1; i <= n; ++i)
                    out.back().points.push_back(i == n ? e.points[1]
                                                       : quadAt(current, e.points[0], e.points[1], double(i) / n));
                current = e.points[1];
                break;
            }
            case PathElementType::CurveTo: {
                ensureOpen();
                double hull = dist(current, e.points[0]) + dist(e.points[0], e.points[1]) +
                              dist(e.points[1], e.points[2]);
                int n = segmentsFor(hull);
                for (int i = 1; i <= n; ++i)
                    out.back().points.push_back(
                        i == n ? e.points[2] : cubicAt(current, e.points[0], e.points[1], e.points[2], double(i) / n));
                current = e.points[2];
                break;
            }
            case PathElementType::CloseSubpath:
                if (!out.empty() && !out.back().closed) {
                    // Only the flag marks the closing edge; the first point is not repeated at the
                    // end.
                    out.back().closed = true;
                    current = out.back().points.front();
                }
                break;
        }
    }
    return out;
}

// Casts a ray towards larger x and flips `inside` at each edge it crosses. One flag serves all
// subpaths, so a contour within another cuts a hole. The path is flattened again on every call,
// which counts when many points are tested.
bool Path::containsEvenOdd(const Point& p) const {
    bool inside = false;
    for (const auto& pl : flattened(0.01)) {
        const auto& pts = pl.points;
        size_t n = pts.size();
        if (n < 2) continue;
        // `j` trails `i` and starts at the last point, so the edge from last to first is tested
        // even for an open polyline.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const Point& a = pts[i];
            const Point& b = pts[j];
            // Half-open in y so that a vertex on the ray is counted once.
            if ((a.y > p.y) != (b.y > p.y)) {
                // The test above is false for horizontal edges, so the divisor is not zero here.
                double xCross = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
                if (p.x < xCross) inside = !inside;
            }
        }
    }
    return inside;
}

// Mapping the control points is enough, because an affine map of a Bézier curve is the curve of
// the mapped points.
Path Path::transformed(const AffineTransform& t) const {
    auto out = std::make_shared<std::vector<PathElement>>(*elements_);
    for (auto& e : *out)
        for (int i = 0; i < e.pointCount(); ++i) e.points[i] = t.apply(e.points[i]);
    return Path(std::move(out));
}

// Elements are joined verbatim: if `other` does not begin with a move, its first segment continues
// from where this path ends.
Path Path::appending(const Path& other) const {
    auto out = std::make_shared<std::vector<PathElement>>(*elements_);
    out->insert(out->end(), other.elements_->begin(), other.elements_->end());
    return Path(std::move(out));
}

void PathBuilder::moveTo(Point p) {
    PathElement e;
    e.type = PathElementType::MoveTo;
    e.points[0] = p;
    elements_.push_back(e);
    current_ = subpathStart_ = p;
    hasCurrent_ = true;
}

void PathBuilder::lineTo(Point p) {
    // With no current point the line becomes a move, so a first call only starts the subpath.
    // After a close the flag stays set, and a line continues from the subpath's start.
    if (!hasCurrent_) {
        moveTo(p);
        return;
    }
    PathElement e;
    e.type = PathElementType::LineTo;
    e.points[0] = p;
    elements_.push_back(e);
    current_ = p;
}

void PathBuilder::quadCurveTo(Point control, Point end) {
    // A curve with no current point starts at its own first control point.
    if (!hasCurrent_) moveTo(control);
    PathElement e;
    e.type = PathElementType::QuadCurveTo;
    e.points[0] = control;
    e.points[1] = end;
    elements_.push_back(e);
    current_ = end;
}

void PathBuilder::curveTo(Point control1, Point control2, Point end) {
    if (!hasCurrent_) moveTo(control1);
    PathElement e;
    e.type = PathElementType::CurveTo;
    e.points[0] = control1;
    e.points[1] = control2;
    e.points[2] = end;
    elements_.push_back(e);
    current_ = end;
}

void PathBuilder::closeSubpath() {
    // Drops a close that comes first or directly after another one; a close straight after a move
    // is kept.
    if (!hasCurrent_ || elements_.empty() || elements_.back().type == PathElementType::CloseSubpath) return;
    PathElement e;
    e.type = PathElementType::CloseSubpath;
    elements_.push_back(e);
    current_ = subpathStart_;
}

// Replays the elements through the builder's own methods, so the current point and subpath start
// stay right for whatever is added next.
void PathBuilder::addPath(const Path& path) {
    for (const auto& e : path.elements()) {
        switch (e.type) {
            case PathElementType::MoveTo: moveTo(e.points[0]); break;
            case PathElementType::LineTo: lineTo(e.points[0]); break;
            case PathElementType::QuadCurveTo: quadCurveTo(e.points[0], e.points[1]); break;
            case PathElementType::CurveTo: curveTo(e.points[0], e.points[1], e.points[2]); break;
            case PathElementType::CloseSubpath: closeSubpath(); break;
        }
    }
}

void PathBuilder::addRect(const Rect& r0) {
    if (r0.isNull()) return;
    Rect r = r0.standardized();
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    // Draws the fourth side and leaves the current point at the minimum corner.
    closeSubpath();
}

void PathBuilder::addEllipse(const Rect& r0) {
    if (r0.isNull()) return;
    Rect r = r0.standardized();
    // Four cubic quarter arcs with the usual circle constant.
    const double k = 0.5522847498307936;
    double cx = r.midX(), cy = r.midY(), rx = r.width / 2, ry = r.height / 2;
    // Starts at the largest x and goes first towards larger y. Halfway along a unit quarter arc
    // each coordinate is 0.125 + 0.375 + 0.375 * 0.5523 = 0.7071, which lies on the circle.
    moveTo({cx + rx, cy});
    curveTo({cx + rx, cy + k * ry}, {cx + k * rx, cy + ry}, {cx, cy + ry});
    curveTo({cx - k * rx, cy + ry}, {cx - rx, cy + k * ry}, {cx - rx, cy});
    curveTo({cx - rx, cy - k * ry}, {cx - k * rx, cy - ry}, {cx, cy - ry});
    curveTo({cx + k * rx, cy - ry}, {cx + rx, cy - k * ry}, {cx + rx, cy});
    closeSubpath();
}

void PathBuilder::addPolygon(const std::vector<Point>& points) {
    if (points.empty()) return;
    moveTo(points[0]);
    for (size_t i = 1; i < points.size(); ++i) lineTo(points[i]);
    closeSubpath();
}

// Copies the list, so later builder calls cannot reach a path already handed out; each call costs
// a full copy.
Path PathBuilder::build() const { return Path(std::make_shared<const std::vector<PathElement>>(elements_)); }

}  // namespace stencil
