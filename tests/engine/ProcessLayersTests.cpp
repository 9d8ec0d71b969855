#include <gtest/gtest.h>

#include <random>

#include "StencilCore/engine/ColorSeparation.h"

namespace stencil {
namespace {

using RGB = std::array<uint8_t, 3>;  // r, g, b
using BGR = std::array<uint8_t, 3>;  // b, g, r

// Builds a work image in the engine layout from a per-pixel colour function.
template <typename F>
ImageRef makePicture(int w, int h, F colourAt) {
    std::vector<uint8_t> bytes(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const RGB c = colourAt(x, y);
            uint8_t* p = bytes.data() + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = c[2];
            p[1] = c[1];
            p[2] = c[0];
            p[3] = 255;
        }
    }
    return Image::make(w, h, PixelLayout::BGRAPremultipliedFirst, std::move(bytes));
}

template <typename F>
MaskBytes maskWhere(int w, int h, F inside) {
    MaskBytes m(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) m[static_cast<size_t>(y) * w + x] = inside(x, y) ? 255 : 0;
    }
    return m;
}

const RGB kRed{200, 30, 30};     // luma 80.8
const RGB kGreen{30, 160, 60};   // luma 109.7
const RGB kBlue{40, 50, 200};    // luma 64.2

// Three vertical bands: red, green, blue.
ImageRef threeBands() {
    return makePicture(90, 60, [](int x, int) { return x < 30 ? kRed : (x < 60 ? kGreen : kBlue); });
}

TEST(ProcessLayersTest, ThreeFlatColoursGiveThreeExactMasksLightestFirst) {
    for (int clean : {0, 2}) {
        ProcessLayersOptions o;
        o.k = 3;
        o.cleanVal = clean;
        const auto res = ColorSeparation::processLayers(threeBands(), o);
        ASSERT_EQ(res.centers.size(), 3u) << clean;
        EXPECT_EQ(res.centers[0], (BGR{60, 160, 30}));
        EXPECT_EQ(res.centers[1], (BGR{30, 30, 200}));
        EXPECT_EQ(res.centers[2], (BGR{200, 50, 40}));
        ASSERT_EQ(res.masks.size(), 3u);
        EXPECT_EQ(res.masks[0], maskWhere(90, 60, [](int x, int) { return x >= 30 && x < 60; }));
        EXPECT_EQ(res.masks[1], maskWhere(90, 60, [](int x, int) { return x < 30; }));
        EXPECT_EQ(res.masks[2], maskWhere(90, 60, [](int x, int) { return x >= 60; }));
    }
}

TEST(ProcessLayersTest, BleedGrowsAllButTheLightestMask) {
    ProcessLayersOptions o;
    o.k = 3;
    o.bleedPx = 2;
    const auto res = ColorSeparation::processLayers(threeBands(), o);
    ASSERT_EQ(res.masks.size(), 3u);
    EXPECT_EQ(res.masks[0], maskWhere(90, 60, [](int x, int) { return x >= 30 && x < 60; }));
    EXPECT_EQ(res.masks[1], maskWhere(90, 60, [](int x, int) { return x < 32; }));
    EXPECT_EQ(res.masks[2], maskWhere(90, 60, [](int x, int) { return x >= 58; }));
}

TEST(ProcessLayersTest, BleedIsClampedToForty) {
    // A dark band 10 wide on white, 100 high: bleed 40 (side 81) grows it by 40 each way; unclamped 100
    // would give side 99 and cover everything.
    const auto img = makePicture(200, 100, [](int x, int) { return x >= 95 && x < 105 ? RGB{20, 20, 20} : RGB{255, 255, 255}; });
    ProcessLayersOptions o;
    o.k = 2;
    o.bleedPx = 100;
    const auto res = ColorSeparation::processLayers(img, o);
    ASSERT_EQ(res.masks.size(), 2u);
    EXPECT_EQ(res.centers[1], (BGR{20, 20, 20}));
    EXPECT_EQ(res.masks[1], maskWhere(200, 100, [](int x, int) { return x >= 55 && x < 145; }));
}

TEST(ProcessLayersTest, UnreadArgumentsDoNotChangeTheResult) {
    ProcessLayersOptions a;
    a.k = 3;
    a.bleedPx = 1;
    ProcessLayersOptions b = a;
    b.bridgeWidth = 7;
    b.splitMode = true;
    b.minIslandArea = 500;
    const auto ra = ColorSeparation::processLayers(threeBands(), a);
    const auto rb = ColorSeparation::processLayers(threeBands(), b);
    EXPECT_EQ(ra.centers, rb.centers);
    EXPECT_EQ(ra.masks, rb.masks);
}

TEST(ProcessLayersTest, TwoFlatColoursWithFiveSought) {
    // Straight edges only: the mode filter rounds inner corners of areas.
    const auto img = makePicture(40, 40, [](int x, int) { return x < 15 ? kRed : kGreen; });
    ProcessLayersOptions o;
    o.k = 5;
    const auto res = ColorSeparation::processLayers(img, o);
    ASSERT_EQ(res.centers.size(), 2u);
    EXPECT_EQ(res.centers[0], (BGR{60, 160, 30}));
    EXPECT_EQ(res.masks[1], maskWhere(40, 40, [](int x, int) { return x < 15; }));
}

TEST(ProcessLayersTest, GroundColourIsKeptInTheResult) {
    // White ground with a red and a blue area; with the ground's reference the white stays a layer (the
    // run drops it later) and the areas are exact.
    const auto img = makePicture(80, 40, [](int x, int) { return x < 20 ? kRed : (x >= 60 ? kBlue : RGB{255, 255, 255}); });
    ProcessLayersOptions o;
    o.k = 3;
    o.substrateRef = std::array<int, 3>{255, 255, 255};
    const auto res = ColorSeparation::processLayers(img, o);
    ASSERT_EQ(res.centers.size(), 3u);
    EXPECT_EQ(res.centers[0], (BGR{255, 255, 255}));
    EXPECT_EQ(res.masks[0], maskWhere(80, 40, [](int x, int) { return x >= 20 && x < 60; }));
    EXPECT_EQ(res.masks[1], maskWhere(80, 40, [](int x, int) { return x < 20; }));
    EXPECT_EQ(res.masks[2], maskWhere(80, 40, [](int x, int) { return x >= 60; }));
}

TEST(ProcessLayersTest, DetailFoundInTheGroundColourGetsItsOwnMask) {
    // k = 2 finds white and black; the pink band falls on the white ground colour, lies more than 60
    // from the ground's reference and far from black, so it becomes a colour of its own.
    const RGB pink{255, 150, 150};
    const auto img = makePicture(100, 100, [&](int x, int) {
        if (x < 25) return RGB{0, 0, 0};
        if (x >= 60 && x < 63) return pink;
        return RGB{255, 255, 255};
    });
    ProcessLayersOptions o;
    o.k = 2;
    o.substrateRef = std::array<int, 3>{255, 255, 255};
    const auto res = ColorSeparation::processLayers(img, o);
    ASSERT_EQ(res.centers.size(), 3u);
    EXPECT_EQ(res.centers[1], (BGR{150, 150, 255}));
    EXPECT_EQ(res.masks[0], maskWhere(100, 100, [](int x, int) { return x >= 25 && (x < 60 || x >= 63); }));
    EXPECT_EQ(res.masks[1], maskWhere(100, 100, [](int x, int) { return x >= 60 && x < 63; }));
    EXPECT_EQ(res.masks[2], maskWhere(100, 100, [](int x, int) { return x < 25; }));

    // Without the ground reference the pink stays with the white.
    o.substrateRef.reset();
    EXPECT_EQ(ColorSeparation::processLayers(img, o).centers.size(), 2u);
}

TEST(ProcessLayersTest, MasksPartitionANoisyPicture) {
    // Without clean-up and bleed every pixel lies in exactly one mask, for any colour count.
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> noise(-25, 25);
    const auto img = makePicture(64, 48, [&](int x, int y) {
        auto ch = [&](int base) { return static_cast<uint8_t>(std::clamp(base + noise(rng), 0, 255)); };
        return RGB{ch(x * 4), ch(y * 5), ch(255 - x * 2)};
    });
    for (int k : {1, 4, 12, 300}) {
        ProcessLayersOptions o;
        o.k = k;
        o.accentColors = 6;
        o.substrateRef = std::array<int, 3>{255, 255, 255};
        const auto res = ColorSeparation::processLayers(img, o);
        ASSERT_FALSE(res.masks.empty()) << k;
        ASSERT_EQ(res.masks.size(), res.centers.size());
        std::vector<int> cover(64 * 48, 0);
        for (const auto& m : res.masks) {
            ASSERT_EQ(m.size(), cover.size());
            for (size_t i = 0; i < m.size(); ++i) cover[i] += m[i] == 255 ? 1 : (m[i] == 0 ? 0 : 100);
        }
        EXPECT_EQ(cover, std::vector<int>(cover.size(), 1)) << k;
    }
}

TEST(ProcessLayersTest, BadPicturesGiveEmptyLists) {
    const auto res = ColorSeparation::processLayers(nullptr, ProcessLayersOptions{});
    EXPECT_TRUE(res.centers.empty());
    EXPECT_TRUE(res.masks.empty());
}

TEST(ProcessLayersTest, OtherLayoutsAreSeparatedAfterNormalisation) {
    // The same bands as RGBA: same result as the engine layout.
    std::vector<uint8_t> rgba(90 * 60 * 4);
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 90; ++x) {
            const RGB c = x < 30 ? kRed : (x < 60 ? kGreen : kBlue);
            uint8_t* p = rgba.data() + (y * 90 + x) * 4;
            p[0] = c[0];
            p[1] = c[1];
            p[2] = c[2];
            p[3] = 255;
        }
    }
    ProcessLayersOptions o;
    o.k = 3;
    const auto res = ColorSeparation::processLayers(Image::make(90, 60, PixelLayout::RGBAPremultipliedLast, rgba), o);
    const auto ref = ColorSeparation::processLayers(threeBands(), o);
    EXPECT_EQ(res.centers, ref.centers);
    EXPECT_EQ(res.masks, ref.masks);
}

}  // namespace
}  // namespace stencil
