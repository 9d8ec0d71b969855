#include "StencilCore/geometry/SmoothFitTracer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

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
// row y (width floats) and returns a column range [lo, hi) outside which it wrote only zeros; output row
// y goes to out + y × outStride. The output rows are made in bands on the worker pool: a band starting at
// row y0 gets `auto done = makeRowDone(y0)` and calls `done(y)` after each of its rows, in order. Each band
// makes the horizontal rows it reads itself (neighbouring bands make a few of them twice, identically),
// so the output does not depend on the banding. `loadRow` and `makeRowDone` run concurrently.
// sigma must be positive and finite.
template <typename LoadRow, typename MakeRowDone>
void gaussianBlur(int width, int height, double sigma, float* out, size_t outStride, LoadRow loadRow,
                  MakeRowDone makeRowDone) {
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
        auto rowDone = makeRowDone(y0);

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
        int done = std::max(y0 - d, 0);  // next horizontal row to make (rows below y0 − d are not read)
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
        for (int y = y0; y < y1; ++y) {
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
            float* dst = out + static_cast<size_t>(y) * outStride;
            std::fill(dst, dst + std::min(lo, width), 0.0f);
            std::fill(dst + std::max(lo, hi), dst + width, 0.0f);
            if (lo < hi) {
                for (int k = 0; k < taps; ++k) rowsOf[k] = ringRow(reflectIndex(y + k - d, height)) + lo;
                weightedSum(dst + lo, rowsOf.data(), weights.data(), broadcast.data(), taps, hi - lo);
            }
            rowDone(y);
        }
    });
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

// All kept chains end to end in one buffer; chain c is points [ends[c − 1], ends[c]) (ends[−1] = 0).
struct FlatContours {
    std::vector<Point> points;
    std::vector<size_t> ends;
    size_t size() const { return ends.size(); }
    std::span<const Point> operator[](size_t c) const {
        const size_t from = c == 0 ? 0 : ends[c - 1];
        return std::span<const Point>(points).subspan(from, ends[c] - from);
    }
};

// The link table of every cell is kept as one resolved case byte per cell instead of a successor table
// of 2 × C × R slots: a slot's successor is looked up in the (at most two) cells that own its edge, the
// later cell in visiting order taking precedence as it would when overwriting a table entry.
class IsoLineGrid {
public:
    IsoLineGrid(const float* grid, int32_t columns, int32_t rows)
        : grid_(grid), C_(columns), R_(rows), verticalBase_(columns * rows),
          cases_(std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(columns - 1) * (rows - 1))),
          linked_((static_cast<size_t>(2) * columns * rows + 63) / 64, 0) {}

    // Inside flags of the two grid rows of a cell row, carried from one cell row to the next.
    struct RowFlags {
        std::vector<uint8_t> above, below;
        explicit RowFlags(int32_t columns) : above(columns), below(columns) {}
    };

    // Sets `flags.above` from grid row i, for classifying cell row i next.
    void startAt(int32_t i, RowFlags& flags) const {
        insideFlags(grid_ + static_cast<size_t>(i) * C_, C_, flags.above.data());
    }

    // Classifies cell row i (grid rows i and i + 1 must be final; `flags.above` must hold grid row i's
    // flags, and afterwards holds row i + 1's). A producer of the grid can classify each row while it is
    // still in the cache. Distinct cell rows may be classified concurrently, in any order.
    void classifyRow(int32_t i, RowFlags& flags);

    // Classifies cell row i on its own.
    void classifyRow(int32_t i) {
        RowFlags flags(C_);
        startAt(i, flags);
        classifyRow(i, flags);
    }

    // The closed chains in slot order of their starts, end to end; call after every cell row has been
    // classified. Chains start at linked, unvisited slots in ascending slot order and follow the links
    // until a slot without successor or an already visited one; only chains that return to their start
    // (with more than 2 points) are kept.
    FlatContours walkChains() const {
        FlatContours flat;
        std::vector<uint64_t> visited(linked_.size(), 0);
        for (size_t w = 0; w < linked_.size(); ++w) {
            uint64_t pending = linked_[w];
            while (pending != 0) {
                const int bit = __builtin_ctzll(pending);
                pending &= pending - 1;
                const int32_t start = static_cast<int32_t>(w * 64 + bit);
                if (hasBit(visited, static_cast<size_t>(start))) continue;
                const size_t from = flat.points.size();
                bool closed = false;
                SlotRef slot = refOf(start);
                SlotRef next;
                while (true) {
                    setBit(visited, static_cast<size_t>(slot.slot));
                    flat.points.push_back(crossing(slot));
                    if (!successor(slot, next)) break;
                    if (hasBit(visited, static_cast<size_t>(next.slot))) {
                        closed = next.slot == start;
                        break;
                    }
                    slot = next;
                }
                if (closed && flat.points.size() - from > 2) {
                    flat.ends.push_back(flat.points.size());
                } else {
                    flat.points.resize(from);  // not kept
                }
            }
        }
        return flat;
    }

    // The closed chains as separate contours.
    std::vector<SmoothFitTracer::Contour> contours() const {
        const FlatContours flat = walkChains();
        std::vector<SmoothFitTracer::Contour> out;
        out.reserve(flat.size());
        for (size_t c = 0; c < flat.size(); ++c) out.emplace_back(flat[c].begin(), flat[c].end());
        return out;
    }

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
    // Neighbouring cell rows share words of `linked_`, so rows classified side by side set bits atomically.
    static void setBitShared(std::vector<uint64_t>& bits, size_t i) {
        std::atomic_ref<uint64_t>(bits[i >> 6]).fetch_or(uint64_t{1} << (i & 63), std::memory_order_relaxed);
    }
    static bool hasBit(const std::vector<uint64_t>& bits, size_t i) { return (bits[i >> 6] >> (i & 63)) & 1; }

    // A slot with its node: the horizontal edge (i, j)–(i, j + 1) or the vertical edge (i, j)–(i + 1, j).
    struct SlotRef {
        int32_t slot = -1;
        int32_t i = 0, j = 0;
        bool vertical = false;
    };

    SlotRef refOf(int32_t slot) const {
        const bool vertical = slot >= verticalBase_;
        const int32_t n = vertical ? slot - verticalBase_ : slot;
        return {slot, n / C_, n % C_, vertical};
    }

    // Edge e (0 top, 1 right, 2 bottom, 3 left) of cell (i, j).
    SlotRef edgeRef(int32_t i, int32_t j, int e) const {
        switch (e) {
            case 0: return {i * C_ + j, i, j, false};
            case 1: return {verticalBase_ + i * C_ + (j + 1), i, j + 1, true};
            case 2: return {(i + 1) * C_ + j, i + 1, j, false};
            default: return {verticalBase_ + i * C_ + j, i, j, true};
        }
    }

    // The slot that cell (i, j) links edge e to, if it has such a link.
    bool linkFrom(int32_t i, int32_t j, int e, SlotRef& next) const {
        const CaseLinks& links = kCases[cellCase(i, j)];
        for (int k = 0; k < 4 && links.links[k] >= 0; k += 2) {
            if (links.links[k] == e) {
                next = edgeRef(i, j, links.links[k + 1]);
                return true;
            }
        }
        return false;
    }

    // The successor of a slot, false for none (−1). Of the two cells that share the edge, the one visited
    // later when the links were made is asked first, as its link would have overwritten the other's.
    bool successor(const SlotRef& s, SlotRef& next) const {
        if (!hasBit(linked_, static_cast<size_t>(s.slot))) return false;
        const int32_t i = s.i, j = s.j;
        if (!s.vertical) {  // top edge of cell (i, j), then bottom edge of cell (i − 1, j)
            if (i + 1 < R_ && j + 1 < C_ && linkFrom(i, j, 0, next)) return true;
            return i >= 1 && j + 1 < C_ && linkFrom(i - 1, j, 2, next);
        }
        // left edge of cell (i, j), then right edge of cell (i, j − 1)
        if (i + 1 < R_ && j + 1 < C_ && linkFrom(i, j, 3, next)) return true;
        return i + 1 < R_ && j >= 1 && linkFrom(i, j - 1, 1, next);
    }

    Point crossing(const SlotRef& s) const {
        if (!s.vertical) {
            const double a = value(s.i, s.j), b = value(s.i, s.j + 1);
            return {s.j + (0.5 - a) / (b - a), static_cast<double>(s.i)};
        }
        const double a = value(s.i, s.j), b = value(s.i + 1, s.j);
        return {static_cast<double>(s.j), s.i + (0.5 - a) / (b - a)};
    }

    const float* grid_;
    const int32_t C_, R_, verticalBase_;
    std::unique_ptr<uint8_t[]> cases_;  // every entry is written by classifyRow before it is read
    std::vector<uint64_t> linked_;
};

// Case numbers of one cell row, saddles resolved by their single-precision centre; every link's source
// slot is marked in `linked_`.
void IsoLineGrid::classifyRow(int32_t i, RowFlags& flags) {
    insideFlags(grid_ + static_cast<size_t>(i + 1) * C_, C_, flags.below.data());
    const uint8_t* above = flags.above.data();
    const uint8_t* below = flags.below.data();
    uint8_t* code = cases_.get() + static_cast<size_t>(i) * (C_ - 1);
    // Eight cells at a time: the flags are 0 or 1 per byte, so shifted words never carry between bytes.
    // Only cells that are neither empty (0) nor full (15) are visited.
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
            setBitShared(linked_, static_cast<size_t>(edgeSlot(i, j, links.links[k])));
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
        // Bit 0 of each byte: some corner inside, all four corners inside; mixed cells have links.
        constexpr uint64_t kLowBits = 0x0101010101010101ULL;
        const uint64_t any = (eight | (eight >> 1) | (eight >> 2) | (eight >> 3)) & kLowBits;
        const uint64_t all = eight & (eight >> 1) & (eight >> 2) & (eight >> 3) & kLowBits;
        for (uint64_t mixed = any & ~all; mixed != 0; mixed &= mixed - 1) {
            linkCell(j + (__builtin_ctzll(mixed) >> 3));
        }
    }
    for (; j + 1 < C_; ++j) {
        code[j] = static_cast<uint8_t>(above[j] | (above[j + 1] << 1) | (below[j + 1] << 2) | (below[j] << 3));
        linkCell(j);
    }
    std::swap(flags.above, flags.below);
}

std::vector<SmoothFitTracer::Contour> isoLines(const float* grid, int32_t columns, int32_t rows) {
    IsoLineGrid lines(grid, columns, rows);
    IsoLineGrid::RowFlags flags(columns);
    lines.startAt(0, flags);
    for (int32_t i = 0; i + 1 < rows; ++i) lines.classifyRow(i, flags);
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
    float* interior = padded.get() + C + 1;
    // Cell row y of the padded grid needs grid rows y and y + 1, so it is classified as soon as the blur
    // has written image row y (grid row y + 1). A blur band starting at image row y0 > 0 cannot classify
    // cell row y0 (grid row y0 belongs to the band before); those rows, and the last cell row (on the zero
    // bottom border), are classified once the blur is done.
    IsoLineGrid lines(padded.get(), C, R);
    std::vector<uint8_t> bandStarts(static_cast<size_t>(height), 0);
    // The side borders of a grid row are zeroed by the band that blurs it, so that the grid's pages are
    // first touched side by side rather than all by this thread.
    float* grid = padded.get();
    auto classify = [&lines, &bandStarts, C, grid](int y0) {
        bandStarts[static_cast<size_t>(y0)] = 1;
        return [&lines, flags = std::make_shared<IsoLineGrid::RowFlags>(C), y0, C, grid](int y) {
            float* gridRow = grid + static_cast<size_t>(y + 1) * C;
            gridRow[0] = 0.0f;
            gridRow[C - 1] = 0.0f;
            if (y == y0 && y0 > 0) {
                lines.startAt(y + 1, *flags);
                return;
            }
            if (y == 0) lines.startAt(0, *flags);
            lines.classifyRow(y, *flags);
        };
    };
    if (refined) {
        const float* f = refined->data();
        gaussianBlur(
            width, height, sigma, interior, static_cast<size_t>(C),
            [&](int y, float* dst) {
                std::copy_n(f + static_cast<size_t>(y) * width, width, dst);
                return std::pair<int, int>(0, width);
            },
            classify);
    } else {
        const uint8_t* m = mask.data();
        gaussianBlur(
            width, height, sigma, interior, static_cast<size_t>(C),
            [&](int y, float* dst) { return maskRowToField(m + static_cast<size_t>(y) * width, width, dst); },
            classify);
    }
    for (int y = 1; y < height; ++y)
        if (bandStarts[static_cast<size_t>(y)]) lines.classifyRow(y);
    lines.classifyRow(R - 2);

    const FlatContours contours = lines.walkChains();
    // Every contour is thinned, smoothed and fitted on its own: ranges of contours run side by side and
    // their paths are collected in contour order.
    std::vector<std::optional<Path>> fitted(contours.size());
    ParallelWork::forEachRange(contours.size(), 4, [&](size_t first, size_t end) {
        Contour thin;
        for (size_t c = first; c < end; ++c) {
            const std::span<const Point> contour = contours[c];
            if (contour.size() < 6) continue;
            // One pixel back for the padding, half a pixel forward to the pixel centres; then thin.
            auto shifted = [&contour](size_t i) { return Point{contour[i].x - 0.5, contour[i].y - 0.5}; };
            thin.clear();
            thin.push_back(shifted(0));
            for (size_t i = 1; i < contour.size(); ++i) {
                const Point q = shifted(i);
                if (distance(q, thin.back()) >= 0.5) thin.push_back(q);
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
            fitted[c] = builder.build();
        }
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
    gaussianBlur(
        width, height, sigma, out.data(), static_cast<size_t>(width),
        [&](int y, float* dst) {
            std::copy_n(f + static_cast<size_t>(y) * width, width, dst);
            return std::pair<int, int>(0, width);
        },
        [](int) { return [](int) {}; });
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
