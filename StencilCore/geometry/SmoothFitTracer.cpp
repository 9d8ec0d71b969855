#include "StencilCore/geometry/SmoothFitTracer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <utility>

#include "StencilCore/geometry/IsoLineGrid.h"
#include "StencilCore/graphics/Bitmap.h"
#include "StencilCore/graphics/ParallelWork.h"

namespace stencil {

namespace {

using CubicSegment = SmoothFitTracer::CubicSegment;
using Contour = SmoothFitTracer::Contour;

struct LevelRow {
    double sigma;
    double toleranceFactor;
};

// Largest blur radius (taps on each side); reached only for sigma above 341.
constexpr int kMaxBlurRadius = 1024;

// Smoothing levels 1 to 5.
constexpr std::array<LevelRow, 5> kLevels{{{0.7, 0.2}, {0.85, 0.22}, {1.0, 0.25}, {1.1, 0.3}, {1.2, 0.35}}};

double distance(Point a, Point b) {
    const Point v = a - b;
    return std::sqrt(v.x * v.x + v.y * v.y);
}

// Reflects an index into 0 … n − 1 with the edge sample repeated, then clamps (kernels wider than n).
inline int reflectIndex(int i, int n) {
    if (i < 0) i = -i - 1;
    if (i >= n) i = 2 * n - i - 1;
    return std::clamp(i, 0, n - 1);
}

bool sizeMatches(size_t length, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    return static_cast<unsigned long long>(width) * static_cast<unsigned long long>(height) == length;
}

// Window maximum of radius r along rows (horizontal) or columns, on 0/1 values.
std::vector<uint8_t> dilatePass(const std::vector<uint8_t>& in, int width, int height, int r, bool horizontal) {
    std::vector<uint8_t> out(in.size(), 0);
    const int lines = horizontal ? height : width;
    const int n = horizontal ? width : height;
    const size_t stride = horizontal ? 1 : static_cast<size_t>(width);
    for (int line = 0; line < lines; ++line) {
        const size_t base = horizontal ? static_cast<size_t>(line) * width : static_cast<size_t>(line);
        // Running count of nonzero values inside the window [i - r, i + r].
        long count = 0;
        const int firstHi = std::min(r, n - 1);
        for (int k = 0; k <= firstHi; ++k) count += in[base + k * stride] != 0;
        for (int i = 0; i < n; ++i) {
            out[base + i * stride] = count > 0 ? 1 : 0;
            const long add = static_cast<long>(i) + r + 1;
            const long drop = static_cast<long>(i) - r;
            if (add < n) count += in[base + static_cast<size_t>(add) * stride] != 0;
            if (drop >= 0) count -= in[base + static_cast<size_t>(drop) * stride] != 0;
        }
    }
    return out;
}

// dst[x] = w(0) × src(0)[x] + w(1) × src(1)[x] + … + w(taps − 1) × src(taps − 1)[x], summed in that
// order in single precision. Four lanes at a time; each lane does exactly the scalar multiplies and adds
// in the same order, so the result equals the plain loop bit for bit.
using Float4 = float __attribute__((vector_size(16)));

#if defined(__x86_64__) && defined(__GNUC__)
// weightedSum's blocks of 32 values with eight lanes where the processor has AVX2 (the same multiplies
// and adds per lane, so the same bits); returns how many values it summed.
using Float8 = float __attribute__((vector_size(32)));
[[gnu::target("avx2")]] int weightedSumWide(float* dst, const float* const* src, const float* w, int taps, int n) {
    int x = 0;
    for (; x + 32 <= n; x += 32) {
        Float8 a0, a1, a2, a3, b0, b1, b2, b3;
        const float* s0 = src[0] + x;
        std::memcpy(&a0, s0, 32);
        std::memcpy(&a1, s0 + 8, 32);
        std::memcpy(&a2, s0 + 16, 32);
        std::memcpy(&a3, s0 + 24, 32);
        const Float8 w0 = Float8{} + w[0];  // w[0] in every lane
        a0 *= w0;
        a1 *= w0;
        a2 *= w0;
        a3 *= w0;
        for (int k = 1; k < taps; ++k) {
            const float* sk = src[k] + x;
            const Float8 wk = Float8{} + w[k];
            std::memcpy(&b0, sk, 32);
            std::memcpy(&b1, sk + 8, 32);
            std::memcpy(&b2, sk + 16, 32);
            std::memcpy(&b3, sk + 24, 32);
            a0 += wk * b0;
            a1 += wk * b1;
            a2 += wk * b2;
            a3 += wk * b3;
        }
        std::memcpy(dst + x, &a0, 32);
        std::memcpy(dst + x + 8, &a1, 32);
        std::memcpy(dst + x + 16, &a2, 32);
        std::memcpy(dst + x + 24, &a3, 32);
    }
    return x;
}
const bool kHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

void weightedSum(float* dst, const float* const* src, const float* w, const Float4* wv, int taps, int n) {
    int x = 0;
#if defined(__x86_64__) && defined(__GNUC__)
    if (kHasAvx2 && n >= 32) {
        x = weightedSumWide(dst, src, w, taps, n);
        if (x == n) return;
    }
#endif
    // Four independent blocks per step keep the multiply-add chains overlapping.
    for (; x + 16 <= n; x += 16) {
        Float4 a0, a1, a2, a3, b0, b1, b2, b3;
        const float* s0 = src[0] + x;
        std::memcpy(&a0, s0, 16);
        std::memcpy(&a1, s0 + 4, 16);
        std::memcpy(&a2, s0 + 8, 16);
        std::memcpy(&a3, s0 + 12, 16);
        a0 *= wv[0];
        a1 *= wv[0];
        a2 *= wv[0];
        a3 *= wv[0];
        for (int k = 1; k < taps; ++k) {
            const float* sk = src[k] + x;
            std::memcpy(&b0, sk, 16);
            std::memcpy(&b1, sk + 4, 16);
            std::memcpy(&b2, sk + 8, 16);
            std::memcpy(&b3, sk + 12, 16);
            a0 += wv[k] * b0;
            a1 += wv[k] * b1;
            a2 += wv[k] * b2;
            a3 += wv[k] * b3;
        }
        std::memcpy(dst + x, &a0, 16);
        std::memcpy(dst + x + 4, &a1, 16);
        std::memcpy(dst + x + 8, &a2, 16);
        std::memcpy(dst + x + 12, &a3, 16);
    }
    for (; x < n; ++x) {
        float acc = w[0] * src[0][x];
        for (int k = 1; k < taps; ++k) acc += w[k] * src[k][x];
        dst[x] = acc;
    }
}

// dst[x] = 1.0 where src[x] >= 128, else 0.0. Returns a range [lo, hi) outside which every value is 0:
// words of eight bytes without a set byte (no top bit) are only zero-filled. Inside, four bytes at a time:
// the all-ones compare result masked with the bit pattern of 1.0f gives exactly 1.0f or +0.0f.
std::pair<int, int> maskRowToField(const uint8_t* src, int n, float* dst) {
    constexpr uint64_t kTopBits = 0x8080808080808080ULL;
    auto wordHasSet = [src](int x) {
        uint64_t w;
        std::memcpy(&w, src + x, 8);
        return (w & kTopBits) != 0;
    };
    const int wholeWords = n / 8;
    int lo = 0;
    while (lo < wholeWords && !wordHasSet(lo * 8)) ++lo;
    int hi = wholeWords;
    if (n % 8 == 0) {
        while (hi > lo && !wordHasSet((hi - 1) * 8)) --hi;
    }
    const int from = lo * 8;
    const int to = n % 8 == 0 ? hi * 8 : n;  // a partial last word is always converted
    std::fill(dst, dst + from, 0.0f);
    std::fill(dst + std::max(from, to), dst + n, 0.0f);

    using Int4 = int32_t __attribute__((vector_size(16)));
    using Byte4 = uint8_t __attribute__((vector_size(4)));
    const Int4 threshold = {128, 128, 128, 128};
    const Int4 one = {0x3F800000, 0x3F800000, 0x3F800000, 0x3F800000};
    int x = from;
    for (; x + 4 <= to; x += 4) {
        Byte4 b;
        std::memcpy(&b, src + x, sizeof b);
        const Int4 bits = (__builtin_convertvector(b, Int4) >= threshold) & one;
        std::memcpy(dst + x, &bits, sizeof bits);
    }
    for (; x < to; ++x) dst[x] = src[x] >= 128 ? 1.0f : 0.0f;
    return {from, std::max(from, to)};
}

// Separable Gaussian in single precision: weights exp(−0.5 (i ÷ sigma)²) for i = −d … d (d =
// max(ceil(3 sigma), 1)), stored as floats and divided by their float sum; a horizontal pass over every
// row, then a vertical pass over that result; each output sums weight × sample for i = −d … d in order.
// Indices outside the image reflect with the edge repeated, then clamp. `loadRow(y, dst)` writes field
// row y (width floats) and returns a column range [lo, hi) outside which it wrote only zeros. The output
// rows are made in bands on the worker pool: a band of rows [y0, y1) gets `auto band = makeBand(y0)`,
// makes rows max(y0 − lead, 0) … y1 − 1 in order, writing row y to `band.row(y)` (width floats) and then
// calling `band.done(y)`. Each band makes the horizontal rows it reads itself (neighbouring bands make a
// few of them twice, identically), so the output does not depend on the banding. `loadRow` and
// `makeBand` run concurrently. sigma must be positive and finite.
template <typename LoadRow, typename MakeBand>
void gaussianBlur(int width, int height, double sigma, int lead, LoadRow loadRow, MakeBand makeBand) {
    // The radius is capped (far above any smoothing level's) so that an absurd sigma cannot ask for an
    // unbounded kernel.
    const double wanted = std::ceil(3 * sigma);
    const int d = std::max(static_cast<int>(std::min(wanted, static_cast<double>(kMaxBlurRadius))), 1);
    const int taps = 2 * d + 1;

    std::vector<float> weights(taps);
    for (int i = -d; i <= d; ++i) {
        const double q = i / sigma;
        weights[i + d] = static_cast<float>(std::exp(-0.5 * q * q));
    }
    float sum = 0;
    for (float w : weights) sum += w;
    for (float& w : weights) w /= sum;

    std::vector<Float4> broadcast(taps);
    for (int k = 0; k < taps; ++k) broadcast[k] = Float4{weights[k], weights[k], weights[k], weights[k]};

    // Bands of at least 8 kernel widths keep the rows made twice a small share of the work.
    const size_t grain = static_cast<size_t>(std::max(32, 8 * taps));
    ParallelWork::forEachRange(static_cast<size_t>(height), grain, [&](size_t bandBegin, size_t bandEnd) {
        const int y0 = static_cast<int>(bandBegin), y1 = static_cast<int>(bandEnd);
        auto band = makeBand(y0);
        const int first = std::max(y0 - lead, 0);

        // Horizontal pass row by row into a ring of taps rows: the vertical sum of output row y reads the
        // horizontal rows y − d … y + d after reflection, all of which lie in
        // max(y − d, 0) … min(y + d, H − 1), so a ring of 2d + 1 rows holds every row it needs once rows up
        // to y + d are done.
        const int ringRows = std::min(taps, height);
        std::vector<float> ring(static_cast<size_t>(ringRows) * width);
        auto ringRow = [&](int r) { return ring.data() + static_cast<size_t>(r % ringRows) * width; };
        std::vector<float> padded(static_cast<size_t>(width) + 2 * d);
        std::vector<const float*> shifted(taps);
        // Where a sum reads only zeros it is exactly zero, so each row keeps the column range [lo, hi)
        // outside which it is known to be zero, and sums are formed only inside the ranges. (Only while the
        // kernel is narrower than the image: then every reflected index of a window stays within the
        // window's reach.)
        const bool trimColumns = d < width;
        std::vector<int> rangeLo(ringRows, 0), rangeHi(ringRows, width);
        int done = std::max(first - d, 0);  // next horizontal row to make (rows below first − d are not read)
        auto horizontalRow = [&](int y) {
            float* inner = padded.data() + d;
            const auto [loaded, loadedEnd] = loadRow(y, inner);
            for (int x = -d; x < 0; ++x) inner[x] = inner[reflectIndex(x, width)];
            for (int x = width; x < width + d; ++x) inner[x] = inner[reflectIndex(x, width)];
            int lo = 0, hi = width;
            if (trimColumns) {
                lo = std::clamp(loaded, 0, width);
                hi = std::clamp(loadedEnd, lo, width);
                while (lo < hi && inner[lo] == 0.0f) ++lo;
                while (hi > lo && inner[hi - 1] == 0.0f) --hi;
                if (lo < hi) {
                    lo = std::max(lo - d, 0);
                    hi = std::min(hi + d, width);
                }
            }
            float* dst = ringRow(y);
            std::fill(dst, dst + lo, 0.0f);
            std::fill(dst + std::max(lo, hi), dst + width, 0.0f);
            if (lo < hi) {
                for (int k = 0; k < taps; ++k) shifted[k] = padded.data() + k + lo;
                weightedSum(dst + lo, shifted.data(), weights.data(), broadcast.data(), taps, hi - lo);
            }
            rangeLo[y % ringRows] = lo;
            rangeHi[y % ringRows] = hi;
        };

        // Output row y is zero outside the union of the ranges of the rows its sum reads.
        std::vector<const float*> rowsOf(taps);
        for (int y = first; y < y1; ++y) {
            const int need = std::min(y + d, height - 1);
            while (done <= need) horizontalRow(done++);
            int lo = width, hi = 0;
            for (int k = 0; k < taps; ++k) {
                const int r = reflectIndex(y + k - d, height);
                if (rangeLo[r % ringRows] < rangeHi[r % ringRows]) {
                    lo = std::min(lo, rangeLo[r % ringRows]);
                    hi = std::max(hi, rangeHi[r % ringRows]);
                }
            }
            float* dst = band.row(y);
            std::fill(dst, dst + std::min(lo, width), 0.0f);
            std::fill(dst + std::max(lo, hi), dst + width, 0.0f);
            if (lo < hi) {
                for (int k = 0; k < taps; ++k) rowsOf[k] = ringRow(reflectIndex(y + k - d, height)) + lo;
                weightedSum(dst + lo, rowsOf.data(), weights.data(), broadcast.data(), taps, hi - lo);
            }
            band.done(y);
        }
    });
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// TraceGuide

std::optional<TraceGuide> TraceGuide::fromImage(const ImageRef& image) {
    if (!image || image->width() < 5 || image->height() < 5) return std::nullopt;
    const int w = image->width(), h = image->height();
    auto bitmap = Bitmap::create(w, h, PixelLayout::RGBNoneSkipLast);
    if (!bitmap) return std::nullopt;
    bitmap->drawImage(*image, Rect{0, 0, static_cast<double>(w), static_cast<double>(h)});
    auto rgb = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(w) * h * 3);
    const uint8_t* data = bitmap->data();
    size_t o = 0;
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = data + static_cast<size_t>(y) * bitmap->bytesPerRow();
        for (int x = 0; x < w; ++x) {
            (*rgb)[o++] = row[x * 4];
            (*rgb)[o++] = row[x * 4 + 1];
            (*rgb)[o++] = row[x * 4 + 2];
        }
    }
    return TraceGuide(w, h, std::move(rgb));
}

// ---------------------------------------------------------------------------------------------------------
// Main operation

PathList SmoothFitTracer::traceContours(std::span<const uint8_t> mask, int width, int height, int level,
                                        double mmPerPx, const std::optional<TraceGuide>& guide) {
    PathList result;
    if (width < 5 || height < 5 || mask.empty() || !sizeMatches(mask.size(), width, height)) return result;
    if (std::none_of(mask.begin(), mask.end(), [](uint8_t b) { return b >= 128; })) return result;
    // The marching-squares links are 32-bit slots: refuse grids whose slot count does not fit.
    const long long columns = static_cast<long long>(width) + 2, rows = static_cast<long long>(height) + 2;
    if (2 * columns * rows > std::numeric_limits<int32_t>::max()) return result;
    // A trace of its own (outside a separation run, whose layers already run side by side) spreads its
    // stages over one thread per half megapixel, about three milliseconds of work each: waking more
    // costs more than it gains.
    const ParallelWork::ThreadLimit limit(
        ParallelWork::threadsForWork(static_cast<size_t>(width) * static_cast<size_t>(height), size_t{1} << 19));

    const LevelRow row = kLevels[level <= 0 ? 0 : std::min(level, 5) - 1];
    double sigma = row.sigma;
    const double mm = mmPerPx > 0.01 ? mmPerPx : 0.01;  // NaN acts as the lower bound as well
    const double s = 0.25 / mm;
    const double tolerance = row.toleranceFactor * s;
    const double window = 2.5 * s;
    const double minArea = 20 * s * s;

    std::optional<std::vector<float>> refined;
    if (guide) {
        refined = refineEdgesWithGuide(mask, width, height, *guide);
        if (refined) sigma *= 0.8;
    }

    // The iso-lines are taken on the blurred field framed by a zero border of one pixel (grid of
    // C × R values). The field is never kept whole: each blur band holds the two grid rows a cell row
    // needs and classifies cell row y (grid rows y and y + 1, i.e. image rows y − 1 and y) as soon as
    // image row y is made; a band starting at y0 > 0 first makes row y0 − 1 again for its first cell row.
    // The last band also classifies the cell row on the zero bottom border.
    const int C = width + 2, R = height + 2;
    IsoLineGrid lines(C, R);
    struct Band {
        IsoLineGrid* lines;
        int own, height;          // the band's own image rows start at `own`
        int previous = -1;        // the image row made before the current one, if any
        std::vector<float> rows;  // three padded grid rows: zeros, then two alternating image rows
        IsoLineGrid::RowScratch scratch;
        Band(IsoLineGrid* l, int y0, int h, int columns)
            : lines(l), own(y0), height(h), rows(3 * static_cast<size_t>(columns), 0.0f) {}
        size_t columns() const { return rows.size() / 3; }
        float* gridRow(int slot) { return rows.data() + static_cast<size_t>(slot) * columns(); }
        float* row(int y) { return gridRow(1 + (y & 1)) + 1; }  // borders stay zero
        // Cell row y (image rows y − 1 and y) belongs to the band that owns image row y.
        void done(int y) {
            const float* zeros = gridRow(0);
            const float* current = gridRow(1 + (y & 1));
            if (y >= own) {
                if (y == 0) {
                    lines->classifyRow(0, zeros, current, scratch);
                } else if (previous == y - 1) {
                    lines->classifyRow(y, gridRow(1 + (previous & 1)), current, scratch);
                }
                if (y == height - 1) lines->classifyRow(y + 1, current, zeros, scratch);
            }
            previous = y;
        }
    };
    auto makeBand = [&lines, height, C](int y0) { return Band(&lines, y0, height, C); };
    if (refined) {
        const float* f = refined->data();
        gaussianBlur(
            width, height, sigma, 1,
            [&](int y, float* dst) {
                std::copy_n(f + static_cast<size_t>(y) * width, width, dst);
                return std::pair<int, int>(0, width);
            },
            makeBand);
    } else {
        const uint8_t* m = mask.data();
        gaussianBlur(
            width, height, sigma, 1,
            [&](int y, float* dst) { return maskRowToField(m + static_cast<size_t>(y) * width, width, dst); },
            makeBand);
    }

    // The walk leaves out the contours that could not pass the filters below: those of fewer than 6
    // points, and those too short to enclose the smallest area. Every step of a contour lies within one
    // grid cell (at most √2 long) and thinning only shortens it, so a thinned contour of n points has a
    // perimeter of at most √2 n and, by the isoperimetric inequality, an area of at most n² ÷ 2π. (The
    // small margin keeps the shoelace sum's rounding on the safe side.)
    constexpr size_t kMinContourPoints = 6;
    size_t minPoints = kMinContourPoints;
    while (static_cast<double>(minPoints * minPoints) / (2 * std::numbers::pi) < minArea * (1 - 1e-6)) ++minPoints;
    const IsoLineChains contours = lines.walkChains(minPoints);
    // Every contour is thinned, smoothed and fitted on its own: contours run side by side, the longest
    // first so that a long one started late does not hold up the end, and their paths are collected in
    // contour order.
    std::vector<std::optional<Path>> fitted(contours.size());
    const auto length = [&contours](size_t c) { return contours[c].size(); };
    ParallelWork::forEachCostliestFirst(contours.size(), length, [&](size_t c) {
        const std::span<const Point> contour = contours[c];  // at least kMinContourPoints long
        // One pixel back for the padding, half a pixel forward to the pixel centres; then thin.
        auto shifted = [&contour](size_t i) { return Point{contour[i].x - 0.5, contour[i].y - 0.5}; };
        Contour thin;
        thin.reserve(contour.size());
        thin.push_back(shifted(0));
        for (size_t i = 1; i < contour.size(); ++i) {
            const Point q = shifted(i);
            if (distance(q, thin.back()) >= 0.5) thin.push_back(q);
        }
        if (thin.size() < 6) return;

        double shoelace = 0;
        for (size_t i = 0; i < thin.size(); ++i) {
            const Point& a = thin[i];
            const Point& b = thin[(i + 1) % thin.size()];
            shoelace += a.x * b.y - b.x * a.y;
        }
        if (std::fabs(shoelace) / 2 < minArea) return;

        const Contour smooth = smoothPolyline(thin, 8);
        const std::vector<CubicSegment> segments = fitClosedContour(smooth, tolerance, 55, window);
        if (segments.empty()) return;

        PathBuilder builder;
        builder.moveTo(segments.front().p0);
        for (const CubicSegment& seg : segments) builder.curveTo(seg.c1, seg.c2, seg.p3);
        builder.closeSubpath();
        fitted[c] = builder.build();
    });
    for (auto& path : fitted)
        if (path) result.push_back(std::move(*path));
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Gaussian blur

std::vector<float> SmoothFitTracer::smoothField(const std::vector<float>& field, int width, int height,
                                                double sigma) {
    if (!sizeMatches(field.size(), width, height) || !(sigma > 0) || !std::isfinite(sigma)) return field;
    std::vector<float> out(field.size(), 0.0f);
    const float* f = field.data();
    struct Band {
        float* out;
        size_t width;
        float* row(int y) { return out + static_cast<size_t>(y) * width; }
        void done(int) {}
    };
    gaussianBlur(
        width, height, sigma, 0,
        [&](int y, float* dst) {
            std::copy_n(f + static_cast<size_t>(y) * width, width, dst);
            return std::pair<int, int>(0, width);
        },
        [&](int) { return Band{out.data(), static_cast<size_t>(width)}; });
    return out;
}

// ---------------------------------------------------------------------------------------------------------
// Marching squares


std::vector<Contour> SmoothFitTracer::marchingSquares(const std::vector<float>& grid, int columns, int rows) {
    if (columns < 2 || rows < 2 || !sizeMatches(grid.size(), columns, rows)) return {};
    if (2 * static_cast<long long>(columns) * rows > std::numeric_limits<int32_t>::max()) return {};
    IsoLineGrid lines(columns, rows);
    IsoLineGrid::RowScratch scratch;
    const float* g = grid.data();
    for (int i = 0; i + 1 < rows; ++i)
        lines.classifyRow(i, g + static_cast<size_t>(i) * columns, g + static_cast<size_t>(i + 1) * columns, scratch);
    const IsoLineChains chains = lines.walkChains();
    std::vector<Contour> out;
    out.reserve(chains.size());
    for (size_t c = 0; c < chains.size(); ++c) out.emplace_back(chains[c].begin(), chains[c].end());
    return out;
}

// ---------------------------------------------------------------------------------------------------------
// Guide refinement

std::vector<uint8_t> SmoothFitTracer::dilateSquare(const std::vector<uint8_t>& values, int width, int height,
                                                   int r) {
    if (r <= 0 || !sizeMatches(values.size(), width, height)) return values;
    return dilatePass(dilatePass(values, width, height, r, true), width, height, r, false);
}

std::vector<uint8_t> SmoothFitTracer::erodeSquare(const std::vector<uint8_t>& values, int width, int height,
                                                  int r) {
    if (r <= 0 || !sizeMatches(values.size(), width, height)) return values;
    std::vector<uint8_t> inverted(values.size());
    for (size_t i = 0; i < values.size(); ++i) inverted[i] = values[i] == 0 ? 1 : 0;
    std::vector<uint8_t> grown = dilateSquare(inverted, width, height, r);
    for (uint8_t& v : grown) v = v == 0 ? 1 : 0;
    return grown;
}

std::vector<float> SmoothFitTracer::boxSum(const std::vector<float>& values, int width, int height, int R) {
    if (!sizeMatches(values.size(), width, height)) return {};
    const size_t W1 = static_cast<size_t>(width) + 1;
    std::vector<double> table(W1 * (static_cast<size_t>(height) + 1), 0.0);
    for (int y = 0; y < height; ++y) {
        double rowSum = 0;
        for (int x = 0; x < width; ++x) {
            rowSum += values[static_cast<size_t>(y) * width + x];
            table[(y + 1) * W1 + x + 1] = table[y * W1 + x + 1] + rowSum;
        }
    }
    const int r = std::max(R, 0);
    std::vector<float> out(values.size());
    for (int y = 0; y < height; ++y) {
        const size_t y0 = static_cast<size_t>(std::max(y - r, 0));
        const size_t y1 = static_cast<size_t>(std::min(static_cast<long>(y) + r + 1, static_cast<long>(height)));
        for (int x = 0; x < width; ++x) {
            const size_t x0 = static_cast<size_t>(std::max(x - r, 0));
            const size_t x1 = static_cast<size_t>(std::min(static_cast<long>(x) + r + 1, static_cast<long>(width)));
            const double sum = table[y1 * W1 + x1] - table[y0 * W1 + x1] - table[y1 * W1 + x0] + table[y0 * W1 + x0];
            out[static_cast<size_t>(y) * width + x] = static_cast<float>(sum);
        }
    }
    return out;
}

std::optional<std::vector<float>> SmoothFitTracer::refineEdgesWithGuide(std::span<const uint8_t> mask, int width,
                                                                        int height, const TraceGuide& guide) {
    constexpr int kCoreRadius = 2, kBandRadius = 2, kMeanRadius = 4;
    constexpr float kContrast = 400;
    if (guide.width() != width || guide.height() != height) return std::nullopt;
    if (!sizeMatches(mask.size(), width, height)) return std::nullopt;
    const size_t n = mask.size();
    if (guide.rgb().size() < n * 3) return std::nullopt;

    std::vector<uint8_t> bin(n);
    std::vector<float> field(n);
    for (size_t i = 0; i < n; ++i) {
        bin[i] = mask[i] >= 128 ? 1 : 0;
        field[i] = bin[i] ? 1.0f : 0.0f;
    }
    const std::vector<uint8_t> inside = erodeSquare(bin, width, height, kCoreRadius);
    const std::vector<uint8_t> grown = dilateSquare(bin, width, height, kCoreRadius);
    const std::vector<uint8_t> bandGrown = dilateSquare(bin, width, height, kBandRadius);
    const std::vector<uint8_t> bandShrunk = erodeSquare(bin, width, height, kBandRadius);
    std::vector<uint8_t> band(n);
    bool anyBand = false;
    for (size_t i = 0; i < n; ++i) {
        band[i] = bandGrown[i] != bandShrunk[i];
        anyBand = anyBand || band[i];
    }
    if (!anyBand) return field;

    const std::vector<uint8_t>& rgb = guide.rgb();
    std::vector<float> inF(n), outF(n);
    for (size_t i = 0; i < n; ++i) {
        inF[i] = inside[i] ? 1.0f : 0.0f;
        outF[i] = grown[i] ? 0.0f : 1.0f;
    }
    const std::vector<float> nIn = boxSum(inF, width, height, kMeanRadius);
    const std::vector<float> nOut = boxSum(outF, width, height, kMeanRadius);
    std::array<std::vector<float>, 3> sumIn, sumOut;
    std::vector<float> channel(n);
    for (int c = 0; c < 3; ++c) {
        for (size_t i = 0; i < n; ++i) channel[i] = inside[i] ? static_cast<float>(rgb[i * 3 + c]) : 0.0f;
        sumIn[c] = boxSum(channel, width, height, kMeanRadius);
        for (size_t i = 0; i < n; ++i) channel[i] = grown[i] ? 0.0f : static_cast<float>(rgb[i * 3 + c]);
        sumOut[c] = boxSum(channel, width, height, kMeanRadius);
    }

    for (size_t i = 0; i < n; ++i) {
        if (!band[i] || nIn[i] < 1 || nOut[i] < 1) continue;
        float D[3], meanOut[3];
        float L = 0;
        for (int c = 0; c < 3; ++c) {
            const float meanIn = sumIn[c][i] / nIn[i];
            meanOut[c] = sumOut[c][i] / nOut[i];
            D[c] = meanIn - meanOut[c];
            L += D[c] * D[c];
        }
        if (L <= kContrast) continue;
        float projection = 0;
        for (int c = 0; c < 3; ++c) projection += (static_cast<float>(rgb[i * 3 + c]) - meanOut[c]) * D[c];
        const float alpha = std::clamp(projection / L, 0.0f, 1.0f);
        if (bin[i] ? alpha > 0.5f : alpha <= 0.5f) field[i] = alpha;
    }
    return field;
}

}  // namespace stencil
