#include "StencilCore/geometry/SmoothFitTracer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "StencilCore/graphics/Bitmap.h"

namespace stencil {

namespace {

using CubicSegment = SmoothFitTracer::CubicSegment;
using Contour = SmoothFitTracer::Contour;

constexpr double kTiny = 1e-12;

struct LevelRow {
    double sigma;
    double toleranceFactor;
};

// Smoothing levels 1 to 5.
constexpr std::array<LevelRow, 5> kLevels{{{0.7, 0.2}, {0.85, 0.22}, {1.0, 0.25}, {1.1, 0.3}, {1.2, 0.35}}};

double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
double length(Point v) { return std::sqrt(v.x * v.x + v.y * v.y); }
double distance(Point a, Point b) { return length(a - b); }
Point unitVector(Point v) {
    const double n = length(v) + kTiny;
    return {v.x / n, v.y / n};
}
Point negated(Point v) { return {-v.x, -v.y}; }

[[gnu::always_inline]] inline Point evaluate(const CubicSegment& s, double u) {
    const double v = 1 - u;
    const double b0 = v * v * v, b1 = 3 * u * v * v, b2 = 3 * u * u * v, b3 = u * u * u;
    return {b0 * s.p0.x + b1 * s.c1.x + b2 * s.c2.x + b3 * s.p3.x,
            b0 * s.p0.y + b1 * s.c1.y + b2 * s.c2.y + b3 * s.p3.y};
}

Point firstDerivative(const CubicSegment& s, double u) {
    const double v = 1 - u;
    const Point d0 = s.c1 - s.p0, d1 = s.c2 - s.c1, d2 = s.p3 - s.c2;
    const double w0 = 3 * v * v, w1 = 6 * u * v, w2 = 3 * u * u;
    return {w0 * d0.x + w1 * d1.x + w2 * d2.x, w0 * d0.y + w1 * d1.y + w2 * d2.y};
}

Point secondDerivative(const CubicSegment& s, double u) {
    const double v = 1 - u;
    const Point e0 = s.c2 - s.c1 * 2 + s.p0;
    const Point e1 = s.p3 - s.c2 * 2 + s.c1;
    return {6 * (v * e0.x + u * e1.x), 6 * (v * e0.y + u * e1.y)};
}

// Largest squared distance between the segment at u(i) and p(i); the first index wins ties.
void maxError(std::span<const Point> p, const double* u, const CubicSegment& seg, double& maxErr, size_t& split) {
    maxErr = -1;
    split = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point d = evaluate(seg, u[i]) - p[i];
        const double e = d.x * d.x + d.y * d.y;
        if (e > maxErr) {
            maxErr = e;
            split = i;
        }
    }
}

// One Newton–Raphson step on (Q(u) − p) · Q′(u) for a parameter, clamped to 0 … 1; `q` is Q(u).
[[gnu::always_inline]] inline double newtonUpdate(const CubicSegment& seg, double u, Point q, Point p) {
    const Point q1 = firstDerivative(seg, u);
    const Point q2 = secondDerivative(seg, u);
    const Point diff = q - p;
    const double numerator = dot(diff, q1);
    const double denominator = dot(q1, q1) + dot(diff, q2);
    double nu = u;
    if (std::fabs(denominator) > kTiny) nu = u - numerator / denominator;
    if (nu <= 0) return 0;
    if (nu > 1) return 1;
    return nu;
}

// out(i) = the Newton update of u(i) on the segment (out may be u).
void newtonStep(std::span<const Point> p, const double* u, const CubicSegment& seg, double* out) {
    for (size_t i = 0; i < p.size(); ++i) out[i] = newtonUpdate(seg, u[i], evaluate(seg, u[i]), p[i]);
}

// maxError and newtonStep of the same segment and parameters in one pass (out must not be u).
void maxErrorAndNewtonStep(std::span<const Point> p, const double* u, const CubicSegment& seg, double& maxErr,
                           size_t& split, double* out) {
    maxErr = -1;
    split = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point q = evaluate(seg, u[i]);
        const Point d = q - p[i];
        const double e = d.x * d.x + d.y * d.y;
        if (e > maxErr) {
            maxErr = e;
            split = i;
        }
        out[i] = newtonUpdate(seg, u[i], q, p[i]);
    }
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
void weightedSum(float* dst, const float* const* src, const float* w, const Float4* wv, int taps, int n) {
    int x = 0;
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

// dst[x] = 1.0 where src[x] >= 128, else 0.0. Four bytes at a time: the all-ones compare result masked
// with the bit pattern of 1.0f gives exactly 1.0f or +0.0f.
void maskRowToField(const uint8_t* src, int n, float* dst) {
    using Int4 = int32_t __attribute__((vector_size(16)));
    using Byte4 = uint8_t __attribute__((vector_size(4)));
    const Int4 threshold = {128, 128, 128, 128};
    const Int4 one = {0x3F800000, 0x3F800000, 0x3F800000, 0x3F800000};
    int x = 0;
    for (; x + 4 <= n; x += 4) {
        Byte4 b;
        std::memcpy(&b, src + x, sizeof b);
        const Int4 bits = (__builtin_convertvector(b, Int4) >= threshold) & one;
        std::memcpy(dst + x, &bits, sizeof bits);
    }
    for (; x < n; ++x) dst[x] = src[x] >= 128 ? 1.0f : 0.0f;
}

// Separable Gaussian in single precision: weights exp(−0.5 (i ÷ sigma)²) for i = −d … d (d =
// max(ceil(3 sigma), 1)), stored as floats and divided by their float sum; a horizontal pass over every
// row, then a vertical pass over that result; each output sums weight × sample for i = −d … d in order.
// Indices outside the image reflect with the edge repeated, then clamp. `loadRow(y, dst)` writes field
// row y (width floats); output row y goes to out + y × outStride, after which `rowDone(y)` is called.
// sigma must be positive and finite.
template <typename LoadRow, typename RowDone>
void gaussianBlur(int width, int height, double sigma, float* out, size_t outStride, LoadRow loadRow,
                  RowDone rowDone) {
    // Beyond twice the larger side every further tap only repeats clamped edge samples; the cap keeps an
    // absurd sigma from asking for an unbounded kernel.
    const double wanted = std::ceil(3 * sigma);
    const int cap = std::max(width, height) * 2 + 1;
    const int d = std::max(static_cast<int>(std::min(wanted, static_cast<double>(cap))), 1);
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

    // Horizontal pass row by row into a ring of taps rows: the vertical sum of output row y reads the
    // horizontal rows y − d … y + d after reflection, all of which lie in max(y − d, 0) … min(y + d, H − 1),
    // so a ring of 2d + 1 rows holds every row it needs once rows up to y + d are done.
    const int ringRows = std::min(taps, height);
    std::vector<float> ring(static_cast<size_t>(ringRows) * width);
    auto ringRow = [&](int r) { return ring.data() + static_cast<size_t>(r % ringRows) * width; };
    std::vector<float> padded(static_cast<size_t>(width) + 2 * d);
    std::vector<const float*> shifted(taps);
    // Where a sum reads only zeros it is exactly zero, so each row keeps the column range [lo, hi) outside
    // which it is known to be zero, and sums are formed only inside the ranges. (Only while the kernel is
    // narrower than the image: then every reflected index of a window stays within the window's reach.)
    const bool trimColumns = d < width;
    std::vector<int> rangeLo(ringRows, 0), rangeHi(ringRows, width);
    int done = 0;  // horizontal rows computed so far
    auto horizontalRow = [&](int y) {
        float* inner = padded.data() + d;
        loadRow(y, inner);
        for (int x = -d; x < 0; ++x) inner[x] = inner[reflectIndex(x, width)];
        for (int x = width; x < width + d; ++x) inner[x] = inner[reflectIndex(x, width)];
        int lo = 0, hi = width;
        if (trimColumns) {
            while (lo < width && inner[lo] == 0.0f) ++lo;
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

    const bool trimRows = d < height;
    std::vector<const float*> rowsOf(taps);
    for (int y = 0; y < height; ++y) {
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
        if (!trimRows) {
            lo = 0;
            hi = width;
        }
        float* dst = out + static_cast<size_t>(y) * outStride;
        std::fill(dst, dst + std::min(lo, width), 0.0f);
        std::fill(dst + std::max(lo, hi), dst + width, 0.0f);
        if (lo < hi) {
            for (int k = 0; k < taps; ++k) rowsOf[k] = ringRow(reflectIndex(y + k - d, height)) + lo;
            weightedSum(dst + lo, rowsOf.data(), weights.data(), broadcast.data(), taps, hi - lo);
        }
        rowDone(y);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Marching squares (iso-lines of a grid)

namespace {

// Links per case as (from edge, to edge); edges 0 top, 1 right, 2 bottom, 3 left; -1 ends a list.
// Entries 0 to 15 are the case numbers (the saddles 5 and 10 with their centre below 0.5); 16 and 17
// are cases 5 and 10 with their centre at 0.5 or more.
struct CaseLinks {
    std::array<int8_t, 4> links;  // from, to, from, to
};
constexpr std::array<CaseLinks, 18> kCases{{
    {{-1, -1, -1, -1}},  // 0
    {{3, 0, -1, -1}},    // 1
    {{0, 1, -1, -1}},    // 2
    {{3, 1, -1, -1}},    // 3
    {{1, 2, -1, -1}},    // 4
    {{3, 0, 1, 2}},      // 5, centre below 0.5
    {{0, 2, -1, -1}},    // 6
    {{3, 2, -1, -1}},    // 7
    {{2, 3, -1, -1}},    // 8
    {{2, 0, -1, -1}},    // 9
    {{0, 1, 2, 3}},      // 10, centre below 0.5
    {{2, 1, -1, -1}},    // 11
    {{1, 3, -1, -1}},    // 12
    {{1, 0, -1, -1}},    // 13
    {{0, 3, -1, -1}},    // 14
    {{-1, -1, -1, -1}},  // 15
    {{1, 0, 3, 2}},      // 5, centre 0.5 or more
    {{0, 3, 2, 1}},      // 10, centre 0.5 or more
}};

// The link table of every cell is kept as one resolved case byte per cell instead of a successor table
// of 2 × C × R slots: a slot's successor is looked up in the (at most two) cells that own its edge, the
// later cell in visiting order taking precedence as it would when overwriting a table entry.
class IsoLineGrid {
public:
    IsoLineGrid(const float* grid, int32_t columns, int32_t rows)
        : grid_(grid), C_(columns), R_(rows), verticalBase_(columns * rows),
          cases_(static_cast<size_t>(columns - 1) * (rows - 1)),
          linked_((static_cast<size_t>(2) * columns * rows + 63) / 64, 0), above_(columns), below_(columns) {}

    // Classifies cell row i (grid rows i and i + 1 must be final). Rows go in order 0 … rows − 2, so a
    // producer of the grid can classify each row while it is still in the cache.
    void classifyRow(int32_t i);

    // The closed chains; call after every cell row has been classified.
    std::vector<SmoothFitTracer::Contour> contours() const { return walkChains(); }

private:
    float value(int32_t i, int32_t j) const { return grid_[static_cast<size_t>(i) * C_ + j]; }
    uint8_t cellCase(int32_t i, int32_t j) const { return cases_[static_cast<size_t>(i) * (C_ - 1) + j]; }

    // Slot of edge e (0 top, 1 right, 2 bottom, 3 left) of cell (i, j).
    int32_t edgeSlot(int32_t i, int32_t j, int e) const {
        switch (e) {
            case 0: return i * C_ + j;
            case 1: return verticalBase_ + i * C_ + (j + 1);
            case 2: return (i + 1) * C_ + j;
            default: return verticalBase_ + i * C_ + j;
        }
    }

    // flags[j] = 1 where row[j] >= 0.5, else 0, for j < n.
    static void insideFlags(const float* row, int32_t n, uint8_t* flags) {
        using Int4 = int32_t __attribute__((vector_size(16)));
        using Byte4 = uint8_t __attribute__((vector_size(4)));
        const Float4 half = {0.5f, 0.5f, 0.5f, 0.5f};
        int32_t j = 0;
        for (; j + 4 <= n; j += 4) {
            Float4 v;
            std::memcpy(&v, row + j, sizeof v);
            const Int4 inside = (v >= half) & 1;
            const Byte4 bytes = __builtin_convertvector(inside, Byte4);
            std::memcpy(flags + j, &bytes, sizeof bytes);
        }
        for (; j < n; ++j) flags[j] = row[j] >= 0.5f;
    }

    static void setBit(std::vector<uint64_t>& bits, size_t i) { bits[i >> 6] |= uint64_t{1} << (i & 63); }
    static bool hasBit(const std::vector<uint64_t>& bits, size_t i) { return (bits[i >> 6] >> (i & 63)) & 1; }

    // The slot that cell (i, j) links edge e to, or −1.
    int32_t linkFrom(int32_t i, int32_t j, int e) const {
        const CaseLinks& links = kCases[cellCase(i, j)];
        for (int k = 0; k < 4 && links.links[k] >= 0; k += 2) {
            if (links.links[k] == e) return edgeSlot(i, j, links.links[k + 1]);
        }
        return -1;
    }

    int32_t successor(int32_t slot) const {
        if (!hasBit(linked_, static_cast<size_t>(slot))) return -1;
        if (slot < verticalBase_) {
            // Horizontal edge of node (i, j): bottom edge of cell (i − 1, j), then top edge of cell (i, j).
            const int32_t i = slot / C_, j = slot % C_;
            int32_t next = -1;
            if (i + 1 < R_ && j + 1 < C_) next = linkFrom(i, j, 0);
            if (next < 0 && i >= 1 && j + 1 < C_) next = linkFrom(i - 1, j, 2);
            return next;
        }
        // Vertical edge of node (i, j): right edge of cell (i, j − 1), then left edge of cell (i, j).
        const int32_t v = slot - verticalBase_;
        const int32_t i = v / C_, j = v % C_;
        int32_t next = -1;
        if (i + 1 < R_ && j + 1 < C_) next = linkFrom(i, j, 3);
        if (next < 0 && i + 1 < R_ && j >= 1) next = linkFrom(i, j - 1, 1);
        return next;
    }

    Point crossing(int32_t slot) const {
        if (slot < verticalBase_) {
            const int32_t i = slot / C_, j = slot % C_;
            const double a = value(i, j), b = value(i, j + 1);
            return {j + (0.5 - a) / (b - a), static_cast<double>(i)};
        }
        const int32_t v = slot - verticalBase_;
        const int32_t i = v / C_, j = v % C_;
        const double a = value(i, j), b = value(i + 1, j);
        return {static_cast<double>(j), i + (0.5 - a) / (b - a)};
    }

    // Chains start at linked, unvisited slots in ascending slot order and follow the links until a slot
    // without successor or an already visited one; only chains that return to their start are kept.
    std::vector<SmoothFitTracer::Contour> walkChains() const {
        std::vector<SmoothFitTracer::Contour> contours;
        std::vector<uint64_t> visited(linked_.size(), 0);
        for (size_t w = 0; w < linked_.size(); ++w) {
            uint64_t pending = linked_[w];
            while (pending != 0) {
                const int bit = __builtin_ctzll(pending);
                pending &= pending - 1;
                const int32_t start = static_cast<int32_t>(w * 64 + bit);
                if (hasBit(visited, static_cast<size_t>(start))) continue;
                SmoothFitTracer::Contour chain;
                chain.reserve(64);
                bool closed = false;
                int32_t slot = start;
                while (true) {
                    setBit(visited, static_cast<size_t>(slot));
                    chain.push_back(crossing(slot));
                    const int32_t next = successor(slot);
                    if (next < 0) break;
                    if (hasBit(visited, static_cast<size_t>(next))) {
                        closed = next == start;
                        break;
                    }
                    slot = next;
                }
                if (closed && chain.size() > 2) contours.push_back(std::move(chain));
            }
        }
        return contours;
    }

    const float* grid_;
    const int32_t C_, R_, verticalBase_;
    std::vector<uint8_t> cases_;
    std::vector<uint64_t> linked_;
    std::vector<uint8_t> above_, below_;  // inside flags of the two grid rows of the current cell row
};

// Case numbers of one cell row, saddles resolved by their single-precision centre; every link's source
// slot is marked in `linked_`.
void IsoLineGrid::classifyRow(int32_t i) {
    if (i == 0) insideFlags(grid_, C_, above_.data());
    insideFlags(grid_ + static_cast<size_t>(i + 1) * C_, C_, below_.data());
    const uint8_t* above = above_.data();
    const uint8_t* below = below_.data();
    uint8_t* code = cases_.data() + static_cast<size_t>(i) * (C_ - 1);
    // Eight cells at a time: the flags are 0 or 1 per byte, so shifted words never carry between bytes.
    // Runs of empty (0) and full (15) cells are skipped a word at a time.
    auto linkCell = [&](int32_t j) {
        int c = code[j];
        if (c == 0 || c == 15) return;
        if (c == 5 || c == 10) {
            const float centre = (value(i, j) + value(i, j + 1) + value(i + 1, j + 1) + value(i + 1, j)) / 4.0f;
            if (centre >= 0.5f) c = c == 5 ? 16 : 17;
            code[j] = static_cast<uint8_t>(c);
        }
        const CaseLinks& links = kCases[c];
        for (int k = 0; k < 4 && links.links[k] >= 0; k += 2) {
            setBit(linked_, static_cast<size_t>(edgeSlot(i, j, links.links[k])));
        }
    };
    int32_t j = 0;
    for (; j + 9 <= C_; j += 8) {
        uint64_t a0, a1, b0, b1;
        std::memcpy(&a0, above + j, 8);
        std::memcpy(&a1, above + j + 1, 8);
        std::memcpy(&b0, below + j, 8);
        std::memcpy(&b1, below + j + 1, 8);
        const uint64_t eight = a0 | (a1 << 1) | (b1 << 2) | (b0 << 3);
        std::memcpy(code + j, &eight, 8);
        if (eight == 0 || eight == 0x0F0F0F0F0F0F0F0FULL) continue;
        for (int32_t q = j; q < j + 8; ++q) linkCell(q);
    }
    for (; j + 1 < C_; ++j) {
        code[j] = static_cast<uint8_t>(above[j] | (above[j + 1] << 1) | (below[j + 1] << 2) | (below[j] << 3));
        linkCell(j);
    }
    std::swap(above_, below_);
}

std::vector<SmoothFitTracer::Contour> isoLines(const float* grid, int32_t columns, int32_t rows) {
    IsoLineGrid lines(grid, columns, rows);
    for (int32_t i = 0; i + 1 < rows; ++i) lines.classifyRow(i);
    return lines.contours();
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

    // Blur straight into the padded grid (zero border of one pixel), reading the field row by row from
    // the refined field or, without one, from the mask (1.0 set, 0.0 clear).
    const int C = width + 2, R = height + 2;
    auto padded = std::make_unique_for_overwrite<float[]>(static_cast<size_t>(C) * R);
    std::fill_n(padded.get(), C, 0.0f);
    std::fill_n(padded.get() + static_cast<size_t>(R - 1) * C, C, 0.0f);
    for (int r = 1; r < R - 1; ++r) {
        padded[static_cast<size_t>(r) * C] = 0.0f;
        padded[static_cast<size_t>(r) * C + C - 1] = 0.0f;
    }
    float* interior = padded.get() + C + 1;
    // Cell row y of the padded grid needs grid rows y and y + 1, so it is classified as soon as the blur
    // has written image row y (grid row y + 1); the last cell row uses the zero bottom border.
    IsoLineGrid lines(padded.get(), C, R);
    auto classify = [&lines](int y) { lines.classifyRow(y); };
    if (refined) {
        const float* f = refined->data();
        gaussianBlur(
            width, height, sigma, interior, static_cast<size_t>(C),
            [&](int y, float* dst) { std::copy_n(f + static_cast<size_t>(y) * width, width, dst); }, classify);
    } else {
        const uint8_t* m = mask.data();
        gaussianBlur(
            width, height, sigma, interior, static_cast<size_t>(C),
            [&](int y, float* dst) { maskRowToField(m + static_cast<size_t>(y) * width, width, dst); },
            classify);
    }
    lines.classifyRow(R - 2);

    for (Contour& contour : lines.contours()) {
        // One pixel back for the padding, half a pixel forward to the pixel centres.
        for (Point& p : contour) p = {p.x - 0.5, p.y - 0.5};
        if (contour.size() < 6) continue;

        Contour thin;
        thin.reserve(contour.size());
        thin.push_back(contour.front());
        for (size_t i = 1; i < contour.size(); ++i) {
            if (distance(contour[i], thin.back()) >= 0.5) thin.push_back(contour[i]);
        }
        if (thin.size() < 6) continue;

        double shoelace = 0;
        for (size_t i = 0; i < thin.size(); ++i) {
            const Point& a = thin[i];
            const Point& b = thin[(i + 1) % thin.size()];
            shoelace += a.x * b.y - b.x * a.y;
        }
        if (std::fabs(shoelace) / 2 < minArea) continue;

        const Contour smooth = smoothPolyline(thin, 8);
        const std::vector<CubicSegment> segments = fitClosedContour(smooth, tolerance, 55, window);
        if (segments.empty()) continue;

        PathBuilder builder;
        builder.moveTo(segments.front().p0);
        for (const CubicSegment& seg : segments) builder.curveTo(seg.c1, seg.c2, seg.p3);
        builder.closeSubpath();
        result.push_back(builder.build());
    }
    return result;
}

// ---------------------------------------------------------------------------------------------------------
// Gaussian blur

std::vector<float> SmoothFitTracer::smoothField(const std::vector<float>& field, int width, int height,
                                                double sigma) {
    if (!sizeMatches(field.size(), width, height) || !(sigma > 0) || !std::isfinite(sigma)) return field;
    std::vector<float> out(field.size(), 0.0f);
    const float* f = field.data();
    gaussianBlur(
        width, height, sigma, out.data(), static_cast<size_t>(width),
        [&](int y, float* dst) { std::copy_n(f + static_cast<size_t>(y) * width, width, dst); }, [](int) {});
    return out;
}

// ---------------------------------------------------------------------------------------------------------
// Marching squares


std::vector<Contour> SmoothFitTracer::marchingSquares(const std::vector<float>& grid, int columns, int rows) {
    if (columns < 2 || rows < 2 || !sizeMatches(grid.size(), columns, rows)) return {};
    if (2 * static_cast<long long>(columns) * rows > std::numeric_limits<int32_t>::max()) return {};
    return isoLines(grid.data(), columns, rows);
}

// ---------------------------------------------------------------------------------------------------------
// Polyline smoothing

Contour SmoothFitTracer::smoothPolyline(const Contour& points, int rounds) {
    Contour current = points;
    const size_t n = current.size();
    if (n < 3) return current;
    Contour next(n);
    auto pass = [&](double factor) {
        auto step = [factor](const Point& prev, const Point& p, const Point& succ) -> Point {
            return {p.x + factor * ((prev.x + succ.x) / 2 - p.x), p.y + factor * ((prev.y + succ.y) / 2 - p.y)};
        };
        next[0] = step(current[n - 1], current[0], current[1]);
        for (size_t i = 1; i + 1 < n; ++i) next[i] = step(current[i - 1], current[i], current[i + 1]);
        next[n - 1] = step(current[n - 2], current[n - 1], current[0]);
        std::swap(current, next);
    };
    for (int r = 0; r < rounds; ++r) {
        pass(0.5);
        pass(-0.53);
    }
    return current;
}

// ---------------------------------------------------------------------------------------------------------
// Corners

std::vector<int> SmoothFitTracer::findCorners(const Contour& p, double window, double thresholdDegrees) {
    std::vector<int> corners;
    const size_t n = p.size();
    if (n < 2) return corners;
    std::vector<double> len(n), cum(n + 1, 0.0);
    for (size_t j = 0; j < n; ++j) {
        len[j] = distance(p[(j + 1) % n], p[j]);
        cum[j + 1] = cum[j] + len[j];
    }
    const double total = cum[n];
    if (!(total > 0)) return corners;

    // Point at arc length a. The index is the first k with cum(k) >= a, less one; a cursor makes the
    // search cheap for rising arguments and falls back to binary search when the argument drops.
    struct Cursor {
        double a = std::numeric_limits<double>::infinity();
        size_t index = 0;  // first index with cum >= a
    };
    auto pointAt = [&](double a, Cursor& cursor) -> Point {
        size_t idx;
        if (a >= cursor.a) {
            idx = cursor.index;
            while (idx <= n && cum[idx] < a) ++idx;
        } else {
            idx = static_cast<size_t>(std::lower_bound(cum.begin(), cum.end(), a) - cum.begin());
        }
        cursor = {a, idx};
        long k = static_cast<long>(idx) - 1;
        k = std::clamp(k, 0L, static_cast<long>(n) - 1);
        const Point& from = p[static_cast<size_t>(k)];
        const Point& to = p[(static_cast<size_t>(k) + 1) % n];
        const double t = (a - cum[static_cast<size_t>(k)]) / (len[static_cast<size_t>(k)] + kTiny);
        return from + (to - from) * t;
    };
    auto wrap = [&](double a) {
        double r = std::fmod(a, total);
        if (r < 0) r += total;
        return r;
    };

    // A turn only matters when it exceeds the threshold: for a cosine clearly below the threshold's
    // (turn certainly smaller), the threshold itself stands in for the exact angle, which orders the
    // same against any point that does exceed it.
    const bool canSkip = thresholdDegrees >= 0 && thresholdDegrees <= 180;
    const double cosLimit = canSkip ? std::cos((180 - thresholdDegrees) * M_PI / 180) - 1e-9 : -2.0;
    std::vector<double> turn(n);
    Cursor backCursor, aheadCursor;
    for (size_t j = 0; j < n; ++j) {
        const Point back = pointAt(wrap(cum[j] - window), backCursor);
        const Point ahead = pointAt(wrap(cum[j] + window), aheadCursor);
        const Point dBack = back - p[j], dAhead = ahead - p[j];
        double c = dot(dBack, dAhead) / (length(dBack) * length(dAhead) + kTiny);
        c = std::clamp(c, -1.0, 1.0);
        turn[j] = c < cosLimit ? thresholdDegrees : 180 - std::acos(c) * 180 / M_PI;
    }

    double lastKept = 0;
    for (size_t j = 0; j < n; ++j) {
        if (!(turn[j] > thresholdDegrees)) continue;
        const size_t lo = j >= 3 ? j - 3 : 0, hi = std::min(j + 3, n - 1);
        bool isMax = true;
        for (size_t i = lo; i <= hi && isMax; ++i) isMax = turn[j] >= turn[i];
        if (!isMax) continue;
        if (corners.empty() || cum[j] - lastKept > window) {
            corners.push_back(static_cast<int>(j));
            lastKept = cum[j];
        }
    }
    return corners;
}

// ---------------------------------------------------------------------------------------------------------
// Fitting

std::vector<CubicSegment> SmoothFitTracer::fitClosedContour(const Contour& points, double tolerance,
                                                            double cornerAngleDegrees, double window) {
    std::vector<CubicSegment> segments;
    const size_t n = points.size();
    if (n < 2) return segments;
    const double errSq = tolerance * tolerance;
    const std::vector<int> corners = n < 9 ? std::vector<int>{} : findCorners(points, window, cornerAngleDegrees);

    if (corners.empty()) {
        const Point t = unitVector(points[2 % n] - points[(n - 2) % n]);
        Contour run = points;
        run.push_back(points.front());
        return fitCubic(run, t, negated(t), errSq);
    }

    const size_t m = corners.size();
    Contour run;
    for (size_t k = 0; k < m; ++k) {
        const size_t from = static_cast<size_t>(corners[k]);
        const size_t to = k + 1 < m ? static_cast<size_t>(corners[k + 1]) : static_cast<size_t>(corners[0]) + n;
        run.clear();
        for (size_t i = from; i <= to; ++i) run.push_back(points[i % n]);
        if (run.size() < 2) continue;
        const size_t q = run.size() - 1;
        const Point t1 = unitVector(run[std::min<size_t>(q, 2)] - run[0]);
        const Point t2 = q == 1 ? unitVector(run[0] - run[q]) : unitVector(run[q - 2] - run[q]);
        const std::vector<CubicSegment> part = fitCubic(run, t1, t2, errSq);
        segments.insert(segments.end(), part.begin(), part.end());
    }
    return segments;
}

std::vector<double> SmoothFitTracer::chordLengthParameters(std::span<const Point> p) {
    std::vector<double> u(p.size(), 0.0);
    for (size_t i = 1; i < p.size(); ++i) u[i] = u[i - 1] + distance(p[i], p[i - 1]);
    if (!p.empty() && u.back() > 0) {
        const double last = u.back();
        for (double& v : u) v /= last;
    }
    return u;
}

namespace {

// generateBezier with the polyline length of the points already known.
CubicSegment generateBezierWithLength(std::span<const Point> p, const double* u, Point t1, Point t2,
                                      double polyline) {
    const size_t k = p.size();
    const Point first = p[0], last = p[k - 1];
    double c11 = 0, c12 = 0, c22 = 0, x1 = 0, x2 = 0;
    for (size_t i = 0; i < k; ++i) {
        const double t = u[i], v = 1 - t;
        const double b0 = v * v * v, b1 = 3 * t * v * v, b2 = 3 * t * t * v, b3 = t * t * t;
        const Point a1 = t1 * b1, a2 = t2 * b2;
        const Point d = p[i] - (first * (b0 + b1) + last * (b2 + b3));
        c11 += dot(a1, a1);
        c12 += dot(a1, a2);
        c22 += dot(a2, a2);
        x1 += dot(a1, d);
        x2 += dot(a2, d);
    }
    const double det = c11 * c22 - c12 * c12;
    double alpha1 = 0, alpha2 = 0;
    if (std::fabs(det) > kTiny) {
        alpha1 = (c22 * x1 - c12 * x2) / det;
        alpha2 = (c11 * x2 - c12 * x1) / det;
    }
    const double chord = distance(last, first);
    if (alpha1 < 1e-6 * chord || alpha2 < 1e-6 * chord || alpha1 > polyline || alpha2 > polyline) {
        alpha1 = alpha2 = chord / 3;
    }
    return {first, first + t1 * alpha1, last + t2 * alpha2, last};
}

}  // namespace

CubicSegment SmoothFitTracer::generateBezier(std::span<const Point> p, std::span<const double> u, Point t1,
                                             Point t2) {
    const size_t k = std::min(p.size(), u.size());
    if (k == 0) return {};
    double polyline = 0;
    for (size_t i = 1; i < k; ++i) polyline += distance(p[i], p[i - 1]);
    return generateBezierWithLength(p.first(k), u.data(), t1, t2, polyline);
}

std::vector<CubicSegment> SmoothFitTracer::fitCubic(std::span<const Point> points, Point t1, Point t2,
                                                    double errSq) {
    std::vector<CubicSegment> out;
    if (points.size() < 2) return out;

    // |p(i) − p(i − 1)| once for the whole run; every piece sums its share in the same order.
    std::vector<double> step(points.size(), 0.0);
    for (size_t i = 1; i < points.size(); ++i) step[i] = distance(points[i], points[i - 1]);

    // A pending piece: points [lo, hi] with its tangents. Splits push the right piece first so the left
    // one is finished first and the segments come out in order (no recursion on long runs).
    struct Piece {
        size_t lo, hi;
        Point t1, t2;
    };
    std::vector<Piece> stack{{0, points.size() - 1, t1, t2}};
    std::vector<double> u, next;
    while (!stack.empty()) {
        const Piece piece = stack.back();
        stack.pop_back();
        const std::span<const Point> p = points.subspan(piece.lo, piece.hi - piece.lo + 1);
        const size_t k = p.size();
        if (k == 2) {
            const double dist = step[piece.lo + 1] / 3;
            out.push_back({p[0], p[0] + piece.t1 * dist, p[1] + piece.t2 * dist, p[1]});
            continue;
        }
        // Chord-length parameters; their unnormalised total is the polyline length.
        u.assign(k, 0.0);
        for (size_t i = 1; i < k; ++i) u[i] = u[i - 1] + step[piece.lo + i];
        const double polyline = u[k - 1];
        if (polyline > 0) {
            for (double& v : u) v /= polyline;
        }
        CubicSegment seg = generateBezierWithLength(p, u.data(), piece.t1, piece.t2, polyline);
        double maxErr = 0;
        size_t split = 0;
        maxError(p, u.data(), seg, maxErr, split);
        if (maxErr < errSq) {
            out.push_back(seg);
            continue;
        }
        bool done = false;
        if (maxErr < 16 * errSq) {
            // Up to six rounds of one Newton step per parameter, a new segment and its error. The error
            // pass of a round also takes the next round's Newton step, which needs the same segment
            // values at the same parameters.
            next.resize(k);
            newtonStep(p, u.data(), seg, u.data());
            for (int round = 1; round <= 6 && !done; ++round) {
                seg = generateBezierWithLength(p, u.data(), piece.t1, piece.t2, polyline);
                if (round < 6) {
                    maxErrorAndNewtonStep(p, u.data(), seg, maxErr, split, next.data());
                } else {
                    maxError(p, u.data(), seg, maxErr, split);
                }
                if (maxErr < errSq) {
                    out.push_back(seg);
                    done = true;
                }
                std::swap(u, next);
            }
        }
        if (done) continue;
        const size_t ks = std::min(std::max<size_t>(split, 1), k - 2);
        const Point tc = unitVector(p[ks - 1] - p[ks + 1]);
        stack.push_back({piece.lo + ks, piece.hi, negated(tc), piece.t2});
        stack.push_back({piece.lo, piece.lo + ks, piece.t1, tc});
    }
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
