#pragma once
// Smooth-fit tracer: turns a layer mask into closed contours of cubic Bézier segments, one closed path
// per border of the mask (outer borders counter-clockwise on the screen, borders of holes clockwise).
//
// Pipeline: mask -> single-precision field -> Gaussian blur -> iso-line at 0.5 by marching squares ->
// thinning, area filter, Taubin smoothing -> split at sharp corners -> least-squares cubic fit per run.
// Lengths are fixed at 0.25 mm per work pixel and converted with the caller's trace scale; the blur sigma
// is in work pixels and is not converted.
//
// Coordinates are work-image pixels, x right, y down; pixel (c, r) covers (c, r)..(c + 1, r + 1).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "StencilCore/graphics/Geometry.h"
#include "StencilCore/graphics/Image.h"
#include "StencilCore/graphics/Path.h"

namespace stencil {

// The picture as RGB bytes (width × height × 3, rows top first), used by the tracer to place edge
// pixels between the two colours on either side of a border. Immutable; copies share the bytes.
class TraceGuide {
public:
    // Draws `image` into an opaque RGB bitmap of its own size and keeps the red, green and blue bytes.
    // No value when the image is missing, narrower or lower than 5 pixels, or the bitmap cannot be made.
    static std::optional<TraceGuide> fromImage(const ImageRef& image);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& rgb() const { return *rgb_; }

private:
    TraceGuide(int width, int height, std::shared_ptr<const std::vector<uint8_t>> rgb)
        : width_(width), height_(height), rgb_(std::move(rgb)) {}
    int width_ = 0;
    int height_ = 0;
    std::shared_ptr<const std::vector<uint8_t>> rgb_;
};

struct SmoothFitTracer {
    // Traces `mask` (width × height bytes, rows top first, a byte >= 128 is set) into closed cubic paths.
    // `level` picks the smoothing row (<= 0 acts as 1, above 5 as 5); `mmPerPx` is the trace scale
    // (values below 0.01, and NaN, act as 0.01). A `guide` of the mask's size refines edge pixels before
    // blurring; a guide of another size is ignored. Returns an empty list for a side below 5, a mask
    // of the wrong length, or a mask without any set byte. Never throws.
    static PathList traceContours(std::span<const uint8_t> mask, int width, int height, int level,
                                  double mmPerPx, const std::optional<TraceGuide>& guide = std::nullopt);

    // ---- The stages of the pipeline, public so each can be checked on its own. ----

    // A cubic segment: start point, first control point, second control point, end point.
    struct CubicSegment {
        Point p0, c1, c2, p3;
    };
    using Contour = std::vector<Point>;  // closed implicitly; the first point is not repeated

    // Separable Gaussian blur in single precision with reflected edges (edge sample repeated), radius
    // max(ceil(3 sigma), 1) capped at 1024. `field` has width × height values; a field of another length,
    // or a sigma that is not a positive finite number, is returned unchanged.
    static std::vector<float> smoothField(const std::vector<float>& field, int width, int height, double sigma);

    // Closed iso-lines at 0.5 of a grid of `columns` × `rows` values (the inside on the left of travel as
    // seen on the screen). Each contour starts at its lowest edge slot. Empty for a grid of the wrong
    // length, fewer than 2 columns or rows, or more edge slots than 32-bit indices can hold.
    static std::vector<Contour> marchingSquares(const std::vector<float>& grid, int columns, int rows);

    // Taubin filter on a closed polyline: each round a pass with factor 0.5 then one with -0.53.
    static Contour smoothPolyline(const Contour& points, int rounds);

    // Splits a closed contour at its corners and fits every run between them; without corners the
    // contour is fitted as one run that closes on itself.
    static std::vector<CubicSegment> fitClosedContour(const Contour& points, double tolerance,
                                                      double cornerAngleDegrees, double window);

    // Indices of the sharp corners of a closed contour (turn above the threshold, a local maximum within
    // three indices, and more than `window` of arc length after the previously kept corner).
    static std::vector<int> findCorners(const Contour& points, double window, double thresholdDegrees);

    // Cumulative chord lengths normalised to 0..1 (all 0 when the points do not move).
    static std::vector<double> chordLengthParameters(std::span<const Point> points);

    // Fits the points by cubic segments within sqrt(errSq), splitting at the worst point where needed.
    // The start tangent points from the start into the curve, the end tangent from the end back into it.
    // Runs with an explicit stack; fewer than 2 points give no segment.
    static std::vector<CubicSegment> fitCubic(std::span<const Point> points, Point t1, Point t2, double errSq);

    // Least-squares control points of one segment from p(0) to p(k-1) along the given tangents.
    // Needs at least 2 points and one parameter per point.
    static CubicSegment generateBezier(std::span<const Point> points, std::span<const double> u, Point t1,
                                       Point t2);

    // The field with edge pixels set between 0 and 1 from the colours on either side of the border, or
    // no value when the guide or the mask does not match width × height.
    static std::optional<std::vector<float>> refineEdgesWithGuide(std::span<const uint8_t> mask, int width,
                                                                  int height, const TraceGuide& guide);

    // 1 where any value in the square window of radius r (clipped to the image) is nonzero, else 0.
    static std::vector<uint8_t> dilateSquare(const std::vector<uint8_t>& values, int width, int height, int r);
    // NOT dilateSquare(NOT values): pixels beyond the image edge never erode.
    static std::vector<uint8_t> erodeSquare(const std::vector<uint8_t>& values, int width, int height, int r);
    // Window sums over (x - R, y - R)..(x + R, y + R) clipped to the image, from a double summed-area table.
    static std::vector<float> boxSum(const std::vector<float>& values, int width, int height, int R);
};

}  // namespace stencil
