#include "StencilCore/engine/ManualBridgeBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "StencilCore/geometry/BridgeDrawing.h"

namespace stencil::ManualBridgeBuilder {

namespace {

// Bridge ends from a project file may be anything. Ends within the picture's larger side of the picture
// are drawn as they are; a finite pair reaching farther out is clipped to the picture grown by `grow`
// (only pixels inside can change), which also bounds every walk below. Nothing when an end is not
// finite or the segment misses that area.
bool usableEnd(Point p, int width, int height) {
    const double reach = std::max(width, height);
    return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= -reach && p.x <= width + reach && p.y >= -reach &&
           p.y <= height + reach;
}

std::optional<BridgeEnds> drawableEnds(Point from, Point to, int width, int height, double grow) {
    if (usableEnd(from, width, height) && usableEnd(to, width, height)) return BridgeEnds{from, to};
    const Point d = to - from;
    if (!std::isfinite(d.x) || !std::isfinite(d.y)) return std::nullopt;
    // Liang–Barsky against [-grow, width - 1 + grow] x [-grow, height - 1 + grow].
    double t0 = 0, t1 = 1;
    const auto clip = [&](double p, double q) {
        if (p == 0) return q >= 0;
        const double t = q / p;
        if (p < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    const double minX = -grow, maxX = width - 1 + grow, minY = -grow, maxY = height - 1 + grow;
    if (!clip(-d.x, from.x - minX) || !clip(d.x, maxX - from.x) || !clip(-d.y, from.y - minY) ||
        !clip(d.y, maxY - from.y))
        return std::nullopt;
    return BridgeEnds{from + d * t0, from + d * t1};
}

// Fills the disc of all offsets with dx² + dy² <= r² around (cx, cy), clipped to the mask.
void stampDisc(MaskBytes& mask, int width, int height, int64_t cx, int64_t cy, int64_t r) {
    const int64_t y0 = std::max<int64_t>(0, cy - r);
    const int64_t y1 = std::min<int64_t>(height - 1, cy + r);
    for (int64_t y = y0; y <= y1; ++y) {
        const int64_t dy = y - cy;
        const int64_t room = r * r - dy * dy;
        int64_t hx = static_cast<int64_t>(std::sqrt(double(room)));
        while (hx * hx > room) --hx;
        while ((hx + 1) * (hx + 1) <= room) ++hx;
        const int64_t x0 = std::max<int64_t>(0, cx - hx);
        const int64_t x1 = std::min<int64_t>(width - 1, cx + hx);
        if (x0 <= x1) std::memset(mask.data() + y * width + x0, 0, size_t(x1 - x0 + 1));
    }
}

// The straight manual bridge: ends truncated to whole pixels, a Bresenham walk stamping a disc of
// radius r at every point. Only the part of the walk whose discs can reach the picture is stamped; the
// walk is monotone in x and y, so once it has left that area it cannot come back.
void drawStraight(MaskBytes& mask, int width, int height, Point from, Point to, int64_t r) {
    int64_t x = static_cast<int64_t>(std::trunc(from.x));
    int64_t y = static_cast<int64_t>(std::trunc(from.y));
    const int64_t x1 = static_cast<int64_t>(std::trunc(to.x));
    const int64_t y1 = static_cast<int64_t>(std::trunc(to.y));
    const int64_t dx = std::llabs(x1 - x);
    const int64_t dy = std::llabs(y1 - y);
    const int64_t sx = x < x1 ? 1 : -1;
    const int64_t sy = y < y1 ? 1 : -1;
    int64_t err = dx - dy;
    const auto reaches = [&](int64_t px, int64_t py) {
        return px >= -r && py >= -r && px <= int64_t(width) - 1 + r && py <= int64_t(height) - 1 + r;
    };
    bool entered = false;
    while (true) {
        if (reaches(x, y)) {
            stampDisc(mask, width, height, x, y, r);
            entered = true;
        } else if (entered) {
            break;
        }
        if (x == x1 && y == y1) break;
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

struct Stroke {
    int width;      // stroke width in work pixels
    int64_t radius; // disc radius of the straight manual bridge
};

void drawManualBridge(MaskBytes& mask, int width, int height, Point from, Point to, const Stroke& stroke,
                      BridgeStyle style, int seed) {
    if (mask.size() < size_t(width) * size_t(height)) return;  // a raw mask B of another size
    const double grow = style == BridgeStyle::straight
                            ? double(stroke.radius)
                            : std::min<double>(stroke.width / 2 + 1, std::max(width, height));
    const std::optional<BridgeEnds> ends = drawableEnds(from, to, width, height, grow);
    if (!ends) return;
    from = ends->first;
    to = ends->second;
    if (style == BridgeStyle::straight) {
        drawStraight(mask, width, height, from, to, stroke.radius);
    } else {
        IslandBridging::drawBridge(mask, width, height, from, to, stroke.width, style, nullptr, seed);
    }
}

int seedOf(Point p) { return static_cast<int>(std::trunc(p.x) + std::trunc(p.y)); }

}  // namespace

StencilLayer rebuild(const StencilLayer& layer, int width, int height, const RebuildOptions& options,
                     const StencilEngine& engine) {
    if (width <= 0 || height <= 0 || !layer.rawMaskA) return layer;
    const size_t n = size_t(width) * size_t(height);
    if (layer.rawMaskA->size() < n) return layer;

    const double scale = options.motifWidthMM > 0 ? 0.25 / (options.motifWidthMM / width) : 1.0;
    const double m = options.bridgeWidth * scale;
    // Any disc wider than this already covers the picture from wherever a usable end lies; the cap only
    // keeps absurd widths inside integer range.
    const double maxStroke = 8.0 * (double(width) + double(height)) + 1;
    double strokeValue = std::round(m);
    strokeValue = std::isnan(strokeValue) ? 3.0 : std::clamp(strokeValue, 3.0, maxStroke);
    const int strokeWidth = static_cast<int>(strokeValue);
    const Stroke stroke{strokeWidth, strokeWidth / 2};

    MaskBytes a = *layer.rawMaskA;
    MaskBytes b = layer.rawMaskB ? *layer.rawMaskB : *layer.rawMaskA;
    const bool drawB = options.splitMode && layer.rawMaskB != nullptr;

    if (!layer.manualBridges.empty()) {
        const double offset = std::max(3 * m, 8.0 * width / std::max(options.motifWidthMM, 1.0) + m);
        for (const auto& [s, e] : layer.manualBridges) {
            if (!std::isfinite(s.x) || !std::isfinite(s.y) || !std::isfinite(e.x) || !std::isfinite(e.y)) continue;
            drawManualBridge(a, width, height, s, e, stroke, options.bridgeStyle, seedOf(s));
            if (!drawB) continue;
            const Point d = e - s;
            const double length = std::hypot(d.x, d.y);
            if (!(length > 0.01)) continue;
            const Point normal{-d.y / length * offset, d.x / length * offset};
            const Point shifted = s + normal;
            const bool inside = shifted.x >= 0 && shifted.x < width && shifted.y >= 0 && shifted.y < height;
            const Point bs = inside ? shifted : s - normal;
            const Point be = inside ? e + normal : e - normal;
            drawManualBridge(b, width, height, bs, be, stroke, options.bridgeStyle, seedOf(bs));
        }
    }

    // The scale is read once, so both films of the layer are traced at the same one.
    const double mmPerPx = options.traceMMPerPx.value_or(engine.traceMMPerPx());
    const auto trace = [&](const MaskBytes& mask) {
        return engine.traceContours(mask, width, height, options.tracingEngine, options.epsilon,
                                    options.minPointCount, mmPerPx);
    };
    StencilLayer result = layer;
    result.pathsA = trace(a);
    result.maskA = makeMask(std::move(a));
    if (!layer.rawMaskB) {
        result.maskB = nullptr;
        result.pathsB = result.pathsA;
    } else if (!options.splitMode) {
        result.maskB = makeMask(std::move(b));
        result.pathsB = result.pathsA;
    } else if (std::optional<MaskBytes> restricted =
                   IslandBridging::restrictPartB(*result.maskA, b, width, height)) {
        result.pathsB = trace(*restricted);
        result.maskB = makeMask(std::move(*restricted));
    } else {
        result.maskB = nullptr;
        result.pathsB.clear();
    }
    return result;
}

StencilLayer rebuild(const StencilLayer& layer, int width, int height, double bridgeWidth, double motifWidthMM,
                     bool splitMode, BridgeStyle bridgeStyle, const StencilEngine& engine,
                     TracingEngine tracingEngine, double epsilon, int minPointCount,
                     std::optional<double> traceMMPerPx) {
    RebuildOptions options;
    options.bridgeWidth = bridgeWidth;
    options.motifWidthMM = motifWidthMM;
    options.splitMode = splitMode;
    options.bridgeStyle = bridgeStyle;
    options.tracingEngine = tracingEngine;
    options.epsilon = epsilon;
    options.minPointCount = minPointCount;
    options.traceMMPerPx = traceMMPerPx;
    return rebuild(layer, width, height, options, engine);
}

}  // namespace stencil::ManualBridgeBuilder
