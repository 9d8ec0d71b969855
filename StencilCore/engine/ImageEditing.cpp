/*
 * Edits areas of a picture on a plain byte copy. An EditImage is read with the colours divided by
 * their alpha, worked on by the tools, and multiplied back when it is turned into a picture again.
 * The tools address pixels by the index y * width + x and judge likeness by distance in Lab,
 * computed in single precision from a table. They write only red, green and blue, so alpha stays
 * as read. The last function runs a list of edits in order, each on the result of the one before,
 * and hands back the input picture when cancelled.
 */
#include "StencilCore/engine/ImageEditing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "StencilCore/engine/PictureRaster.h"

namespace stencil {
namespace {

// Linearised channel values, computed with exactly the per-pixel single-precision operations.
const std::array<float, 256>& linearTable() {
    // Built once, on the first call; the language makes the initialisation of a local static wait
    // for one thread, so callers on several threads may share it.
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const float c = float(i) / 255.0f;
            t[size_t(i)] = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
        }
        return t;
    }();
    return table;
}

// The straight line takes over near zero, where the cube root is so steep that almost equal dark
// colours would land far apart. At the threshold both branches give about 0.2069, so there is no
// jump.
float labF(float t) { return t > 0.008856f ? std::cbrt(t) : 7.787f * t + 0.137931034f; }

float labDistance(const LabF& p, const LabF& q) {
    const float dL = p.L - q.L, da = p.a - q.a, db = p.b - q.b;
    return std::sqrt(dL * dL + da * da + db * db);
}

LabF labAt(const EditImage& img, size_t i) {
    return ImageEditing::labFromSRGB(img.rgba[i * 4], img.rgba[i * 4 + 1], img.rgba[i * 4 + 2]);
}

void paint(EditImage& img, size_t i, const RGBTriple& c) {
    img.rgba[i * 4] = c[0];
    img.rgba[i * 4 + 1] = c[1];
    img.rgba[i * 4 + 2] = c[2];
}

// Integer mean with halves away from zero (all sums are non-negative).
uint8_t roundedMean(int64_t sum, int64_t count) { return uint8_t((2 * sum + count) / (2 * count)); }

// Largest magnitude of a pixel coordinate an edit may carry; beyond it the edit is absurd and skipped.
constexpr double kCoordinateLimit = 4.0e18;

bool usable(double v) { return std::isfinite(v) && std::fabs(v) < kCoordinateLimit; }

// Clips the segment p + t·d (t in 0 … 1) to the rectangle [x0, x1] × [y0, y1]; false when it misses.
bool clipSegment(Point p, Point d, double x0, double y0, double x1, double y1, double& t0, double& t1) {
    // Each side of the rectangle limits t: a negative pv is a side being entered and raises t0, a
    // positive one a side being left and lowers t1. With p.x = -10, d.x = 20 and x from 0 to 5,
    // entry is at -10 / -20 = 0.5 and exit at 15 / 20 = 0.75.
    t0 = 0;
    t1 = 1;
    const double pv[4] = {-d.x, d.x, -d.y, d.y};
    const double qv[4] = {p.x - x0, x1 - p.x, p.y - y0, y1 - p.y};
    for (int i = 0; i < 4; ++i) {
        // Movement parallel to a side never crosses it, so only the start point counts, and the
        // division by zero is avoided. A segment of no length inside the rectangle keeps the full
        // range 0 to 1.
        if (pv[i] == 0) {
            if (qv[i] < 0) return false;
            continue;
        }
        const double t = qv[i] / pv[i];
        if (pv[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

// Needs exactly three values and clamps each, so 300 becomes 255. Without a colour, brush and
// replace edits are skipped, while the others paint the mean of their area.
std::optional<RGBTriple> editColor(const AreaEdit& e) {
    if (!e.color || e.color->size() != 3) return std::nullopt;
    RGBTriple c{};
    for (size_t i = 0; i < 3; ++i) c[i] = uint8_t(std::clamp<int64_t>((*e.color)[i], 0, 255));
    return c;
}

}  // namespace

bool EditImage::isConsistent() const {
    if (width <= 0 || height <= 0) return false;
    // With both sides below 2^31 the byte count stays below 2^64, so the product below cannot
    // wrap. The tools rely on this check when they multiply width by height.
    if (width > std::numeric_limits<int32_t>::max() || height > std::numeric_limits<int32_t>::max()) return false;
    return uint64_t(rgba.size()) == uint64_t(width) * uint64_t(height) * 4u;
}

std::optional<EditImage> EditImage::fromImage(const ImageRef& picture) {
    if (!picture || picture->width() <= 0 || picture->height() <= 0) return std::nullopt;
    RasterOptions ro;
    ro.layout = PixelLayout::RGBAPremultipliedLast;
    ro.interpolation = Interpolation::None;
    auto bytes = rasterizePicture(*picture, picture->width(), picture->height(), ro);
    if (!bytes) return std::nullopt;
    for (size_t i = 0; i + 3 < bytes->size(); i += 4) {
        const unsigned a = (*bytes)[i + 3];
        // Alpha 0 would divide by zero and has no colour to recover; alpha 255 needs no change.
        if (a == 0 || a == 255) continue;
        // At alpha 128 a stored 64 becomes 64 * 255 / 128 = 127. The minimum holds a channel
        // larger than its alpha at 255 instead of letting it wrap in the byte.
        for (size_t c = 0; c < 3; ++c) (*bytes)[i + c] = uint8_t(std::min(255u, unsigned((*bytes)[i + c]) * 255u / a));
    }
    return EditImage(picture->width(), picture->height(), std::move(*bytes));
}

ImageRef EditImage::makeImage() const {
    if (!isConsistent()) return nullptr;
    std::vector<uint8_t> copy = rgba;
    for (size_t i = 0; i + 3 < copy.size(); i += 4) {
        const unsigned a = copy[i + 3];
        if (a == 255) continue;
        for (size_t c = 0; c < 3; ++c) copy[i + c] = uint8_t(unsigned(copy[i + c]) * a / 255u);
    }
    return Image::make(int(width), int(height), PixelLayout::RGBAPremultipliedLast, std::move(copy));
}

namespace ImageEditing {

// The divisors are the white point, so white gives X, Y and Z near 1, hence L near 100 with a and
// b near 0. Greys likewise have a and b near 0, which the hue test in selectFamily builds on.
LabF labFromSRGB(uint8_t r, uint8_t g, uint8_t b) {
    const auto& lin = linearTable();
    const float R = lin[r], G = lin[g], B = lin[b];
    const float X = (0.4124f * R + 0.3576f * G + 0.1805f * B) / 0.95047f;
    const float Y = 0.2126f * R + 0.7152f * G + 0.0722f * B;
    const float Z = (0.0193f * R + 0.1192f * G + 0.9505f * B) / 1.08883f;
    const float fx = labF(X), fy = labF(Y), fz = labF(Z);
    return LabF{116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

// Works in two passes: the stamps only set marks, and the colour is applied at the end.
// Overlapping stamps thus paint a pixel once, the smart test sees unpainted colours, and a
// cancelled stroke returns the image unchanged.
EditImage paintStroke(EditImage image, const std::vector<Point>& points, double radius, RGBTriple color,
                      std::optional<double> smartTolerance, const CancellationToken& cancel,
                      const std::function<void()>& stamped) {
    // Written as a negation so that a NaN radius is refused too.
    if (points.empty() || !(radius > 0) || !image.isConsistent()) return image;
    const int64_t W = image.width, H = image.height;
    for (const Point& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return image;
    // A stamp reaching past the farthest picture corner marks every pixel, as any larger one would:
    // clamping there (for the farthest point of the stroke) keeps the numbers bounded.
    double farthest = 0;
    for (const Point& p : points)
        farthest = std::max(farthest, std::hypot(std::max(std::abs(p.x), std::abs(p.x - double(W))),
                                                 std::max(std::abs(p.y), std::abs(p.y - double(H)))));
    const double r = std::min(std::max(radius, 0.5), farthest + 1);
    std::vector<uint8_t> marked(size_t(W * H), 0);

    auto stamp = [&](double cx, double cy) {
        // The box is cut to the picture while still in double, because a centre far outside might
        // not fit an int64. A stamp that misses the picture leaves an empty range and returns.
        const double fx0 = std::max(0.0, std::floor(cx - r)), fx1 = std::min(double(W - 1), std::ceil(cx + r));
        const double fy0 = std::max(0.0, std::floor(cy - r)), fy1 = std::min(double(H - 1), std::ceil(cy + r));
        if (!(fx0 <= fx1) || !(fy0 <= fy1)) return;
        const int64_t x0 = int64_t(fx0), x1 = int64_t(fx1), y0 = int64_t(fy0), y1 = int64_t(fy1);
        for (int64_t y = y0; y <= y1; ++y) {
            // Distances are taken to the pixel's centre, half a pixel in from its corner.
            const double dy = double(y) + 0.5 - cy;
            for (int64_t x = x0; x <= x1; ++x) {
                const double dx = double(x) + 0.5 - cx;
                if (dx * dx + dy * dy <= r * r) marked[size_t(y * W + x)] = 1;
            }
        }
    };

    if (cancel.isCancelled()) return image;
    stamp(points[0].x, points[0].y);
    if (stamped) stamped();
    // A third of the radius between centres keeps the edge of the stroke smooth; the floor of half
    // a pixel limits the number of stamps for thin brushes.
    const double step = std::max(r / 3.0, 0.5);
    // Stamps whose centre lies further than r + 1 outside the picture cannot mark a pixel.
    const double bx0 = -r - 1, by0 = -r - 1, bx1 = double(W) + r + 1, by1 = double(H) + r + 1;
    for (size_t i = 1; i < points.size(); ++i) {
        const Point prev = points[i - 1];
        const Point diff{points[i].x - prev.x, points[i].y - prev.y};
        const double len = std::hypot(diff.x, diff.y);
        // Finite points can still lie so far apart that their distance overflows; such a segment
        // is left out.
        if (!std::isfinite(len)) continue;
        const double n = std::ceil(len / step);
        // At least one stamp, so the end point is covered and two equal points do not divide by
        // zero below.
        const double stamps = n < 2 ? 1 : n;
        double t0, t1;
        if (!clipSegment(prev, diff, bx0, by0, bx1, by1, t0, t1)) continue;
        // Counting starts at 1 because stamp 0 is the end of the previous segment. The extra stamp
        // on either side absorbs rounding: with 100 stamps and t from 0.5 to 0.75, k runs from 49
        // to 76.
        const double kLo = std::max(1.0, std::floor(t0 * stamps) - 1);
        const double kHi = std::min(stamps, std::ceil(t1 * stamps) + 1);
        if (kHi < kLo) continue;
        const int64_t count = int64_t(kHi - kLo) + 1;
        for (int64_t j = 0; j < count; ++j) {
            // A stamp costs at most one pass over the picture; one segment can hold millions of them.
            if (cancel.isCancelled()) return image;
            const double k = kLo + double(j);
            stamp(prev.x + diff.x * k / stamps, prev.y + diff.y * k / stamps);
            if (stamped) stamped();
        }
    }

    if (cancel.isCancelled()) return image;
    if (!smartTolerance) {
        for (size_t i = 0; i < marked.size(); ++i)
            if (marked[i]) paint(image, i, color);
        return image;
    }
    const float t = float(*smartTolerance);
    // The reference colour is that of the pixel under the first point, moved to the nearest edge
    // when the stroke starts outside. It is read before any painting, so the stroke cannot change
    // its own reference.
    const int64_t rx = int64_t(std::clamp(std::trunc(points[0].x), 0.0, double(W - 1)));
    const int64_t ry = int64_t(std::clamp(std::trunc(points[0].y), 0.0, double(H - 1)));
    const LabF ref = labAt(image, size_t(ry * W + rx));
    for (size_t i = 0; i < marked.size(); ++i) {
        if (marked[i] && labDistance(labAt(image, i), ref) <= t) paint(image, i, color);
    }
    return image;
}

Selection selectFamily(const EditImage& image, int64_t x, int64_t y, bool byHue, double tolerance, bool connected) {
    if (!image.isConsistent()) return Selection(image.rgba.size() / 4, 0);
    const int64_t W = image.width, H = image.height;
    Selection sel(size_t(W * H), 0);
    if (x < 0 || y < 0 || x >= W || y >= H) return sel;
    const float tol = float(tolerance);
    const LabF ref = labAt(image, size_t(y * W + x));
    const float c0 = std::sqrt(ref.a * ref.a + ref.b * ref.b);
    const float h0 = std::atan2(ref.b, ref.a);
    constexpr float kPi = 3.1415925f;

    auto passes = [&](size_t i) {
        const LabF p = labAt(image, i);
        if (!byHue) return labDistance(p, ref) <= tol;
        const float c = std::sqrt(p.a * p.a + p.b * p.b);
        // Below a chroma of 8 the hue angle is mostly noise. A greyish seed therefore selects
        // greyish pixels of any lightness, and a coloured seed rejects them whatever the
        // tolerance.
        if (c0 < 8.0f) return c < 8.0f;
        if (c < 8.0f) return false;
        float d = std::fabs(std::atan2(p.b, p.a) - h0) * 180.0f / kPi;
        // Hue is a circle: 170 and -170 degrees differ by 340 here, which becomes 20.
        if (d > 180.0f) d = 360.0f - d;
        return d <= tol;
    };

    if (!connected) {
        for (size_t i = 0; i < sel.size(); ++i) sel[i] = passes(i) ? 1 : 0;
        return sel;
    }
    std::vector<size_t> stack{size_t(y * W + x)};
    // The seed is selected without a test. Marking pixels when they are pushed, not when popped,
    // keeps each from entering the stack twice.
    sel[stack[0]] = 1;
    while (!stack.empty()) {
        const size_t p = stack.back();
        stack.pop_back();
        const int64_t px = int64_t(p % size_t(W)), py = int64_t(p / size_t(W));
        auto visit = [&](size_t q) {
            if (!sel[q] && passes(q)) {
                sel[q] = 1;
                stack.push_back(q);
            }
        };
        // The column tests keep p - 1 and p + 1 from running into the neighbouring row. Diagonal
        // neighbours do not connect.
        if (px > 0) visit(p - 1);
        if (px < W - 1) visit(p + 1);
        if (py > 0) visit(p - size_t(W));
        if (py < H - 1) visit(p + size_t(W));
    }
    return sel;
}

EditImage fill(EditImage image, const Selection& selection, std::optional<RGBTriple> color) {
    if (!image.isConsistent() || uint64_t(selection.size()) != uint64_t(image.width * image.height)) return image;
    if (!color) {
        int64_t sums[3] = {0, 0, 0}, count = 0;
        for (size_t i = 0; i < selection.size(); ++i) {
            if (!selection[i]) continue;
            for (size_t c = 0; c < 3; ++c) sums[c] += image.rgba[i * 4 + c];
            ++count;
        }
        // An empty selection has no mean, and the division would be by zero.
        if (count == 0) return image;
        // Means are taken on the stored bytes, not in Lab; a sum of 5 over 2 pixels gives (10 + 2)
        // / 4 = 3.
        color = RGBTriple{roundedMean(sums[0], count), roundedMean(sums[1], count), roundedMean(sums[2], count)};
    }
    for (size_t i = 0; i < selection.size(); ++i)
        if (selection[i]) paint(image, i, *color);
    return image;
}

std::pair<EditImage, int64_t> replaceColor(EditImage image, RGBTriple source, RGBTriple target, double tolerance) {
    if (!image.isConsistent()) return {std::move(image), 0};
    const LabF ref = labFromSRGB(source[0], source[1], source[2]);
    // A negative tolerance counts as zero, so exact matches are still replaced.
    const float tol = float(std::max(tolerance, 0.0));
    int64_t count = 0;
    const size_t n = size_t(image.width * image.height);
    for (size_t i = 0; i < n; ++i) {
        if (labDistance(labAt(image, i), ref) <= tol) {
            paint(image, i, target);
            ++count;
        }
    }
    return {std::move(image), count};
}

std::pair<EditImage, int64_t> flattenArea(EditImage image, int64_t x, int64_t y, double tolerance, double maxDrift,
                                          std::optional<RGBTriple> color) {
    if (!image.isConsistent()) return {std::move(image), 0};
    const int64_t W = image.width, H = image.height;
    if (x < 0 || y < 0 || x >= W || y >= H) return {std::move(image), 0};
    const float tol = float(tolerance), drift = float(maxDrift);
    std::vector<uint8_t> visited(size_t(W * H), 0);
    std::vector<size_t> queue{size_t(y * W + x)};
    visited[queue[0]] = 1;
    const LabF seedLab = labAt(image, queue[0]);
    double sumL = seedLab.L, sumA = seedLab.a, sumB = seedLab.b;

    // Entries are never removed, so the queue ends up as the list of the area's pixels, and its
    // size is the count behind the sums. The loop goes by index because push_back may move the
    // storage.
    for (size_t head = 0; head < queue.size(); ++head) {
        const size_t p = queue[head];
        const LabF lp = labAt(image, p);
        const double cnt = double(queue.size());
        const LabF mean{float(sumL / cnt), float(sumA / cnt), float(sumB / cnt)};
        const int64_t px = int64_t(p % size_t(W)), py = int64_t(p / size_t(W));
        auto visit = [&](size_t q) {
            // Only accepted pixels are marked, so one refused here can be tried again from another
            // neighbour, against a later mean.
            if (visited[q]) return;
            const LabF lq = labAt(image, q);
            if (labDistance(lq, lp) <= tol && labDistance(lq, mean) <= drift) {
                visited[q] = 1;
                queue.push_back(q);
                sumL += lq.L;
                sumA += lq.a;
                sumB += lq.b;
            }
        };
        if (px > 0) visit(p - 1);
        if (px < W - 1) visit(p + 1);
        if (py > 0) visit(p - size_t(W));
        if (py < H - 1) visit(p + size_t(W));
    }

    if (!color) {
        int64_t sums[3] = {0, 0, 0};
        for (size_t p : queue)
            for (size_t c = 0; c < 3; ++c) sums[c] += image.rgba[p * 4 + c];
        const int64_t n = int64_t(queue.size());
        color = RGBTriple{roundedMean(sums[0], n), roundedMean(sums[1], n), roundedMean(sums[2], n)};
    }
    for (size_t p : queue) paint(image, p, *color);
    return {std::move(image), int64_t(queue.size())};
}

ImageRef apply(const std::vector<AreaEdit>& edits, const ImageRef& picture, const CancellationToken& cancel,
               const std::function<void()>& stamped) {
    // Returning the input itself spares it the rounding of the way to straight alpha and back.
    if (edits.empty()) return picture;
    auto read = EditImage::fromImage(picture);
    if (!read) return picture;
    EditImage img = std::move(*read);
    const double W = double(img.width), H = double(img.height);

    for (const AreaEdit& e : edits) {
        if (cancel.isCancelled()) return picture;
        // Positions are fractions of the picture's size: 0.5 of a width of 101 is column 50, while
        // 1.0 falls just outside.
        const double fx = std::floor(e.x * W), fy = std::floor(e.y * H);
        const bool inside = fx >= 0 && fy >= 0 && fx < W && fy < H;  // false for NaN
        const int64_t px = inside ? int64_t(fx) : -1, py = inside ? int64_t(fy) : -1;
        const auto color = editColor(e);
        const std::string kind = e.kind.value_or("");

        if (kind == "brush") {
            if (!color || !e.points || e.points->size() < 2) continue;
            std::vector<Point> pts;
            bool ok = true;
            const auto& raw = *e.points;
            // A last value without a partner is ignored.
            for (size_t i = 0; i + 1 < raw.size(); i += 2) {
                const Point p{raw[i] * W, raw[i + 1] * H};
                if (!usable(p.x) || !usable(p.y)) ok = false;
                pts.push_back(p);
            }
            // The radius is a fraction of the width alone, so the brush stays round in a picture
            // that is not square: 0.005 of 2000 is 10 pixels.
            const double radius = e.radius.value_or(0.005) * W;
            if (!ok || !usable(radius)) continue;
            std::optional<double> smart;
            if (e.smart.value_or(false)) smart = e.tolerance;
            img = paintStroke(std::move(img), pts, radius, *color, smart, cancel, stamped);
        } else if (kind == "family") {
            if (!inside) continue;
            const Selection sel = selectFamily(img, px, py, e.byHue.value_or(false), e.tolerance,
                                               e.connected.value_or(false));
            img = fill(std::move(img), sel, color);
        } else if (kind == "replace") {
            if (!color || !inside) continue;
            // The reference comes from the image as earlier edits left it, and is copied before
            // the loop, which may repaint that very pixel.
            const LabF ref = labAt(img, size_t(py * img.width + px));
            const float tol = float(std::max(e.tolerance, 0.0));
            const size_t n = size_t(img.width * img.height);
            for (size_t i = 0; i < n; ++i)
                if (labDistance(labAt(img, i), ref) <= tol) paint(img, i, *color);
        } else {
            // Any other kind, a missing one included, flattens the area around the point.
            if (!inside) continue;
            img = flattenArea(std::move(img), px, py, e.tolerance, e.maxDrift, color).first;
        }
    }
    // A brush stroke cancelled inside the last edit comes back unpainted, so without this check
    // the result would lack it yet look finished.
    if (cancel.isCancelled()) return picture;
    ImageRef out = img.makeImage();
    return out ? out : picture;
}

}  // namespace ImageEditing
}  // namespace stencil
