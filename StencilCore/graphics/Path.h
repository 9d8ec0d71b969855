#pragma once
// Immutable vector paths. A `Path` is a cheap handle to shared, never-changing element storage, so a
// copy (into a layer, an undo step or a background task) shares it and may be read from any thread.
// Paths are built with `PathBuilder`.

#include <memory>
#include <vector>

#include "StencilCore/graphics/Geometry.h"

namespace stencil {

enum class PathElementType { MoveTo, LineTo, QuadCurveTo, CurveTo, CloseSubpath };

struct PathElement {
    PathElementType type = PathElementType::MoveTo;
    // MoveTo / LineTo use points[0]; QuadCurveTo points[0] (control) and [1] (end);
    // CurveTo points[0], [1] (controls) and [2] (end); CloseSubpath none.
    Point points[3];

    int pointCount() const;
    friend bool operator==(const PathElement& a, const PathElement& b);
};

// One flattened subpath: the points in order; `closed` when the subpath ended with a close.
struct Polyline {
    std::vector<Point> points;
    bool closed = false;
};

class Path {
public:
    Path();  // the empty path

    const std::vector<PathElement>& elements() const { return *elements_; }
    bool isEmpty() const { return elements_->empty(); }
    size_t elementCount() const { return elements_->size(); }

    // The tight bounding box of the drawn geometry (curve extrema included, control points not);
    // the null rectangle for an empty path.
    Rect boundingBox() const;
    // The box of every point of every element, control points included.
    Rect controlPointBounds() const;
    // Even-odd containment; every subpath counts as closed.
    bool containsEvenOdd(const Point& p) const;
    Path transformed(const AffineTransform& t) const;
    // A new path with the elements of `other` after those of this one.
    Path appending(const Path& other) const;
    // Curves replaced by chords no further than `tolerance` from the curve.
    std::vector<Polyline> flattened(double tolerance = 0.05) const;
    // True when both handles share one element buffer (copying a path never copies its elements).
    bool sharesStorageWith(const Path& other) const { return elements_ == other.elements_; }

    friend bool operator==(const Path& a, const Path& b);

private:
    friend class PathBuilder;
    explicit Path(std::shared_ptr<const std::vector<PathElement>> elements);
    std::shared_ptr<const std::vector<PathElement>> elements_;
};

using PathList = std::vector<Path>;

// Mutable builder. `build()` hands out an immutable path; the builder can keep building afterwards.
class PathBuilder {
public:
    void moveTo(Point p);
    void lineTo(Point p);
    void quadCurveTo(Point control, Point end);
    void curveTo(Point control1, Point control2, Point end);
    // A segment back to the start of the current subpath; nothing when no subpath is open.
    void closeSubpath();
    void addPath(const Path& path);
    void addRect(const Rect& r);
    void addEllipse(const Rect& r);
    // A closed polygon through the points (nothing for an empty list).
    void addPolygon(const std::vector<Point>& points);
    bool isEmpty() const { return elements_.empty(); }
    Point currentPoint() const { return current_; }
    Path build() const;

private:
    std::vector<PathElement> elements_;
    Point current_{};
    Point subpathStart_{};
    bool hasCurrent_ = false;
};

}  // namespace stencil
