/*
 * Draws filled paths, stroked paths and images in software into a pixel buffer that the bitmap
 * owns or the caller lends. Device y points up while memory rows run from the top, so the centre
 * of row r lies at y = height − r − 0.5, a conversion repeated throughout. Fills are flattened in
 * device space and cut into spans by scanlines; strokes and images go the other way and take each
 * destination sample back through the inverse transform. All three end in blend, which composites
 * one pixel and relies on its callers to have clipped column and row. Transform, colours, line
 * width, antialiasing and interpolation come from the current state, which restoreGState takes
 * back from a stack.
 */
#include "StencilCore/graphics/Bitmap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace stencil {

namespace {

// strokePath keeps one bit per sample in a uint16_t, so 4 × 4 = 16 samples is the most that mask
// can hold; a larger value needs a wider type there.
constexpr int kSamples = 4;  // antialiasing samples per axis

// NaN needs its own test: it compares false with both bounds, so std::clamp would hand it back
// unchanged.
double clamp01(double v) { return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0); }

// Crossings of the scanline y with the polygon edges, by the half-open rule [min y, max y).
void scanlineCrossings(const std::vector<Polyline>& polys, double y, std::vector<double>& xs) {
    // The buffer is the caller's and is reused from scanline to scanline.
    xs.clear();
    for (const auto& pl : polys) {
        const auto& p = pl.points;
        size_t n = p.size();
        if (n < 2) continue;
        for (size_t i = 0; i < n; ++i) {
            const Point& a = p[i];
            // The modulo joins the last point to the first, so an open polyline is filled as if it
            // were closed.
            const Point& b = p[(i + 1) % n];
            double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
            // With edges running from y 0 to 2 and from 2 to 5, the scanline y = 2 counts only the
            // second, so a shared vertex does not upset the pairing of crossings. Skipping
            // horizontal edges also keeps the division below away from zero.
            if (y0 == y1 || y < y0 || y >= y1) continue;
            xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
    }
    // Callers read the sorted crossings as pairs (0–1, 2–3, …), which gives the even-odd rule: a
    // shape inside another leaves a hole whichever way it runs.
    std::sort(xs.begin(), xs.end());
}

// Distance² from p to the segment a–b.
double segmentDistance2(Point p, Point a, Point b) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double len2 = dx * dx + dy * dy;
    // The position of p's projection along the segment, clamped to its ends below. A segment of
    // length zero takes t = 0 and so measures the distance to a. For p = (3, 4) and a segment from
    // (0, 0) to (10, 0), t is 0.3 and the result 16.
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    double qx = a.x + t * dx - p.x, qy = a.y + t * dy - p.y;
    return qx * qx + qy * qy;
}

// Compares before it casts, because converting a double outside the range of int is undefined. The
// cast truncates toward zero, so callers apply floor or ceil first; NaN becomes lo.
int clampToInt(double v, int lo, int hi) {
    if (std::isnan(v)) return lo;
    if (v <= lo) return lo;
    if (v >= hi) return hi;
    return static_cast<int>(v);
}

}  // namespace

Bitmap::Bitmap(int w, int h, PixelLayout layout, int bpr, uint8_t* data, std::vector<uint8_t> own)
    : width_(w), height_(h), layout_(layout), bytesPerRow_(bpr), data_(data), own_(std::move(own)) {
    // Without caller memory the pixels are in own_. This waits for the constructor body, where
    // own_ already holds its buffer.
    if (data_ == nullptr) data_ = own_.data();
}

std::optional<Bitmap> Bitmap::create(int width, int height, PixelLayout layout) {
    return create(width, height, layout, nullptr, 0);
}

// Null `memory` makes the bitmap allocate its own; zero `bytesPerRow` means tightly packed rows.
// Memory passed in is used in place and not cleared: it must hold bytesPerRow × height bytes and
// stay valid as long as the bitmap draws into it. Sizes that do not fit and a failed allocation
// give nullopt.
std::optional<Bitmap> Bitmap::create(int width, int height, PixelLayout layout, uint8_t* memory, int bytesPerRow) {
    if (width <= 0 || height <= 0 || layout == PixelLayout::RGBAStraightLast) return std::nullopt;
    // Computed in 64 bits, since width times the pixel size can exceed an int.
    const long long minRow = static_cast<long long>(width) * bytesPerPixel(layout);
    if (bytesPerRow == 0) {
        if (minRow > std::numeric_limits<int>::max()) return std::nullopt;
        bytesPerRow = static_cast<int>(minRow);
    }
    // Also turns away a negative row length, and a given one when the packed row would be longer
    // than an int can express.
    if (bytesPerRow < minRow) return std::nullopt;
    const long long total = static_cast<long long>(bytesPerRow) * height;
    // The limit is 2^31 bytes, for caller memory too. At 4 bytes per pixel, 23170 × 23170 needs
    // 2,147,395,600 and still passes.
    if (total > (1LL << 31)) return std::nullopt;
    std::vector<uint8_t> own;
    if (memory == nullptr) {
        try {
            // Zero bytes mean transparent in the layouts with alpha and black in the others.
            own.assign(static_cast<size_t>(total), 0);
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        }
    }
    return Bitmap(width, height, layout, bytesPerRow, memory, std::move(own));
}

void Bitmap::restoreGState() {
    // A restore without a matching save leaves the current state as it is.
    if (saved_.empty()) return;
    state_ = saved_.back();
    saved_.pop_back();
}

// Source-over for one pixel: source × coverage + destination × (1 − alpha × coverage / 255).
// Opaque 255 at coverage 0.25 over 200 gives 63.75 + 150 = 213.75, stored as 214. There is no
// bounds check; c and r must lie inside the bitmap, with r counted from the top row.
void Bitmap::blend(int c, int r, double pr, double pg, double pb, double pa, double coverage) {
    // Source colour is premultiplied, 0..255, and scaled by coverage.
    pr *= coverage;
    pg *= coverage;
    pb *= coverage;
    pa *= coverage;
    // Has to follow the scaling of pa, so that a partly covered pixel keeps more of what was
    // there.
    const double keep = 1.0 - pa / 255.0;
    uint8_t* px = data_ + static_cast<size_t>(r) * bytesPerRow_ + static_cast<size_t>(c) * bytesPerPixel(layout_);
    auto mix = [keep](double s, uint8_t d) {
        double v = std::round(s + d * keep);
        // Clamped before the cast, because rounding errors in the source sums must not leave the
        // range of a byte.
        return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
    };
    switch (layout_) {
        case PixelLayout::Gray: {
            double gray = 0.299 * pr + 0.587 * pg + 0.114 * pb;
            // Equal channels skip the weighted sum, whose floating-point result may differ
            // slightly from the value itself.
            if (pr == pg && pg == pb) gray = pr;
            px[0] = mix(gray, px[0]);
            break;
        }
        case PixelLayout::RGBAPremultipliedLast:
            px[0] = mix(pr, px[0]);
            px[1] = mix(pg, px[1]);
            px[2] = mix(pb, px[2]);
            px[3] = mix(pa, px[3]);
            break;
        // The fourth byte is left untouched; the destination counts as opaque.
        case PixelLayout::RGBNoneSkipLast:
            px[0] = mix(pr, px[0]);
            px[1] = mix(pg, px[1]);
            px[2] = mix(pb, px[2]);
            break;
        case PixelLayout::BGRAPremultipliedFirst:
            px[0] = mix(pb, px[0]);
            px[1] = mix(pg, px[1]);
            px[2] = mix(pr, px[2]);
            px[3] = mix(pa, px[3]);
            break;
        case PixelLayout::RGBAStraightLast: break;  // never a drawing layout
    }
}

namespace {
struct PremulColor {
    double r, g, b, a;  // 0..255, premultiplied
};
// Channels are rounded to 0..255 before alpha scales them, and the products stay fractional until
// blend rounds. Alpha is rounded as well, so 0.001 becomes 0 and the callers draw nothing.
PremulColor premultiplied(const Color& c) {
    double a = clamp01(c.a);
    // Opaque colours land exactly on round(c × 255).
    return {std::round(clamp01(c.r) * 255) * a, std::round(clamp01(c.g) * 255) * a,
            std::round(clamp01(c.b) * 255) * a, std::round(a * 255)};
}
}  // namespace

// Expects device coordinates. One point that is not finite abandons the whole fill.
void Bitmap::fillPolylines(const std::vector<Polyline>& polys, const Color& color) {
    const PremulColor pc = premultiplied(color);
    if (pc.a <= 0) return;
    double minY = INFINITY, maxY = -INFINITY, minX = INFINITY, maxX = -INFINITY;
    for (const auto& pl : polys)
        for (const auto& p : pl.points) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;  // nothing sensible to fill
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
        }
    // Without any points the bounds keep their inverted infinities.
    if (minY > maxY) return;
    // Memory rows whose centre band can meet the shape (device y = height − r − 0.5).
    const int rowFirst = clampToInt(std::floor(height_ - maxY - 1), 0, height_);
    // With height 10 and a shape from y 2 to 4, the rows are 5 to 8; only 6 and 7 have centres
    // inside, and the other two find no crossings. A shape a pixel or more below the bitmap gives
    // rowFirst = height_, so neither loop runs.
    const int rowLast = clampToInt(std::ceil(height_ - minY), 0, height_ - 1);
    std::vector<double> xs;
    if (!state_.antialias) {
        for (int r = rowFirst; r <= rowLast && r < height_; ++r) {
            const double y = height_ - r - 0.5;
            scanlineCrossings(polys, y, xs);
            for (size_t i = 0; i + 1 < xs.size(); i += 2) {
                // Centres x with xs[i] <= c + 0.5 < xs[i+1].
                const int c0 = clampToInt(std::ceil(xs[i] - 0.5), 0, width_);
                const int c1 = clampToInt(std::ceil(xs[i + 1] - 0.5), 0, width_);
                // A span from 1.5 to 3.2 gives c0 = 1 and c1 = 3, so columns 1 and 2 are drawn.
                // The excluded right end keeps two shapes that share an edge from both drawing the
                // same column.
                for (int c = c0; c < c1; ++c) blend(c, r, pc.r, pc.g, pc.b, pc.a, 1.0);
            }
        }
        return;
    }
    const int colFirst = clampToInt(std::floor(minX), 0, width_ - 1);
    const int colLast = clampToInt(std::ceil(maxX), 0, width_ - 1);
    // Samples are counted for a whole row before anything is blended, so a pixel touched by
    // several spans or sample lines is blended once.
    std::vector<float> coverage(static_cast<size_t>(colLast - colFirst + 1));
    for (int r = rowFirst; r <= rowLast && r < height_; ++r) {
        std::fill(coverage.begin(), coverage.end(), 0.0f);
        for (int s = 0; s < kSamples; ++s) {
            // The four sample lines lie 0.125, 0.375, 0.625 and 0.875 above the row's lower edge.
            const double y = height_ - r - 1 + (s + 0.5) / kSamples;
            scanlineCrossings(polys, y, xs);
            for (size_t i = 0; i + 1 < xs.size(); i += 2) {
                // Samples x = c + (t + 0.5) / kSamples with xs[i] <= x < xs[i + 1], counted per column.
                const double a = xs[i] * kSamples - 0.5, b = xs[i + 1] * kSamples - 0.5;
                // Clamped before the cast, so far-off crossings neither overflow nor make the loop
                // long; the upper bound lies beyond the last sample of colLast. A span from 1.3 to
                // 2 gives a = 4.7 and b = 7.5, hence samples 5, 6 and 7, all in column 1.
                const long long first = static_cast<long long>(std::ceil(std::clamp(a, -1.0, kSamples * (colLast + 2.0))));
                const long long end = static_cast<long long>(std::ceil(std::clamp(b, -1.0, kSamples * (colLast + 2.0))));
                // Starts at 0 because −1 / kSamples truncates to 0 and would count a sample left
                // of the bitmap in column 0.
                for (long long sample = std::max<long long>(first, 0LL); sample < end; ++sample) {
                    const long long c = sample / kSamples;
                    if (c < colFirst || c > colLast) continue;
                    coverage[static_cast<size_t>(c - colFirst)] += 1.0f;
                }
            }
        }
        for (int c = colFirst; c <= colLast; ++c) {
            const float cov = coverage[c - colFirst] / (kSamples * kSamples);
            if (cov > 0) blend(c, r, pc.r, pc.g, pc.b, pc.a, cov);
        }
    }
}

void Bitmap::fillRect(const Rect& rect) {
    if (rect.isNull()) return;
    // Taking the path route lets the current transform rotate or skew the rectangle.
    PathBuilder b;
    b.addRect(rect);
    fillPath(b.build());
}

void Bitmap::fillPath(const Path& path) {
    // Transformed before flattening, so the tolerance of 0.05 is in device pixels at any scale.
    auto polys = path.transformed(state_.ctm).flattened(0.05);
    fillPolylines(polys, state_.fill);
}

// Paints the samples within half the line width of a flattened segment. The distance is measured
// in user space, so an uneven transform distorts the pen along with the path, and ends and joins
// come out round.
void Bitmap::strokePath(const Path& path) {
    const PremulColor pc = premultiplied(state_.stroke);
    // Written as a negated comparison so that a NaN width is refused too.
    if (pc.a <= 0 || !(state_.lineWidth >= 0) || !std::isfinite(state_.lineWidth)) return;
    const AffineTransform& ctm = state_.ctm;
    if (!ctm.isInvertible()) return;
    const AffineTransform inv = ctm.inverted();
    const double radius = state_.lineWidth / 2;
    const double r2 = radius * radius;
    // Flatten finely enough in user space for the device resolution.
    const double deviceScale = std::sqrt(std::fabs(ctm.determinant()));
    // The root of the determinant is the average scale: at scale 2 the tolerance becomes 0.025
    // user units, again 0.05 device pixels.
    const double tolerance = deviceScale > 0 ? 0.05 / deviceScale : 0.05;
    const auto polys = path.flattened(tolerance);

    // Union of the capsules as a per-pixel sample mask over the path's device box, so overlapping
    // segments do not blend twice.
    double bx0 = INFINITY, bx1 = -INFINITY, by0 = INFINITY, by1 = -INFINITY;
    // Half the line width in device pixels, by the longer of the two transformed axes, plus two
    // pixels of margin: width 3 at scale 2 gives 1.5 × 2 + 2 = 5.
    const double reach = radius * std::max(std::hypot(ctm.a, ctm.b), std::hypot(ctm.c, ctm.d)) + 2;
    for (const auto& pl : polys)
        for (const auto& p : pl.points) {
            Point d = ctm.apply(p);
            // A point that is not finite costs only the segments touching it (see visitSegment),
            // whereas a fill gives up altogether.
            if (!std::isfinite(d.x) || !std::isfinite(d.y)) continue;
            bx0 = std::min(bx0, d.x);
            bx1 = std::max(bx1, d.x);
            by0 = std::min(by0, d.y);
            by1 = std::max(by1, d.y);
        }
    if (bx0 > bx1) return;
    // The box bounds the size of the mask. Every index into `hits` is relative to boxR0 and boxC0,
    // so the ranges in visitSegment must stay clamped to it.
    const int boxC0 = clampToInt(std::floor(bx0 - reach), 0, width_ - 1);
    const int boxC1 = clampToInt(std::ceil(bx1 + reach), 0, width_ - 1);
    const int boxR0 = clampToInt(std::floor(height_ - by1 - reach), 0, height_ - 1);
    const int boxR1 = clampToInt(std::ceil(height_ - by0 + reach), 0, height_ - 1);
    const int boxW = boxC1 - boxC0 + 1;
    const size_t n = static_cast<size_t>(boxW) * (boxR1 - boxR0 + 1);
    const bool aa = state_.antialias;
    std::vector<uint16_t> hits;  // bit per sample (aa) or 1 (no aa)
    int minC = width_, maxC = -1, minR = height_, maxR = -1;

    auto visitSegment = [&](Point a, Point b) {
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
        // Device bounds of the capsule's user-space box.
        const double ux0 = std::min(a.x, b.x) - radius, ux1 = std::max(a.x, b.x) + radius;
        const double uy0 = std::min(a.y, b.y) - radius, uy1 = std::max(a.y, b.y) + radius;
        double dx0 = INFINITY, dx1 = -INFINITY, dy0 = INFINITY, dy1 = -INFINITY;
        // An affine map turns the box into a parallelogram, whose extremes are at its corners, so
        // four points are enough.
        for (Point corner : {Point{ux0, uy0}, Point{ux1, uy0}, Point{ux0, uy1}, Point{ux1, uy1}}) {
            Point d = ctm.apply(corner);
            dx0 = std::min(dx0, d.x);
            dx1 = std::max(dx1, d.x);
            dy0 = std::min(dy0, d.y);
            dy1 = std::max(dy1, d.y);
        }
        const int c0 = clampToInt(std::floor(dx0) - 1, boxC0, boxC1);
        const int c1 = clampToInt(std::ceil(dx1) + 1, boxC0, boxC1);
        const int rTop = clampToInt(std::floor(height_ - dy1) - 1, boxR0, boxR1);
        const int rBottom = clampToInt(std::ceil(height_ - dy0) + 1, boxR0, boxR1);
        // Clamping moves a segment outside the bitmap onto the edge pixels; leaving here saves
        // testing them.
        if (dx1 < 0 || dx0 > width_ || dy1 < 0 || dy0 > height_) return;
        // Allocated at the first segment that reaches the bitmap; an empty mask afterwards means
        // there is nothing to blend.
        if (hits.empty()) hits.assign(n, 0);
        for (int r = rTop; r <= rBottom; ++r) {
            for (int c = c0; c <= c1; ++c) {
                uint16_t bits = 0;
                if (!aa) {
                    Point u = inv.apply({c + 0.5, height_ - r - 0.5});
                    if (segmentDistance2(u, a, b) <= r2) bits = 1;
                } else {
                    for (int s = 0; s < kSamples; ++s)
                        for (int t = 0; t < kSamples; ++t) {
                            Point u = inv.apply({c + (t + 0.5) / kSamples, height_ - r - 1 + (s + 0.5) / kSamples});
                            // Sample line s = 2 and column t = 1 set bit 9.
                            if (segmentDistance2(u, a, b) <= r2) bits |= uint16_t(1u << (s * kSamples + t));
                        }
                }
                if (bits) {
                    // Or-ing lets a sample covered by two segments count once, so a translucent
                    // stroke does not darken at its joins.
                    hits[static_cast<size_t>(r - boxR0) * boxW + (c - boxC0)] |= bits;
                    minC = std::min(minC, c);
                    maxC = std::max(maxC, c);
                    minR = std::min(minR, r);
                    maxR = std::max(maxR, r);
                }
            }
        }
    };

    for (const auto& pl : polys) {
        const auto& p = pl.points;
        if (p.size() < 2) continue;  // a lone move draws nothing
        for (size_t i = 0; i + 1 < p.size(); ++i) visitSegment(p[i], p[i + 1]);
        // Only a closed polyline gets the segment back to its start, unlike in a fill.
        if (pl.closed) visitSegment(p.back(), p.front());
    }
    if (hits.empty()) return;
    // If no sample was hit, the bounds still have their starting values (maxR = −1) and the loop
    // does not run.
    for (int r = minR; r <= maxR; ++r)
        for (int c = minC; c <= maxC; ++c) {
            const uint16_t bits = hits[static_cast<size_t>(r - boxR0) * boxW + (c - boxC0)];
            if (!bits) continue;
            const double cov = aa ? std::popcount(bits) / double(kSamples * kSamples) : 1.0;
            blend(c, r, pc.r, pc.g, pc.b, pc.a, cov);
        }
}

void Bitmap::drawImage(const Image& image, const Rect& rect) { drawImage(image, rect, state_.interpolation); }

// Maps each destination pixel centre back into the rectangle and samples the image there, with the
// image's top row at rect.maxY(). A pixel is drawn when its centre lies inside, so the edges are
// not antialiased.
void Bitmap::drawImage(const Image& image, const Rect& rect0, Interpolation quality) {
    if (rect0.isEmpty()) return;
    const Rect rect = rect0.standardized();
    const AffineTransform& ctm = state_.ctm;
    if (!ctm.isInvertible()) return;
    const AffineTransform inv = ctm.inverted();
    const int W = image.width(), H = image.height();

    double dx0 = INFINITY, dx1 = -INFINITY, dy0 = INFINITY, dy1 = -INFINITY;
    for (Point corner : {Point{rect.minX(), rect.minY()}, Point{rect.maxX(), rect.minY()},
                         Point{rect.minX(), rect.maxY()}, Point{rect.maxX(), rect.maxY()}}) {
        Point d = ctm.apply(corner);
        dx0 = std::min(dx0, d.x);
        dx1 = std::max(dx1, d.x);
        dy0 = std::min(dy0, d.y);
        dy1 = std::max(dy1, d.y);
    }
    if (!std::isfinite(dx0) || !std::isfinite(dx1) || !std::isfinite(dy0) || !std::isfinite(dy1)) return;
    const int c0 = clampToInt(std::floor(dx0), 0, width_ - 1);
    const int c1 = clampToInt(std::ceil(dx1), 0, width_ - 1);
    const int rTop = clampToInt(std::floor(height_ - dy1), 0, height_ - 1);
    const int rBottom = clampToInt(std::ceil(height_ - dy0), 0, height_ - 1);

    // Source pixels per destination pixel along each image axis (for the shrink filter).
    const double pxPerUserX = W / rect.width, pxPerUserY = H / rect.height;
    const double ux = std::hypot(inv.a, inv.b), uy = std::hypot(inv.c, inv.d);  // user units per device px
    // Samples per axis follow the shrink factor: 4 source pixels under one destination pixel take
    // 4 samples, and enlarging takes 1. Beyond 8 the count stays at 8 and the samples spread
    // wider. The 1e-9 keeps rounding noise on a whole factor from adding a sample.
    const int footX = std::clamp(static_cast<int>(std::ceil(pxPerUserX * std::max(ux, uy) - 1e-9)), 1, 8);
    const int footY = std::clamp(static_cast<int>(std::ceil(pxPerUserY * std::max(ux, uy) - 1e-9)), 1, 8);
    const bool nearest = quality == Interpolation::None;

    // One conversion of the source to premultiplied RGBA keeps the per-sample fetch a plain load.
    std::vector<PremultipliedPixel> source(static_cast<size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) source[static_cast<size_t>(y) * W + x] = image.pixel(x, y);

    // Bilinear taps of one sample coordinate along one axis: two clamped indices and the weight of the second.
    struct Tap {
        int i0, i1;
        double f;
    };
    // Pixel centres lie at half coordinates, hence the shift: 2.75 gives pixels 2 and 3 with
    // weight 0.25 on the second. At the border both indices clamp to the same pixel, so the edge
    // is repeated instead of fading out.
    auto tapFor = [](double coord, int size) {
        const double s = coord - 0.5;
        const double fl = std::floor(s);
        const int i = static_cast<int>(std::clamp(fl, -1.0, static_cast<double>(size)));
        return Tap{std::clamp(i, 0, size - 1), std::clamp(i + 1, 0, size - 1), s - fl};
    };
    const int nx = nearest ? 1 : footX, ny = nearest ? 1 : footY;
    // Offsets of the samples spread over the destination pixel's footprint, in source pixels.
    auto offsetX = [&](int i) { return nx > 1 ? ((i + 0.5) / nx - 0.5) * pxPerUserX * ux : 0.0; };
    // Two samples sit a quarter of the footprint on either side of the centre: −0.5 and +0.5 for a
    // footprint of 2 source pixels.
    auto offsetY = [&](int j) { return ny > 1 ? ((j + 0.5) / ny - 0.5) * pxPerUserY * uy : 0.0; };

    // Averages nx × ny bilinear samples. Working on premultiplied values keeps the colour of
    // transparent source pixels from bleeding into their neighbours.
    auto shade = [&](int c, int r, const Tap* xs, const Tap* ys) {
        double sr = 0, sg = 0, sb = 0, sa = 0;
        for (int j = 0; j < ny; ++j) {
            const Tap& ty = ys[j];
            const PremultipliedPixel* row0 = &source[static_cast<size_t>(ty.i0) * W];
            const PremultipliedPixel* row1 = &source[static_cast<size_t>(ty.i1) * W];
            for (int i = 0; i < nx; ++i) {
                const Tap& tx = xs[i];
                const PremultipliedPixel p00 = row0[tx.i0], p10 = row0[tx.i1], p01 = row1[tx.i0], p11 = row1[tx.i1];
                const double w00 = (1 - tx.f) * (1 - ty.f), w10 = tx.f * (1 - ty.f), w01 = (1 - tx.f) * ty.f,
                             w11 = tx.f * ty.f;
                sr += p00.r * w00 + p10.r * w10 + p01.r * w01 + p11.r * w11;
                sg += p00.g * w00 + p10.g * w10 + p01.g * w01 + p11.g * w11;
                sb += p00.b * w00 + p10.b * w10 + p01.b * w01 + p11.b * w11;
                sa += p00.a * w00 + p10.a * w10 + p01.a * w01 + p11.a * w11;
            }
        }
        const double k = 1.0 / (nx * ny);
        sr *= k, sg *= k, sb *= k, sa *= k;
        if (sa <= 0 && sr <= 0 && sg <= 0 && sb <= 0) return;
        blend(c, r, sr, sg, sb, sa, 1.0);
    };
    // Both indices are equal and the weight is 0, so the bilinear sum in shade returns exactly
    // that one pixel.
    auto nearestTap = [](double coord, int size) {
        const int i = static_cast<int>(std::clamp(std::floor(coord), 0.0, static_cast<double>(size - 1)));
        return Tap{i, i, 0.0};
    };

    // Taps are computed once per column and once per row here, instead of for every pixel as in
    // the general loop below.
    if (ctm.b == 0 && ctm.c == 0) {
        // Axis-aligned: the source column depends only on the destination column, the row only on the row.
        const int cols = c1 - c0 + 1, rows = rBottom - rTop + 1;
        std::vector<Tap> colTaps(static_cast<size_t>(cols) * nx), rowTaps(static_cast<size_t>(rows) * ny);
        std::vector<uint8_t> colIn(cols), rowIn(rows);
        for (int c = c0; c <= c1; ++c) {
            const double ux0 = inv.a * (c + 0.5) + inv.tx;
            // Half-open, so of two images sharing an edge only one draws a column whose centre
            // falls on it.
            colIn[c - c0] = ux0 >= rect.minX() && ux0 < rect.maxX();
            const double ix = (ux0 - rect.minX()) * pxPerUserX;
            for (int i = 0; i < nx; ++i)
                colTaps[static_cast<size_t>(c - c0) * nx + i] =
                    nearest ? nearestTap(ix, W) : tapFor(ix + offsetX(i), W);
        }
        for (int r = rTop; r <= rBottom; ++r) {
            const double uy0 = inv.d * (height_ - r - 0.5) + inv.ty;
            rowIn[r - rTop] = uy0 >= rect.minY() && uy0 < rect.maxY();
            // Image rows count from the top while y points up, so maxY maps to row 0.
            const double iy = (rect.maxY() - uy0) * pxPerUserY;
            for (int j = 0; j < ny; ++j)
                rowTaps[static_cast<size_t>(r - rTop) * ny + j] =
                    nearest ? nearestTap(iy, H) : tapFor(iy + offsetY(j), H);
        }
        for (int r = rTop; r <= rBottom; ++r) {
            if (!rowIn[r - rTop]) continue;
            for (int c = c0; c <= c1; ++c) {
                if (!colIn[c - c0]) continue;
                shade(c, r, &colTaps[static_cast<size_t>(c - c0) * nx], &rowTaps[static_cast<size_t>(r - rTop) * ny]);
            }
        }
        return;
    }

    // One pair of buffers, refilled for every pixel, since under rotation or skew both image
    // coordinates depend on column and row.
    std::vector<Tap> xs(nx), ys(ny);
    for (int r = rTop; r <= rBottom; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const Point u = inv.apply({c + 0.5, height_ - r - 0.5});
            if (!(u.x >= rect.minX() && u.x < rect.maxX() && u.y >= rect.minY() && u.y < rect.maxY())) continue;
            // Image coordinates, y from the top row.
            const double ix = (u.x - rect.minX()) * pxPerUserX;
            const double iy = (rect.maxY() - u.y) * pxPerUserY;
            for (int i = 0; i < nx; ++i) xs[i] = nearest ? nearestTap(ix, W) : tapFor(ix + offsetX(i), W);
            for (int j = 0; j < ny; ++j) ys[j] = nearest ? nearestTap(iy, H) : tapFor(iy + offsetY(j), H);
            shade(c, r, xs.data(), ys.data());
        }
    }
}

ImageRef Bitmap::makeImage() const {
    // Copies all rows including their padding, so later drawing does not change the image and the
    // same row length still applies.
    std::vector<uint8_t> bytes(data_, data_ + static_cast<size_t>(bytesPerRow_) * height_);
    return Image::make(width_, height_, layout_, std::move(bytes), bytesPerRow_);
}

}  // namespace stencil
