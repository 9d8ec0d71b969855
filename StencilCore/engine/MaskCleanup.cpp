#include "StencilCore/engine/MaskCleanup.h"

#include <algorithm>
#include <cstddef>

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
    // Work on a grid with a one-pixel frame of blocked cells, so neighbours need no bounds checks. Each
    // cell holds "unvisited target pixel" and "on the picture's border" flags. Regions are found in the
    // same row order as a scan of the mask; pixels that a replacement changes were already visited.
    constexpr uint8_t kOpen = 1;
    constexpr uint8_t kBorder = 2;
    const size_t PW = W + 2;
    std::vector<uint8_t> cell(PW * (H + 2), 0);
    for (size_t y = 0; y < H; ++y) {
        const uint8_t* row = mask.data() + y * W;
        uint8_t* out = cell.data() + (y + 1) * PW + 1;
        const bool edgeRow = y == 0 || y == H - 1;
        for (size_t x = 0; x < W; ++x) {
            if (row[x] != target) continue;
            out[x] = static_cast<uint8_t>(kOpen | ((edgeRow || x == 0 || x == W - 1) ? kBorder : 0));
        }
    }
    const std::ptrdiff_t pw = static_cast<std::ptrdiff_t>(PW);
    const std::ptrdiff_t offsets[8] = {-1, 1, -pw, pw, -pw - 1, -pw + 1, pw - 1, pw + 1};
    const int neighbourCount = eightConnected ? 8 : 4;
    // Only regions smaller than minArea are ever rewritten, so no more pixels than that are kept.
    const size_t keep = minArea > 0 ? static_cast<size_t>(minArea) : 0;

    std::vector<size_t> stack;
    std::vector<size_t> region;
    for (size_t y = 1; y <= H; ++y) {
        for (size_t start = y * PW + 1; start <= y * PW + W; ++start) {
            if (!(cell[start] & kOpen)) continue;
            cell[start] &= static_cast<uint8_t>(~kOpen);
            stack.push_back(start);
            region.clear();
            size_t count = 0;
            bool touchesBorder = false;
            while (!stack.empty()) {
                const size_t q = stack.back();
                stack.pop_back();
                ++count;
                if (cell[q] & kBorder) touchesBorder = true;
                if (region.size() < keep) region.push_back(q);
                for (int k = 0; k < neighbourCount; ++k) {
                    const size_t r = static_cast<size_t>(static_cast<std::ptrdiff_t>(q) + offsets[k]);
                    if (cell[r] & kOpen) {
                        cell[r] &= static_cast<uint8_t>(~kOpen);
                        stack.push_back(r);
                    }
                }
            }
            if (count >= keep) continue;
            // Film that reaches the border is not a pinhole; it stays.
            if (target == 0 && touchesBorder) continue;
            for (size_t q : region) mask[(q / PW - 1) * W + (q % PW - 1)] = replacement;
        }
    }
}

MaskBytes cleanMask(const MaskBytes& mask, int width, int height, int minArea) {
    if (minArea < 2 || !geometryMatches(mask, width, height)) return mask;
    MaskBytes m = mask;
    fillSmallRegions(255, 0, true, width, height, m, minArea);
    fillSmallRegions(0, 255, false, width, height, m, minArea);
    if (width < 3 || height < 3) return m;

    // 3 x 3 majority on the inner pixels, read from one mask and written to another.
    const size_t W = static_cast<size_t>(width);
    const size_t H = static_cast<size_t>(height);
    MaskBytes out = m;
    for (size_t y = 1; y + 1 < H; ++y) {
        const uint8_t* up = m.data() + (y - 1) * W;
        const uint8_t* mid = up + W;
        const uint8_t* down = mid + W;
        uint8_t* dst = out.data() + y * W;
        for (size_t x = 1; x + 1 < W; ++x) {
            int count = 0;
            for (size_t dx = x - 1; dx <= x + 1; ++dx) {
                count += (up[dx] != 0) + (mid[dx] != 0) + (down[dx] != 0);
            }
            dst[x] = count >= 5 ? 255 : 0;
        }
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
