/*
 * Holds the maximum and minimum filter to a plain window scan over random pictures. A seeded
 * generator fills a packed picture, the filter and bruteForce() both run on it, and the results
 * must agree byte for byte. Further tests cover kernel sides in place of radii, arguments that
 * must be refused, and padded rows filtered in place.
 */
#include "StencilCore/graphics/MaxMinFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace stencil {
namespace {

// Straightforward window scan, the definition the filter must meet.
std::vector<uint8_t> bruteForce(const std::vector<uint8_t>& src, int w, int h, int rx, int ry, bool isMax) {
    std::vector<uint8_t> out(src.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The neutral start of each operation: no sample is below 0 or above 255, so the first
            // one in the window takes over.
            int v = isMax ? 0 : 255;
            // The window is cut at the picture's edges, not padded. With w = 5 and rx = 40 each
            // row is scanned over columns 0 to 4.
            for (int yy = std::max(0, y - ry); yy <= std::min(h - 1, y + ry); ++yy) {
                for (int xx = std::max(0, x - rx); xx <= std::min(w - 1, x + rx); ++xx) {
                    const int s = src[static_cast<size_t>(yy) * w + xx];
                    v = isMax ? std::max(v, s) : std::min(v, s);
                }
            }
            out[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(v);
        }
    }
    return out;
}

std::vector<uint8_t> randomBytes(int w, int h, std::mt19937& rng, bool binary) {
    std::vector<uint8_t> v(static_cast<size_t>(w) * h);
    std::uniform_int_distribution<int> d(0, 255);
    for (auto& b : v) {
        const int x = d(rng);
        // 40 of the 256 equally likely values give 255, so about one byte in six is set.
        b = binary ? (x < 40 ? 255 : 0) : static_cast<uint8_t>(x);
    }
    return v;
}

TEST(MaxMinFilterTest, MatchesWindowScanForManyShapesAndRadii) {
    // One generator runs through all cases, so adding or moving a case changes the pictures of
    // those after it.
    std::mt19937 rng(1234);
    struct Case {
        int w, h, rx, ry;
    };
    // Includes single rows and columns, and radii beyond the picture, such as rx = 40 on a width
    // of 5.
    const Case cases[] = {{1, 1, 0, 0},  {1, 1, 3, 3},   {7, 1, 2, 0},  {1, 9, 0, 4},   {13, 11, 1, 1},
                          {13, 11, 2, 5}, {20, 17, 6, 6}, {16, 16, 7, 3}, {5, 23, 40, 2}, {31, 12, 12, 20}};
    for (const Case& c : cases) {
        for (bool binary : {true, false}) {
            const auto src = randomBytes(c.w, c.h, rng, binary);
            const auto mx = MaxMinFilter::maxOverRadius(src, c.w, c.h, c.rx, c.ry);
            const auto mn = MaxMinFilter::minOverRadius(src, c.w, c.h, c.rx, c.ry);
            ASSERT_TRUE(mx && mn);
            EXPECT_EQ(*mx, bruteForce(src, c.w, c.h, c.rx, c.ry, true)) << c.w << "x" << c.h << " r" << c.rx << "," << c.ry;
            EXPECT_EQ(*mn, bruteForce(src, c.w, c.h, c.rx, c.ry, false)) << c.w << "x" << c.h << " r" << c.rx << "," << c.ry;
        }
    }
}

TEST(MaxMinFilterTest, KernelFormUsesOddSidesCentred) {
    std::mt19937 rng(99);
    const auto src = randomBytes(19, 14, rng, true);
    // A side is 2 * radius + 1: 7 by 3 means radii 3 and 1.
    const auto mx = MaxMinFilter::maxFilter(src, 19, 14, 7, 3);
    ASSERT_TRUE(mx);
    EXPECT_EQ(*mx, bruteForce(src, 19, 14, 3, 1, true));
    const auto er = MaxMinFilter::erodeFlat(src, 19, 14, 5, 5);
    ASSERT_TRUE(er);
    EXPECT_EQ(*er, bruteForce(src, 19, 14, 2, 2, false));
}

TEST(MaxMinFilterTest, RejectsBadInput) {
    // Exactly 4 x 3 bytes, so the calls with those sides cannot fail for a short buffer, while 4 x
    // 4 would need 16.
    const std::vector<uint8_t> src(12, 0);
    EXPECT_FALSE(MaxMinFilter::maxFilter(src, 4, 3, 2, 3));   // even side
    EXPECT_FALSE(MaxMinFilter::maxFilter(src, 4, 3, 3, 0));   // zero side
    EXPECT_FALSE(MaxMinFilter::minFilter(src, 4, 4, 3, 3));   // buffer too short
    EXPECT_FALSE(MaxMinFilter::maxOverRadius(src, 0, 3, 1, 1));
    EXPECT_FALSE(MaxMinFilter::maxOverRadius(src, 4, 3, -1, 1));
    EXPECT_FALSE(MaxMinFilter::filter(MaxMinFilter::Operation::Max, src.data(), 3, nullptr, 4, 4, 3, 1, 1));
    EXPECT_FALSE(MaxMinFilter::filter(MaxMinFilter::Operation::Max, src.data(), 3, std::vector<uint8_t>(12).data(), 4,
                                      4, 3, 1, 1));  // source stride shorter than a row
}

TEST(MaxMinFilterTest, StridedAndInPlace) {
    std::mt19937 rng(7);
    const int w = 9, h = 6;
    const auto packed = randomBytes(w, h, rng, false);
    // Rows 12 bytes apart in the source, filtered in place.
    std::vector<uint8_t> strided(12 * h, 77);
    // Columns 9 to 11 of each row keep 77, which would show up in the minimum if the filter read
    // past the width.
    for (int y = 0; y < h; ++y) std::copy_n(packed.begin() + y * w, w, strided.begin() + y * 12);
    // Source and destination are the same memory, so a sample must not be overwritten while a
    // later window still needs its old value. The expected result comes from the separate packed
    // copy.
    ASSERT_TRUE(MaxMinFilter::filter(MaxMinFilter::Operation::Min, strided.data(), 12, strided.data(), 12, w, h, 2, 1));
    const auto expected = bruteForce(packed, w, h, 2, 1, false);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) EXPECT_EQ(strided[y * 12 + x], expected[y * w + x]);
        for (int x = w; x < 12; ++x) EXPECT_EQ(strided[y * 12 + x], 77);  // padding untouched
    }
}

}  // namespace
}  // namespace stencil
