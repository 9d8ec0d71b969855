// Clean-up and bleed of whole masks against plain implementations: regions by breadth-first search
// with bounds checks, the majority by counting each 3 x 3 window, the bleed by scanning each clipped
// square window.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "StencilCore/engine/MaskCleanup.h"

namespace stencil {
namespace {

void plainFill(uint8_t target, uint8_t replacement, bool eight, int w, int h, MaskBytes& m, int minArea) {
    std::vector<char> seen(m.size(), 0);
    for (int s = 0; s < w * h; ++s) {
        if (seen[s] || m[s] != target) continue;
        std::vector<int> members{s};
        seen[s] = 1;
        bool border = false;
        for (size_t k = 0; k < members.size(); ++k) {
            const int x = members[k] % w, y = members[k] / w;
            border = border || x == 0 || y == 0 || x == w - 1 || y == h - 1;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx == 0 && dy == 0) || (!eight && dx != 0 && dy != 0)) continue;
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    const int j = ny * w + nx;
                    if (seen[j] || m[j] != target) continue;
                    seen[j] = 1;
                    members.push_back(j);
                }
            }
        }
        if (static_cast<int>(members.size()) >= minArea || (target == 0 && border)) continue;
        for (int i : members) m[i] = replacement;
    }
}

MaskBytes plainClean(MaskBytes m, int w, int h, int minArea) {
    if (minArea < 2) return m;
    plainFill(255, 0, true, w, h, m, minArea);
    plainFill(0, 255, false, w, h, m, minArea);
    if (w < 3 || h < 3) return m;
    MaskBytes out = m;
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            int count = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) count += m[(y + dy) * w + x + dx] != 0;
            }
            out[y * w + x] = count >= 5 ? 255 : 0;
        }
    }
    return out;
}

MaskBytes plainBleed(const MaskBytes& m, int w, int h, int radius) {
    int s = std::min(std::min(w, h), 2 * radius + 1);
    if (s % 2 == 0) --s;
    if (s < 3) return m;
    const int r = s / 2;
    MaskBytes out(m.size(), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t v = 0;
            for (int yy = std::max(0, y - r); yy <= std::min(h - 1, y + r); ++yy) {
                for (int xx = std::max(0, x - r); xx <= std::min(w - 1, x + r); ++xx) v = std::max(v, m[yy * w + xx]);
            }
            out[y * w + x] = v;
        }
    }
    return out;
}

TEST(MaskCleanupReferenceTest, CleanAndBleedAgreeWithPlainImplementations) {
    std::mt19937 rng(31337);
    std::uniform_int_distribution<int> side(1, 70), clean(0, 4), radius(-1, 12), percent(0, 99);
    for (int round = 0; round < 300; ++round) {
        const int w = side(rng), h = side(rng);
        const int density = percent(rng);
        MaskBytes m(static_cast<size_t>(w) * h);
        // Blobs: random pixels, then a few filled rectangles, so regions of many sizes occur.
        for (auto& v : m) v = percent(rng) < density / 3 ? 255 : 0;
        std::uniform_int_distribution<int> px(0, w - 1), py(0, h - 1);
        for (int k = 0; k < 6; ++k) {
            const int x0 = px(rng), y0 = py(rng), x1 = px(rng), y1 = py(rng);
            const uint8_t v = percent(rng) < 50 ? 255 : 0;
            for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y) {
                for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) m[y * w + x] = v;
            }
        }
        const int c = clean(rng);
        const int minArea = (2 * c + 1) * (2 * c + 1);
        const MaskBytes cleaned = MaskCleanup::cleanMask(m, w, h, minArea);
        ASSERT_EQ(cleaned, plainClean(m, w, h, minArea)) << w << "x" << h << " minArea " << minArea;
        const int r = radius(rng);
        ASSERT_EQ(MaskCleanup::bleedMask(cleaned, w, h, r), plainBleed(cleaned, w, h, r))
            << w << "x" << h << " radius " << r;
    }
}

}  // namespace
}  // namespace stencil
