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
    const size_t n = W * H;
    std::vector<uint8_t> visited(n, 0);
    std::vector<size_t> stack;
    std::vector<size_t> region;
    for (size_t start = 0; start < n; ++start) {
        if (visited[start] || mask[start] != target) continue;
        region.clear();
        bool touchesBorder = false;
        visited[start] = 1;
        stack.push_back(start);
        while (!stack.empty()) {
            const size_t i = stack.back();
            stack.pop_back();
            region.push_back(i);
            const size_t x = i % W;
            const size_t y = i / W;
            if (x == 0 || y == 0 || x == W - 1 || y == H - 1) touchesBorder = true;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    if (!eightConnected && dx != 0 && dy != 0) continue;
                    if ((dx < 0 && x == 0) || (dx > 0 && x == W - 1) || (dy < 0 && y == 0) || (dy > 0 && y == H - 1)) {
                        continue;
                    }
                    const size_t j = (y + static_cast<size_t>(static_cast<std::ptrdiff_t>(dy))) * W + x +
                                     static_cast<size_t>(static_cast<std::ptrdiff_t>(dx));
                    if (visited[j] || mask[j] != target) continue;
                    visited[j] = 1;
                    stack.push_back(j);
                }
            }
        }
        if (minArea > 0 && region.size() < static_cast<size_t>(minArea)) {
            // Film that reaches the border is not a pinhole; it stays.
            if (target == 0 && touchesBorder) continue;
            for (size_t i : region) mask[i] = replacement;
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
