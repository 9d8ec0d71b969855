// Clean-up and bleed of whole masks against their plain definitions, on random blobs of many sizes.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "MaskCleanupReference.h"
#include "StencilCore/engine/MaskCleanup.h"

namespace stencil {
namespace {

namespace ref = cleanupreference;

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
        ASSERT_EQ(cleaned, ref::cleanMask(m, w, h, minArea)) << w << "x" << h << " minArea " << minArea;
        const int r = radius(rng);
        ASSERT_EQ(MaskCleanup::bleedMask(cleaned, w, h, r), ref::bleedMask(cleaned, w, h, r))
            << w << "x" << h << " radius " << r;
    }
}

}  // namespace
}  // namespace stencil
