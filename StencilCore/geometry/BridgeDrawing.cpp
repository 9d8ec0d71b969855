/*
 * Draws bridges into a stencil mask, where 255 is an opening and 0 is film, by writing zeros along
 * the way between two points. drawBridge settles width, style and shaper from the hooks, then uses
 * the shaper's strokes, a straight run of squares, or a line that is resampled, given widths and
 * stamped as discs. The mask is changed in place and stamps are clipped to its borders. Two
 * further passes work on whole masks: one thickens narrow film webs, the other reduces a second
 * film to the connected openings in which it differs from the first.
 */
#include "StencilCore/geometry/BridgeDrawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <utility>

#include "StencilCore/graphics/MaxMinFilter.h"

namespace stencil::IslandBridging {

namespace {

// Largest stroke width handled; a stamp this wide already covers any mask the engine works on, so the
// cap only keeps absurd hook results inside integer range.
constexpr double kMaxStroke = double(1 << 24);
// Points are clamped to this range before rounding; farther points cannot touch a mask.
constexpr double kMaxCoordinate = double(1 << 30);

// Sideways offsets of the two inner Bezier points as fractions of the bridge length: at length
// 100, 0.22 moves a point by 22 px. Opposite signs bend the line into an S, equal signs into an
// arc.
struct BendPair {
    double a0;
    double a1;
};

constexpr std::array<BendPair, 4> kCurvedBends{{{0.22, -0.22}, {0.3, 0.0}, {0.16, -0.16}, {0.12, 0.12}}};
constexpr std::array<BendPair, 4> kNaturalBends{{{0.18, -0.1}, {0.26, 0.06}, {0.12, -0.14}, {0.1, 0.1}}};

// std::round takes halves away from zero; here they go to the even neighbour: 2.5 gives 2 *
// round(1.25) = 2, 3.5 gives 2 * round(1.75) = 4.
double roundHalfEven(double v) {
    const double r = std::round(v);
    if (std::fabs(v - std::trunc(v)) == 0.5) return 2.0 * std::round(v / 2.0);
    return r;
}

bool maskUsable(const MaskBytes& mask, int width, int height) {
    return width > 0 && height > 0 && mask.size() >= size_t(width) * size_t(height);
}

// Bridge ends from corrupt input (non-finite, or far outside the mask) are not drawn: they would make
// the shaped strokes arbitrarily long.
bool endsUsable(Point from, Point to, int width, int height) {
    const double reach = std::max(width, height);
    const auto ok = [&](Point p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= -reach && p.x <= width + reach &&
               p.y >= -reach && p.y <= height + reach;
    };
    return ok(from) && ok(to);
}

double clampStroke(double sw) {
    if (std::isnan(sw)) return 0;
    return std::clamp(sw, -kMaxStroke, kMaxStroke);
}

// The clamp does not stop NaN, so callers have to pass finite values.
int64_t roundedCoordinate(double v) {
    return static_cast<int64_t>(std::round(std::clamp(v, -kMaxCoordinate, kMaxCoordinate)));
}

void stampSquare(MaskBytes& mask, int width, int height, int64_t cx, int64_t cy, int64_t half) {
    const int64_t x0 = std::max<int64_t>(0, cx - half);
    const int64_t x1 = std::min<int64_t>(width - 1, cx + half);
    const int64_t y0 = std::max<int64_t>(0, cy - half);
    const int64_t y1 = std::min<int64_t>(height - 1, cy + half);
    if (x0 > x1 || y0 > y1) return;
    for (int64_t y = y0; y <= y1; ++y) {
        std::memset(mask.data() + y * width + x0, 0, size_t(x1 - x0 + 1));
    }
}

// Bresenham's line with a square stamped at each step. From (0,0) to (3,1), err starts at 2 and
// the stamps land on (0,0), (1,0), (2,1) and (3,1).
void drawStraight(MaskBytes& mask, int width, int height, Point from, Point to, int sw) {
    int64_t x = roundedCoordinate(from.x);
    int64_t y = roundedCoordinate(from.y);
    const int64_t x1 = roundedCoordinate(to.x);
    const int64_t y1 = roundedCoordinate(to.y);
    const int64_t half = sw < 2 ? 1 : sw / 2;
    const int64_t dx = std::llabs(x1 - x);
    const int64_t dy = std::llabs(y1 - y);
    const int64_t sx = x < x1 ? 1 : -1;
    const int64_t sy = y < y1 ? 1 : -1;
    int64_t err = dx - dy;
    for (int stamped = 0; stamped < 2000; ++stamped) {
        stampSquare(mask, width, height, x, y, half);
        if (x == x1 && y == y1) break;
        // Both tests use the value from before the step, so x and y can advance together on a
        // diagonal.
        const int64_t e2 = 2 * err;
        if (e2 >= -dy) {
            err -= dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// The cubic Bezier from `from` over p1 and p2 to `to`, sampled at t = k / count for k = 0 ... count.
std::vector<Point> sampleCubic(Point from, Point p1, Point p2, Point to, int count) {
    // The weights add up to 1, and at t = 0 and t = 1 the curve meets `from` and `to`, so a bent
    // bridge keeps both ends.
    std::vector<Point> samples;
    samples.reserve(size_t(count) + 1);
    for (int k = 0; k <= count; ++k) {
        const double t = double(k) / double(count);
        const double mt = 1 - t;
        const double w0 = mt * mt * mt;
        const double w1 = 3 * mt * mt * t;
        const double w2 = 3 * mt * t * t;
        const double w3 = t * t * t;
        samples.push_back({w0 * from.x + w1 * p1.x + w2 * p2.x + w3 * to.x,
                           w0 * from.y + w1 * p1.y + w2 * p2.y + w3 * to.y});
    }
    return samples;
}

// True when the inner samples (index 2 ... N-1) stay inside the mask and at most 4 % of all samples
// land on film.
bool curveAcceptable(const std::vector<Point>& samples, const std::vector<int32_t>& labels, int width,
                     int height) {
    const size_t count = samples.size();  // N + 1
    int bad = 0;
    for (size_t k = 2; k + 1 < count; ++k) {
        const int64_t rx = roundedCoordinate(samples[k].x);
        const int64_t ry = roundedCoordinate(samples[k].y);
        if (rx < 0 || ry < 0 || rx >= width || ry >= height) return false;
        if (labels[size_t(ry) * size_t(width) + size_t(rx)] != 0) ++bad;
    }
    // The share is taken of all samples, also those not tested: 60 samples allow 2.4, so 2 hits
    // pass and 3 reject the curve.
    return bad <= 0.04 * double(count);
}

// Starts from the straight line and replaces it with the first bent one that is acceptable. Other
// styles, and bridges whose candidates all fail, keep the straight line but still get the tapered
// widths.
void drawShaped(MaskBytes& mask, int width, int height, Point from, Point to, int sw, BridgeStyle style,
                const std::vector<int32_t>* labels, int seed) {
    std::vector<Point> polyline{from, to};
    if (style == BridgeStyle::curved || style == BridgeStyle::natural) {
        const Point d = to - from;
        const double length = std::hypot(d.x, d.y);
        if (length > 1e-6) {
            const Point normal{-d.y / length, d.x / length};
            const Point c1{from.x + 0.33 * d.x, from.y + 0.33 * d.y};
            const Point c2{from.x + 0.66 * d.x, from.y + 0.66 * d.y};
            const int count = std::max(8, static_cast<int>(length / 1.5));
            const double s0 = seed % 2 == 0 ? 1.0 : -1.0;
            const auto& bends = style == BridgeStyle::curved ? kCurvedBends : kNaturalBends;
            bool taken = false;
            for (const BendPair& bend : bends) {
                for (const double s : {s0, -s0}) {
                    const double k1 = s * bend.a0 * length;
                    const double k2 = s * bend.a1 * length;
                    const Point p1{c1.x + k1 * normal.x, c1.y + k1 * normal.y};
                    const Point p2{c2.x + k2 * normal.x, c2.y + k2 * normal.y};
                    std::vector<Point> samples = sampleCubic(from, p1, p2, to, count);
                    if (labels == nullptr || curveAcceptable(samples, *labels, width, height)) {
                        polyline = std::move(samples);
                        taken = true;
                        break;
                    }
                }
                if (taken) break;
            }
        }
    }
    // Points lie roughly 0.7 px apart, so neighbouring discs overlap and the stroke has no gaps.
    const std::vector<Point> points = resamplePolyline(polyline, 0.7);
    std::vector<double> widths = taperWidths(static_cast<int>(points.size()), std::max(2, sw));
    if (style == BridgeStyle::natural) {
        // The seed shifts the wave by 0 to 6 radians; the width factor stays between 0.78 and
        // 1.22. Going to 64 bits first keeps the absolute value of the smallest int representable.
        const double phase = double(std::llabs(int64_t(seed)) % 7);
        for (size_t i = 0; i < widths.size(); ++i) {
            widths[i] *= 1 + 0.22 * std::sin(0.28 * double(i) + phase);
        }
    }
    stampDiscs(mask, width, height, points, widths);
}

}  // namespace

void drawBridge(MaskBytes& mask, int width, int height, Point from, Point to, int strokeWidth,
                BridgeStyle style, const std::vector<int32_t>* labels, int seed) {
    if (!maskUsable(mask, width, height) || !endsUsable(from, to, width, height)) return;
    // A label field too small for the mask would be read out of range, so it counts as absent.
    if (labels != nullptr && labels->size() < size_t(width) * size_t(height)) labels = nullptr;

    // Hooks: each copied out under the hook lock, called without it.
    double sw = strokeWidth;
    BridgeShaper shaper = bridgeHooks().shaper();
    if (const BridgeOverrideHook overrideHook = bridgeHooks().override()) {
        if (const std::optional<BridgeOverride> result = overrideHook(from, to)) {
            // A style set by the override also drops the registered shaper, which would otherwise
            // win over it. The override's own shaper is applied after that and takes precedence
            // over both.
            if (result->style) {
                style = *result->style;
                shaper = nullptr;
            }
            if (result->shaper) shaper = result->shaper;
            // Factors of 1 or less, and NaN, leave the width alone: 6 with 1.25 gives round(7.5) =
            // 8.
            if (result->widthFactor > 1) sw = clampStroke(std::round(sw * result->widthFactor));
        }
    }
    if (const WidthScaleHook widthScale = bridgeHooks().widthScale()) {
        const double f = widthScale(from, to);
        // Acts on the width the override may already have changed: 8 with 1.5 becomes 12.
        if (f > 1) sw = clampStroke(std::max(sw, std::round(f * sw)));
    }
    const int stroke = static_cast<int>(sw);
    if (shaper) {
        const std::optional<std::vector<BridgeStroke>> strokes =
            shaper(from, to, double(std::max(2, stroke)), seed);
        if (strokes && !strokes->empty()) {
            for (const BridgeStroke& s : *strokes) {
                if (!s.points.empty() && s.points.size() == s.widths.size()) {
                    stampDiscs(mask, width, height, s.points, s.widths);
                }
            }
            return;
        }
    }

    if (style == BridgeStyle::straight) {
        drawStraight(mask, width, height, from, to, stroke);
    } else {
        drawShaped(mask, width, height, from, to, stroke, style, labels, seed);
    }
}

std::vector<Point> resamplePolyline(const std::vector<Point>& points, double step) {
    if (points.size() < 2) return points;
    std::vector<double> cumulative(points.size(), 0.0);
    for (size_t i = 1; i < points.size(); ++i) {
        const Point d = points[i] - points[i - 1];
        cumulative[i] = cumulative[i - 1] + std::hypot(d.x, d.y);
    }
    const double total = cumulative.back();
    const double ratio = total / step;
    // The negated test also catches a NaN length, and a step of 0 gives a non-finite ratio; both,
    // like a line without length, shrink to the first point.
    if (!(total > 1e-6) || !std::isfinite(ratio)) return {points.front()};
    // m counts points, not gaps, so the spacing comes out somewhat above `step`: length 10 and
    // step 2 give 5 points 2.5 apart. Short lines keep just their two ends.
    int64_t m = static_cast<int64_t>(std::min(ratio, 1e9));
    if (m < 3) m = 2;
    std::vector<Point> result;
    result.reserve(size_t(m));
    size_t j = 1;
    const size_t last = points.size() - 1;
    for (int64_t i = 0; i < m; ++i) {
        const double target = double(i) * total / double(m - 1);
        while (j < last && target > cumulative[j]) ++j;
        const double segment = cumulative[j] - cumulative[j - 1];
        // A repeated input point makes a segment of length 0; t = 0 avoids dividing by it.
        const double t = cumulative[j] > cumulative[j - 1] ? (target - cumulative[j - 1]) / segment : 0.0;
        const Point a = points[j - 1];
        const Point b = points[j];
        result.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
    }
    return result;
}

// Widest at the two ends, narrowing to `width` in the middle: count 5 and width 10 give about 19,
// 11.3, 10, 11.3 and 19.
std::vector<double> taperWidths(int count, double width) {
    if (count < 2) return {width};
    // The widening factor is the double 1.9 - 1, not the literal 0.9.
    const double widening = 1.9 - 1.0;
    std::vector<double> widths(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Keeps the base of pow from going below 0, where the exponent 1.6 would give NaN.
        const double wave = std::max(0.0, 1 + std::sin(-std::numbers::pi * double(i) / double(count - 1)));
        widths[size_t(i)] = width * (1 + widening * std::pow(wave, 1.6));
    }
    return widths;
}

void stampDiscs(MaskBytes& mask, int width, int height, const std::vector<Point>& points,
                const std::vector<double>& widths) {
    if (!maskUsable(mask, width, height) || points.empty() || points.size() != widths.size()) return;
    for (size_t i = 0; i < points.size(); ++i) {
        const Point p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        const double half = widths[i] * 0.5;
        // Width 5 gives 2.5 and radius 2, width 7 gives 3.5 and radius 4; widths under 2, or NaN,
        // are drawn with radius 1.
        double radius = std::isnan(half) ? 1.0 : roundHalfEven(std::clamp(half, 1.0, kMaxStroke));
        radius = std::max(1.0, radius);
        const int64_t r = static_cast<int64_t>(radius);
        const int64_t cx = roundedCoordinate(p.x);
        const int64_t cy = roundedCoordinate(p.y);
        // The extra r fills the disc out: for r = 2 the limit is 6 and the rows are 3, 5, 5, 5 and
        // 3 px wide. In the outermost rows `room` is still r, so the root below is not taken of a
        // negative number.
        const int64_t limit = r * r + r;
        const int64_t y0 = std::max<int64_t>(0, cy - r);
        const int64_t y1 = std::min<int64_t>(height - 1, cy + r);
        for (int64_t y = y0; y <= y1; ++y) {
            const int64_t dy = y - cy;
            const int64_t room = limit - dy * dy;  // dx² must not exceed this
            // The root is only an estimate; the two loops settle it in integers on the largest hx
            // whose square fits into `room`.
            int64_t hx = static_cast<int64_t>(std::sqrt(double(room)));
            while (hx * hx > room) --hx;
            while ((hx + 1) * (hx + 1) <= room) ++hx;
            const int64_t x0 = std::max<int64_t>(0, cx - hx);
            const int64_t x1 = std::min<int64_t>(width - 1, cx + hx);
            if (x0 <= x1) std::memset(mask.data() + y * width + x0, 0, size_t(x1 - x0 + 1));
        }
    }
}

// Dilating and then eroding the openings fills film strips narrower than the window; the filled
// pixels are the thin webs, which are grown and written back as film. An even kernel is made odd,
// 4 becoming 5. The mask is written in the last loop alone, so a filter that returns nothing
// leaves it unchanged.
void reinforceThinWebs(MaskBytes& mask, int width, int height, int kernel) {
    const int d = kernel | 1;
    if (d < 3 || d >= width || d >= height || !maskUsable(mask, width, height)) return;
    const size_t n = size_t(width) * size_t(height);
    std::optional<MaskBytes> dilated = MaxMinFilter::dilateFlat(mask, width, height, d, d);
    if (!dilated) return;
    std::optional<MaskBytes> closed = MaxMinFilter::erodeFlat(*dilated, width, height, d, d);
    if (!closed) return;
    MaskBytes thin(n, 0);
    bool anyThin = false;
    for (size_t i = 0; i < n; ++i) {
        if ((*closed)[i] == 255 && mask[i] == 0) {
            thin[i] = 255;
            anyThin = true;
        }
    }
    if (!anyThin) return;
    std::optional<MaskBytes> grown = MaxMinFilter::dilateFlat(thin, width, height, d, d);
    if (!grown) return;
    for (size_t i = 0; i < n; ++i) {
        if ((*grown)[i] == 255) mask[i] = 0;
    }
}

// Keeps the openings of film B that belong to a component in which A and B differ somewhere,
// including the pixels both share. Returns nothing when the sizes do not match or no component
// differs.
std::optional<MaskBytes> restrictPartB(const MaskBytes& maskA, const MaskBytes& maskB, int width, int height) {
    if (width <= 0 || height <= 0) return std::nullopt;
    const size_t n = size_t(width) * size_t(height);
    if (maskA.size() != n || maskB.size() != n) return std::nullopt;

    // 8-connected components of the union of both films' openings, with a "differs" flag per component.
    std::vector<int32_t> component(n, 0);
    std::vector<uint8_t> differs{0};  // entry 0: no component
    std::vector<size_t> stack;
    bool anyDiffers = false;
    for (size_t start = 0; start < n; ++start) {
        if (component[start] != 0 || (maskA[start] != 255 && maskB[start] != 255)) continue;
        // The label is the index this component's flag gets in `differs` once the fill is
        // finished.
        const auto label = static_cast<int32_t>(differs.size());
        bool componentDiffers = false;
        component[start] = label;
        stack.push_back(start);
        while (!stack.empty()) {
            const size_t index = stack.back();
            stack.pop_back();
            if (maskA[index] != maskB[index]) componentDiffers = true;
            const int64_t x = int64_t(index % size_t(width));
            const int64_t y = int64_t(index / size_t(width));
            for (int64_t ny = y - 1; ny <= y + 1; ++ny) {
                if (ny < 0 || ny >= height) continue;
                for (int64_t nx = x - 1; nx <= x + 1; ++nx) {
                    if (nx < 0 || nx >= width) continue;
                    const size_t neighbour = size_t(ny) * size_t(width) + size_t(nx);
                    if (component[neighbour] != 0) continue;
                    if (maskA[neighbour] != 255 && maskB[neighbour] != 255) continue;
                    // Marked when pushed, not when popped, so a pixel enters the stack at most
                    // once.
                    component[neighbour] = label;
                    stack.push_back(neighbour);
                }
            }
        }
        differs.push_back(componentDiffers ? 1 : 0);
        anyDiffers = anyDiffers || componentDiffers;
    }
    if (!anyDiffers) return std::nullopt;

    MaskBytes result(n, 0);
    // Pixels outside the components carry label 0, whose flag is 0, and stay film. Where just A is
    // open, B's value is copied, so the result follows B there too.
    for (size_t i = 0; i < n; ++i) {
        if (differs[size_t(component[i])] != 0) result[i] = maskB[i];
    }
    return result;
}

}  // namespace stencil::IslandBridging
