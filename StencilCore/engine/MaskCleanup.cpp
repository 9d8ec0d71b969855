#include "StencilCore/engine/MaskCleanup.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "StencilCore/graphics/MaxMinFilter.h"

namespace stencil::MaskCleanup {

namespace {

bool geometryMatches(const MaskBytes& mask, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    return mask.size() == static_cast<size_t>(width) * static_cast<size_t>(height);
}

}  // namespace

void fillSmallRegions(uint8_t target, uint8_t replacement, bool eightConnected, int width, int height,
                      MaskBytes& mask, int minArea) {
    if (!geometryMatches(mask, width, height)) return;
    const size_t W = static_cast<size_t>(width);
    const size_t H = static_cast<size_t>(height);
    // Scanline fill over runs of target pixels, regions found in the row order of a scan of the mask. A
    // region is rewritten only as a whole once it is known to be small, so the runs of a region are kept
    // only while it is smaller than minArea. `open` marks target pixels not yet visited (1), so runs and
    // the next seed are found with byte searches.
    const size_t keep = minArea > 0 ? static_cast<size_t>(minArea) : 0;
    const size_t n = W * H;
    uint8_t* m = mask.data();
    std::vector<uint8_t> openBytes(n);
    uint8_t* open = openBytes.data();
    for (size_t i = 0; i < n; ++i) open[i] = m[i] == target ? 1 : 0;
    struct Seed {
        size_t x, y;
    };
    struct Run {
        size_t row, left, right;  // row offset and inclusive columns
    };
    std::vector<Seed> stack;
    std::vector<Run> runs;
    // First position in [from, to) holding `value`, or `to`.
    auto find = [](const uint8_t* row, size_t from, size_t to, uint8_t value) {
        if (from >= to) return to;
        const void* hit = std::memchr(row + from, value, to - from);
        return hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - row) : to;
    };
    size_t start = 0;
    while ((start = find(open, start, n, 1)) < n) {
        size_t count = 0;
        bool touchesBorder = false;
        runs.clear();
        stack.push_back({start % W, start / W});
        while (!stack.empty()) {
            const Seed s = stack.back();
            stack.pop_back();
            const uint8_t* row = open + s.y * W;
            if (!row[s.x]) continue;
            size_t left = s.x;
            while (left > 0 && row[left - 1]) --left;
            const size_t right = find(row, s.x, W, 0) - 1;
            std::memset(open + s.y * W + left, 0, right - left + 1);
            count += right - left + 1;
            if (count < keep) runs.push_back({s.y * W, left, right});
            if (s.y == 0 || s.y == H - 1 || left == 0 || right == W - 1) touchesBorder = true;
            // Neighbour rows: the same columns, one more on each side for diagonal steps.
            const size_t from = eightConnected && left > 0 ? left - 1 : left;
            const size_t to = (eightConnected && right + 1 < W ? right + 1 : right) + 1;
            for (const bool up : {false, true}) {
                if (up ? s.y == 0 : s.y + 1 >= H) continue;
                const size_t ny = up ? s.y - 1 : s.y + 1;
                const uint8_t* nrow = open + ny * W;
                size_t x = from;
                while ((x = find(nrow, x, to, 1)) < to) {
                    stack.push_back({x, ny});
                    x = find(nrow, x, to, 0);
                }
            }
        }
        if (count >= keep) continue;
        // Film that reaches the border is not a pinhole; it stays.
        if (target == 0 && touchesBorder) continue;
        for (const Run& r : runs) std::fill(m + r.row + r.left, m + r.row + r.right + 1, replacement);
    }
}

MaskBytes cleanMask(const MaskBytes& mask, int width, int height, int minArea) {
    if (minArea < 2 || !geometryMatches(mask, width, height)) return mask;
    MaskBytes m = mask;
    fillSmallRegions(255, 0, true, width, height, m, minArea);
    fillSmallRegions(0, 255, false, width, height, m, minArea);
    if (width < 3 || height < 3) return m;

    // 3 x 3 majority on the inner pixels, read from one mask and written to another: per row, the column
    // counts of set pixels (0 ... 3), then three neighbouring column counts summed (16 pixels a step).
    const size_t W = static_cast<size_t>(width);
    const size_t H = static_cast<size_t>(height);
    MaskBytes out = m;
    std::vector<uint8_t> column(W);
    for (size_t y = 1; y + 1 < H; ++y) {
        const uint8_t* up = m.data() + (y - 1) * W;
        const uint8_t* mid = up + W;
        const uint8_t* down = mid + W;
        uint8_t* dst = out.data() + y * W;
        uint8_t* col = column.data();
        size_t x = 0;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i one = _mm_set1_epi8(1);
        for (; x + 16 <= W; x += 16) {
            auto set = [&](const uint8_t* p) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + x));
                return _mm_andnot_si128(_mm_cmpeq_epi8(v, zero), one);
            };
            _mm_storeu_si128(reinterpret_cast<__m128i*>(col + x),
                             _mm_add_epi8(_mm_add_epi8(set(up), set(mid)), set(down)));
        }
#endif
        for (; x < W; ++x) col[x] = static_cast<uint8_t>((up[x] != 0) + (mid[x] != 0) + (down[x] != 0));
        x = 1;
#if defined(__SSE2__)
        const __m128i four = _mm_set1_epi8(4);
        for (; x + 17 <= W; x += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(col + x - 1));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(col + x));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(col + x + 1));
            // Sums are at most 9, so the signed comparison is safe; true lanes are 0xFF = 255.
            const __m128i sum = _mm_add_epi8(_mm_add_epi8(a, b), c);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), _mm_cmpgt_epi8(sum, four));
        }
#endif
        for (; x + 1 < W; ++x) dst[x] = col[x - 1] + col[x] + col[x + 1] >= 5 ? 255 : 0;
    }
    return out;
}

MaskBytes bleedMask(const MaskBytes& mask, int width, int height, int radius) {
    if (!geometryMatches(mask, width, height)) return mask;
    // Window side: 2 * radius + 1, no larger than the shorter side, and odd.
    const long long wanted = 2LL * std::clamp<long long>(radius, -1, 1LL << 30) + 1;
    long long side = std::min<long long>(std::min(width, height), wanted);
    if (side % 2 == 0) --side;
    if (side < 3) return mask;
    const int s = static_cast<int>(side);
    if (auto grown = MaxMinFilter::maxFilter(mask, width, height, s, s)) return std::move(*grown);
    // Fallback: a flat dilation with the full requested window (clipping makes the two agree).
    const int full = static_cast<int>(std::min<long long>(wanted, 2LL * std::max(width, height) + 1));
    if (auto grown = MaxMinFilter::dilateFlat(mask, width, height, full, full)) return std::move(*grown);
    return mask;
}

}  // namespace stencil::MaskCleanup
