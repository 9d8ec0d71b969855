#include "StencilCore/engine/PixelClassifier.h"

#include <gtest/gtest.h>

#include <random>

namespace stencil {
namespace {

using PixelClassifier::PixelRGB;
using RGB = std::array<uint8_t, 3>;  // r, g, b

// A picture in the engine layout (bytes b, g, r, a), filled with one colour; rectangles painted on it.
struct Picture {
    int w, h;
    std::vector<uint8_t> bytes;
    Picture(int width, int height, RGB fill) : w(width), h(height), bytes(static_cast<size_t>(width) * height * 4) {
        paint(0, 0, width, height, fill);
    }
    Picture& paint(int x0, int y0, int rw, int rh, RGB c) {
        for (int y = y0; y < y0 + rh; ++y) {
            for (int x = x0; x < x0 + rw; ++x) {
                uint8_t* p = bytes.data() + (static_cast<size_t>(y) * w + x) * 4;
                p[0] = c[2];
                p[1] = c[1];
                p[2] = c[0];
                p[3] = 255;
            }
        }
        return *this;
    }
    uint8_t labelAt(const PixelClassifier::PixelClassification& cls, int x, int y) const {
        return cls.labels[static_cast<size_t>(y) * w + x];
    }
};

std::vector<ColorSeparation::RGBCenter> centersOf(std::initializer_list<RGB> colours) {
    std::vector<ColorSeparation::RGBCenter> out;
    for (const RGB& c : colours) out.push_back({float(c[0]), float(c[1]), float(c[2])});
    return out;
}

PixelClassifier::PixelClassification classify(const Picture& p, const std::vector<ColorSeparation::RGBCenter>& centers,
                                              std::optional<std::array<int, 3>> ref, int scale = 0) {
    return PixelClassifier::classifyPixels(p.bytes.data(), p.bytes.size(), p.w, p.h, p.w * 4, 4, centers, 10.0, ref,
                                           scale);
}

const RGB kWhite{255, 255, 255};
const RGB kBlack{0, 0, 0};

// ---- helpers ----

TEST(PixelClassifierTest, ModeFilterScaleGrowsWithThePicture) {
    struct Case {
        int w, h, expected;
    };
    const Case cases[] = {{10, 10, 2}, {2000, 799, 2}, {1000, 1000, 3}, {1200, 1000, 3}, {1600, 1800, 4}, {1199, 4000, 3}};
    for (const Case& c : cases) EXPECT_EQ(PixelClassifier::modeFilterScale(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(PixelClassifierTest, ModeFilterTakesTheMostFrequentLabelTiesToTheSmaller) {
    // A lone pixel inside a 5 x 5 block becomes the block's label.
    std::vector<uint8_t> block(25, 4);
    block[12] = 9;
    EXPECT_EQ(PixelClassifier::modeFilter(block, 5, 5, 2), std::vector<uint8_t>(25, 4));

    // Equal counts of 1 and 3 in a window: 1 wins.
    const std::vector<uint8_t> strip{3, 3, 1, 1};
    EXPECT_EQ(PixelClassifier::modeFilter(strip, 4, 1, 2), (std::vector<uint8_t>{3, 1, 1, 1}));

    // The window is clipped: a corner pixel sees only the 3 x 3 inside the picture.
    std::vector<uint8_t> corner(36, 0);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) corner[y * 6 + x] = (x + y > 0) ? 7 : 0;
    }
    corner[0] = 2;
    EXPECT_EQ(PixelClassifier::modeFilter(corner, 6, 6, 2)[0], 7);  // 8 sevens against a one and zeros

    EXPECT_EQ(PixelClassifier::modeFilter(block, 5, 5, 0), block);   // no filter below 1
    EXPECT_EQ(PixelClassifier::modeFilter(block, 4, 5, 2), block);   // wrong length
}

TEST(PixelClassifierTest, ModeFilterMatchesAWindowCount) {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> side(1, 50), radius(1, 5), label(0, 3);
    for (int round = 0; round < 200; ++round) {
        const int w = side(rng), h = side(rng), r = radius(rng);
        std::vector<uint8_t> labels(static_cast<size_t>(w) * h);
        for (auto& l : labels) l = static_cast<uint8_t>(label(rng) * 60);  // labels 0, 60, 120, 180
        std::vector<uint8_t> want(labels.size());
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int count[256] = {};
                for (int yy = std::max(0, y - r); yy <= std::min(h - 1, y + r); ++yy) {
                    for (int xx = std::max(0, x - r); xx <= std::min(w - 1, x + r); ++xx) ++count[labels[yy * w + xx]];
                }
                int best = 0;
                for (int l = 1; l < 256; ++l) {
                    if (count[l] > count[best]) best = l;
                }
                want[y * w + x] = static_cast<uint8_t>(best);
            }
        }
        ASSERT_EQ(PixelClassifier::modeFilter(labels, w, h, r), want) << w << "x" << h << " r" << r;
    }
}

TEST(PixelClassifierTest, MediansAndShares) {
    const std::vector<uint8_t> labels{0, 0, 0, 0, 2, 2, 2};
    const std::vector<PixelRGB> rgb{{4, 0, 9}, {1, 0, 9}, {3, 0, 8}, {2, 0, 9}, {5, 5, 5}, {7, 6, 5}, {6, 7, 5}};
    const auto med = PixelClassifier::medianColors(4, labels, rgb);
    ASSERT_EQ(med.size(), 4u);
    ASSERT_TRUE(med[0] && med[2]);
    EXPECT_EQ(*med[0], (PixelRGB{2, 0, 9}));  // 4 values: m = 2, the lower middle
    EXPECT_EQ(*med[2], (PixelRGB{6, 6, 5}));
    EXPECT_FALSE(med[1]);
    EXPECT_FALSE(med[3]);

    const auto shares = PixelClassifier::labelShares(3, labels);
    EXPECT_EQ(shares, (std::vector<double>{4.0 / 7, 0.0, 3.0 / 7}));
    EXPECT_EQ(PixelClassifier::labelShares(2, {}), (std::vector<double>{0.0, 0.0}));
}

TEST(PixelClassifierTest, NearestColourFirstOfEqualDistancesWins) {
    const std::vector<LabF> colours{{50, 0, 0}, {40, 0, 0}, {60, 0, 0}, {40, 0, 0}};
    EXPECT_EQ(PixelClassifier::nearestColor({50, 0, 0}, colours, {1, 2, 0}), 0);
    EXPECT_EQ(PixelClassifier::nearestColor({50, 0, 0}, colours, {3, 1, 2}), 3);   // 40 and 60 tie: first listed
    EXPECT_EQ(PixelClassifier::nearestColor({50, 0, 0}, colours, {}), 0);
}

// ---- classification ----

TEST(PixelClassifierTest, RejectsBadInput) {
    const Picture p(4, 4, kWhite);
    const auto centers = centersOf({kWhite});
    // The last pixel's alpha byte is never read; one byte less than that is too short.
    EXPECT_FALSE(PixelClassifier::classifyPixels(p.bytes.data(), p.bytes.size() - 1, 4, 4, 16, 4, centers, 10, {}, 2)
                     .labels.empty());
    EXPECT_TRUE(PixelClassifier::classifyPixels(p.bytes.data(), p.bytes.size() - 2, 4, 4, 16, 4, centers, 10, {}, 2)
                    .labels.empty());
    EXPECT_TRUE(PixelClassifier::classifyPixels(p.bytes.data(), p.bytes.size(), 4, 4, 16, 4, {}, 10, {}, 2).labels.empty());
    EXPECT_TRUE(PixelClassifier::classifyPixels(nullptr, 0, 4, 4, 16, 4, centers, 10, {}, 2).labels.empty());
    EXPECT_TRUE(PixelClassifier::classifyPixels(p.bytes.data(), p.bytes.size(), 0, 4, 16, 4, centers, 10, {}, 2)
                    .labels.empty());
}

TEST(PixelClassifierTest, FlatColoursWithAndWithoutGround) {
    Picture p(20, 10, kWhite);
    p.paint(10, 0, 10, 10, kBlack);
    for (const auto& ref : {std::optional<std::array<int, 3>>{}, std::optional<std::array<int, 3>>{{255, 255, 255}}}) {
        const auto cls = classify(p, centersOf({kWhite, kBlack}), ref, 2);
        EXPECT_EQ(cls.indices, (std::vector<int>{0, 1}));  // ground colours stay in the result
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 20; ++x) ASSERT_EQ(p.labelAt(cls, x, y), x < 10 ? 0 : 1);
        }
    }
}

TEST(PixelClassifierTest, GroundPixelsSixtyFromTheReferenceStayAtSixtyOneTheyMove) {
    const RGB grey{100, 100, 100};
    Picture p(20, 20, grey);
    p.paint(0, 0, 5, 5, kBlack);
    p.paint(10, 10, 1, 1, RGB{160, 100, 100});  // squared distance 3600
    p.paint(12, 10, 1, 1, RGB{161, 100, 100});  // 3721
    p.paint(14, 10, 1, 1, RGB{100, 100, 40});   // 3600
    p.paint(16, 10, 1, 1, RGB{100, 100, 161});  // 3721
    const auto cls = classify(p, centersOf({grey, kBlack}), std::array<int, 3>{100, 100, 100});
    EXPECT_EQ(p.labelAt(cls, 10, 10), 0);
    EXPECT_EQ(p.labelAt(cls, 12, 10), 1);
    EXPECT_EQ(p.labelAt(cls, 14, 10), 0);
    EXPECT_EQ(p.labelAt(cls, 16, 10), 1);
    EXPECT_EQ(cls.indices, (std::vector<int>{0, 1}));

    // Bleach mode: no ground protection, the pixels stay on the nearer grey.
    const auto bleach = classify(p, centersOf({grey, kBlack}), std::nullopt);
    EXPECT_EQ(p.labelAt(bleach, 12, 10), 0);
    EXPECT_EQ(p.labelAt(bleach, 16, 10), 0);
}

TEST(PixelClassifierTest, DetailColourNeedsThresholdOfFarPixels) {
    // Red details on a white ground first go to black (the only usable colour); when enough of them stay
    // far from it, their median becomes a colour of its own. Threshold: 16 below 16,000 / 3 pixels,
    // else 0.3 % of the pixels.
    struct Case {
        int w, h, reds;
        bool newColour;
    };
    const Case cases[] = {{100, 50, 15, false}, {100, 50, 16, true}, {120, 50, 17, false}, {120, 50, 18, true}};
    const RGB red{255, 0, 0};
    for (const Case& c : cases) {
        Picture p(c.w, c.h, kWhite);
        p.paint(0, 0, 20, 20, kBlack);
        p.paint(40, 30, c.reds, 1, red);
        const auto cls = classify(p, centersOf({kWhite, kBlack}), std::array<int, 3>{255, 255, 255});
        const uint8_t redLabel = p.labelAt(cls, 40, 30);
        if (c.newColour) {
            EXPECT_EQ(cls.indices, (std::vector<int>{0, 1, 2})) << c.w << " " << c.reds;
            EXPECT_EQ(redLabel, 2);
            ASSERT_EQ(cls.centers.size(), 3u);
            EXPECT_EQ(cls.centers[2], (ColorSeparation::RGBCenter{255, 0, 0}));
        } else {
            EXPECT_EQ(cls.indices, (std::vector<int>{0, 1})) << c.w << " " << c.reds;
            EXPECT_EQ(redLabel, 1);
        }
        EXPECT_EQ(p.labelAt(cls, 5, 5), 1);
        EXPECT_EQ(p.labelAt(cls, 90, 5), 0);
    }
}

TEST(PixelClassifierTest, SinglePaletteColourMatchingTheGroundStaysUsable) {
    // The only colour matches the ground; it is then not a ground colour, so nothing moves off it.
    Picture p(10, 10, kWhite);
    p.paint(2, 2, 3, 3, kBlack);
    const auto cls = classify(p, centersOf({kWhite}), std::array<int, 3>{255, 255, 255});
    EXPECT_EQ(cls.indices, (std::vector<int>{0}));
    EXPECT_EQ(cls.labels, std::vector<uint8_t>(100, 0));
}

TEST(PixelClassifierTest, MinorBlendColourIsDissolvedIntoItsEnds) {
    // Black, white and 2 % mid grey: the grey lies between black and white (t about 0.54), so it goes to
    // white. A saturated colour of the same share is no blend and stays.
    const RGB grey{128, 128, 128};
    Picture p(50, 40, kBlack);
    p.paint(25, 0, 25, 40, kWhite);
    p.paint(20, 10, 10, 4, grey);  // 40 pixels = 2 %
    const auto cls = classify(p, centersOf({kBlack, kWhite, grey}), std::nullopt);
    EXPECT_EQ(cls.indices, (std::vector<int>{0, 1}));
    EXPECT_EQ(p.labelAt(cls, 20, 10), 1);
    EXPECT_EQ(p.labelAt(cls, 29, 13), 1);

    const RGB dark{60, 60, 60};  // t about 0.25: goes to black
    Picture q(50, 40, kBlack);
    q.paint(25, 0, 25, 40, kWhite);
    q.paint(20, 10, 10, 4, dark);
    EXPECT_EQ(q.labelAt(classify(q, centersOf({kBlack, kWhite, dark}), std::nullopt), 27, 11), 0);

    const RGB red{220, 20, 20};
    Picture r(50, 40, kBlack);
    r.paint(25, 0, 25, 40, kWhite);
    r.paint(20, 10, 10, 4, red);
    const auto keep = classify(r, centersOf({kBlack, kWhite, red}), std::nullopt);
    EXPECT_EQ(keep.indices, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(r.labelAt(keep, 20, 10), 2);
}

TEST(PixelClassifierTest, BlendPixelsMoveToTheNearerEndOfAnotherPair) {
    // Grey 100 pixels sit on the black-white line far (ΔE ~11) from their own grey 128 colour: they go to
    // black, the nearer end. Grey 125 pixels are within ΔE 2 of grey 128 and stay.
    const RGB grey{128, 128, 128};
    Picture p(40, 40, kBlack);
    p.paint(0, 12, 40, 12, kWhite);
    p.paint(0, 24, 40, 16, grey);
    p.paint(0, 0, 40, 2, RGB{100, 100, 100});
    p.paint(0, 24, 40, 2, RGB{125, 125, 125});
    const auto cls = classify(p, centersOf({kBlack, kWhite, grey}), std::nullopt);
    EXPECT_EQ(cls.indices, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(p.labelAt(cls, 5, 0), 0);
    EXPECT_EQ(p.labelAt(cls, 5, 24), 2);
    EXPECT_EQ(cls.centers[2], (ColorSeparation::RGBCenter{128, 128, 128}));
}

TEST(PixelClassifierTest, TinyColoursAreDissolved) {
    // A colour with fewer than 0.3 % of the pixels goes to its nearest neighbour; at 0.3 % it stays.
    struct Case {
        int pixels;
        bool kept;
    };
    for (const Case& c : {Case{2, false}, Case{3, true}}) {
        Picture p(100, 10, kWhite);
        p.paint(0, 0, 50, 10, kBlack);
        p.paint(70, 5, c.pixels, 1, RGB{255, 0, 0});
        const auto cls = classify(p, centersOf({kWhite, kBlack, RGB{255, 0, 0}}), std::nullopt);
        EXPECT_EQ(cls.indices.size(), c.kept ? 3u : 2u) << c.pixels;
        EXPECT_EQ(p.labelAt(cls, 70, 5), c.kept ? 2 : 0) << c.pixels;
    }
}

TEST(PixelClassifierTest, ColourThatDriftsOntoTheGroundHandsItsFarPixelsOver) {
    // Grey 150 is no ground colour at first (far from white); its median moves to 250, which matches the
    // white ground, so at the end its pixels more than 60 from white go to black.
    Picture p(40, 40, RGB{250, 250, 250});
    p.paint(0, 0, 40, 10, kBlack);
    p.paint(0, 10, 40, 2, RGB{150, 150, 150});
    const auto centers = centersOf({kBlack, RGB{150, 150, 150}});
    const auto cls = classify(p, centers, std::array<int, 3>{255, 255, 255});
    EXPECT_EQ(cls.indices, (std::vector<int>{0, 1}));
    EXPECT_EQ(cls.centers[1], (ColorSeparation::RGBCenter{250, 250, 250}));
    EXPECT_EQ(p.labelAt(cls, 3, 10), 0);
    EXPECT_EQ(p.labelAt(cls, 3, 20), 1);
    // In bleach mode nothing checks the ground: they stay with the light colour.
    EXPECT_EQ(p.labelAt(classify(p, centers, std::nullopt), 3, 10), 1);
}

TEST(PixelClassifierTest, MoreThan256CentresUseTheFirst256) {
    // Labels are bytes: of 300 colours only the first 256 take part. Red and blue appear both among the
    // first 256 (at 5 and 20) and, exactly again, beyond them (at 260 and 290); the other colours are
    // spread over the RGB cube, far enough apart that none merges with another.
    const RGB red{200, 30, 30}, blue{30, 30, 200};
    std::vector<ColorSeparation::RGBCenter> centers;
    for (int i = 0; i < 300; ++i)
        centers.push_back({float(i % 7 * 42), float(i / 7 % 7 * 42), float(i / 49 % 7 * 42)});
    centers[5] = {200, 30, 30};
    centers[20] = {30, 30, 200};
    centers[260] = {200, 30, 30};
    centers[290] = {30, 30, 200};
    Picture p(8, 4, red);
    p.paint(4, 0, 4, 4, blue);
    const auto cls = classify(p, centers, std::nullopt);
    ASSERT_EQ(cls.labels.size(), 32u);
    EXPECT_EQ(cls.centers.size(), 256u);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) EXPECT_EQ(p.labelAt(cls, x, y), x < 4 ? 5 : 20) << x << ", " << y;
    }
    EXPECT_EQ(cls.indices, (std::vector<int>{5, 20}));
    ASSERT_EQ(cls.centers.size(), 256u);
    EXPECT_FLOAT_EQ(cls.centers[5][0], red[0]);
    EXPECT_FLOAT_EQ(cls.centers[20][2], blue[2]);
}

TEST(PixelClassifierTest, NearestColourSkipsIndicesOutsideTheList) {
    const std::vector<LabF> colours{{50, 0, 0}, {40, 0, 0}};
    EXPECT_EQ(PixelClassifier::nearestColor({41, 0, 0}, colours, {-1, 7, 0, 1000}), 0);
    EXPECT_EQ(PixelClassifier::nearestColor({41, 0, 0}, colours, {5, 1}), 1);
}

}  // namespace
}  // namespace stencil
