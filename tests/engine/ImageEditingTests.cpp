#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "RunnerTestPictures.h"
#include "StencilCore/engine/ImageEditing.h"

using namespace stencil;
using namespace stencil::testpics;

namespace {

EditImage editImage(int w, int h, const std::function<RGB(int, int)>& f, uint8_t alpha = 255) {
    return EditImage(w, h, rgbaBytes(w, h, f, alpha));
}

RGB at(const EditImage& img, int x, int y) {
    const size_t i = (size_t(y) * size_t(img.width) + size_t(x)) * 4;
    return {img.rgba[i], img.rgba[i + 1], img.rgba[i + 2]};
}

// Pixels whose colour is `c`.
std::set<std::pair<int, int>> pixelsOf(const EditImage& img, RGB c) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (at(img, x, y) == c) out.insert({x, y});
    return out;
}

// The pixels a disc of radius r at (cx, cy) marks: pixel centres within r.
std::set<std::pair<int, int>> disc(double cx, double cy, double r, int w, int h) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x + 0.5 - cx) * (x + 0.5 - cx) + (y + 0.5 - cy) * (y + 0.5 - cy) <= r * r) out.insert({x, y});
    return out;
}

const RGB kWhite{255, 255, 255}, kRed{255, 0, 0}, kBlack{0, 0, 0};

}  // namespace

TEST(EditImageConversion, ReadAndMakeRoundTripAndAlphaRules) {
    auto pic = picture(3, 2, [](int x, int y) { return RGB{uint8_t(x * 50), uint8_t(y * 90), 7}; });
    auto img = EditImage::fromImage(pic);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 3);
    EXPECT_EQ(at(*img, 2, 1), (RGB{100, 90, 7}));
    auto back = img->makeImage();
    ASSERT_TRUE(back);
    EXPECT_EQ(rgbAt(*back, 2, 1), (RGB{100, 90, 7}));

    // Alpha 0 premultiplies to black; alpha 255 passes unchanged; alpha 128 halves (floored).
    EditImage a(3, 1, {10, 20, 30, 0, 10, 20, 30, 255, 200, 101, 3, 128});
    auto made = a.makeImage();
    ASSERT_TRUE(made);
    EXPECT_EQ(rgbAt(*made, 0, 0), (RGB{0, 0, 0}));
    EXPECT_EQ(rgbAt(*made, 1, 0), (RGB{10, 20, 30}));
    EXPECT_EQ(rgbAt(*made, 2, 0), (RGB{100, 50, 1}));
    EXPECT_EQ(a.rgba[8], 200);  // the record itself is untouched
    // Reading un-premultiplies: 100 at alpha 128 → floor(100 × 255 ÷ 128) = 199.
    auto readBack = EditImage::fromImage(made);
    ASSERT_TRUE(readBack);
    EXPECT_EQ(at(*readBack, 2, 0), (RGB{199, 99, 1}));

    EXPECT_FALSE(EditImage::fromImage(nullptr));
    EXPECT_EQ(EditImage(2, 2, std::vector<uint8_t>(15)).makeImage(), nullptr);
}

TEST(ImageEditingBrush, DiscsStampsAndRadiusFloor) {
    auto white = editImage(100, 100, [](int, int) { return kWhite; });
    // Radius 0.2 acts as 0.5: exactly pixel (10, 10).
    auto one = ImageEditing::paintStroke(white, {{10.5, 10.5}}, 0.2, kRed, std::nullopt);
    EXPECT_EQ(pixelsOf(one, kRed), (std::set<std::pair<int, int>>{{10, 10}}));
    // Two points 10 apart with radius 3: step 1, stamps at every whole offset.
    auto line = ImageEditing::paintStroke(white, {{20, 20}, {30, 20}}, 3, kRed, std::nullopt);
    std::set<std::pair<int, int>> expected;
    for (int k = 0; k <= 10; ++k)
        for (auto p : disc(20 + k, 20, 3, 100, 100)) expected.insert(p);
    EXPECT_EQ(pixelsOf(line, kRed), expected);
    // Radius 0 or no points: unchanged.
    EXPECT_EQ(ImageEditing::paintStroke(white, {{10, 10}}, 0, kRed, std::nullopt).rgba, white.rgba);
    EXPECT_EQ(ImageEditing::paintStroke(white, {}, 5, kRed, std::nullopt).rgba, white.rgba);
}

TEST(ImageEditingBrush, StampCentredOutsidePaintsAsUnclamped) {
    // Radius 45 beyond width + height from a centre 30 pixels left of the picture: the whole disc counts.
    auto white = editImage(20, 20, [](int, int) { return kWhite; });
    for (const Point centre : {Point{-30, 10.5}, Point{-200, -3}, Point{10, 60}}) {
        const double radius = centre.x < -100 ? 212 : 45;
        auto painted = ImageEditing::paintStroke(white, {centre}, radius, kRed, std::nullopt);
        std::set<std::pair<int, int>> expected;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y) <= radius) expected.insert({x, y});
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(pixelsOf(painted, kRed), expected) << centre.x << "," << centre.y;
    }
}

TEST(ImageEditingBrush, SmartToleranceAndEdgeReference) {
    // Left half black, right half white; a smart stroke over both paints only the reference colour.
    auto img = editImage(20, 10, [](int x, int) { return x < 10 ? kBlack : kWhite; });
    auto zero = ImageEditing::paintStroke(img, {{5, 5}, {15, 5}}, 4, kRed, 0.0);
    for (auto [x, y] : pixelsOf(zero, kRed)) EXPECT_LT(x, 10);
    EXPECT_FALSE(pixelsOf(zero, kRed).empty());
    // First point outside (right of the picture): the reference is the nearest edge pixel (white).
    auto outside = ImageEditing::paintStroke(img, {{25, 5}, {5, 5}}, 4, kRed, 1.0);
    for (auto [x, y] : pixelsOf(outside, kRed)) EXPECT_GE(x, 10);
    EXPECT_FALSE(pixelsOf(outside, kRed).empty());
    // A negative tolerance paints nothing.
    EXPECT_TRUE(pixelsOf(ImageEditing::paintStroke(img, {{5, 5}}, 4, kRed, -1.0), kRed).empty());
}

TEST(ImageEditingBrush, AbsurdStrokesStayBoundedAndClipped) {
    auto img = editImage(50, 40, [](int, int) { return kWhite; });
    // A segment crossing the picture between points a light-year apart, with a tiny radius.
    auto crossed = ImageEditing::paintStroke(img, {{-1e15, 20.5}, {1e15, 20.5}}, 0.5, kRed, std::nullopt);
    std::set<std::pair<int, int>> row;
    for (int x = 0; x < 50; ++x) row.insert({x, 20});
    EXPECT_EQ(pixelsOf(crossed, kRed), row);
    // A huge radius counts as width + height: centred inside it covers everything.
    auto huge = ImageEditing::paintStroke(img, {{25, 20}}, 1e300, kRed, std::nullopt);
    EXPECT_EQ(pixelsOf(huge, kRed).size(), 2000u);
    // Non-finite points leave the picture unchanged.
    EXPECT_EQ(ImageEditing::paintStroke(img, {{NAN, 1}}, 3, kRed, std::nullopt).rgba, img.rgba);
}

TEST(ImageEditingFamily, LabHueGreyAndConnected) {
    // Hues 176° and −178° are 6° apart across the ±180° seam.
    const RGB h176{0, 200, 170}, hm178{0, 200, 180}, grey{128, 128, 128}, grey2{60, 60, 60};
    auto img = editImage(4, 1, [&](int x, int) { return std::array<RGB, 4>{h176, hm178, grey, grey2}[size_t(x)]; });
    EXPECT_EQ(ImageEditing::selectFamily(img, 0, 0, true, 10, false), (Selection{1, 1, 0, 0}));
    EXPECT_EQ(ImageEditing::selectFamily(img, 0, 0, true, 5, false), (Selection{1, 0, 0, 0}));
    // Grey reference in hue mode: every grey, no coloured pixel, whatever the tolerance.
    EXPECT_EQ(ImageEditing::selectFamily(img, 2, 0, true, -100, false), (Selection{0, 0, 1, 1}));
    // Lab mode with a negative tolerance leaves even the reference unselected.
    EXPECT_EQ(ImageEditing::selectFamily(img, 2, 0, false, -1, false), (Selection{0, 0, 0, 0}));
    // Connected: the reference alone when its neighbours fail; the position outside selects nothing.
    EXPECT_EQ(ImageEditing::selectFamily(img, 2, 0, false, 1, true), (Selection{0, 0, 1, 0}));
    EXPECT_EQ(ImageEditing::selectFamily(img, 9, 0, false, 1, true), (Selection{0, 0, 0, 0}));
    // Connected growth stops at a different colour; the unconnected mode finds the far pixel too.
    auto bands = editImage(5, 1, [](int x, int) { return x == 2 ? kBlack : kWhite; });
    EXPECT_EQ(ImageEditing::selectFamily(bands, 0, 0, false, 1, true), (Selection{1, 1, 0, 0, 0}));
    EXPECT_EQ(ImageEditing::selectFamily(bands, 0, 0, false, 1, false), (Selection{1, 1, 0, 1, 1}));
}

TEST(ImageEditingFill, MeanColourAndBadSelections) {
    auto img = editImage(2, 1, [](int x, int) { return RGB{uint8_t(10 + x), 0, 0}; });
    auto meanFilled = ImageEditing::fill(img, {1, 1}, std::nullopt);
    EXPECT_EQ(at(meanFilled, 0, 0), (RGB{11, 0, 0}));  // 10.5 rounds up
    EXPECT_EQ(ImageEditing::fill(img, {1}, kRed).rgba, img.rgba);
    EXPECT_EQ(ImageEditing::fill(img, {0, 0}, std::nullopt).rgba, img.rgba);
    EXPECT_EQ(at(ImageEditing::fill(img, {0, 1}, kRed), 1, 0), kRed);
}

TEST(ImageEditingReplace, ToleranceAndCount) {
    auto img = editImage(3, 1, [](int x, int) { return std::array<RGB, 3>{kRed, RGB{250, 0, 0}, kWhite}[size_t(x)]; });
    auto [exact, n0] = ImageEditing::replaceColor(img, kRed, kBlack, -5);
    EXPECT_EQ(n0, 1);
    EXPECT_EQ(at(exact, 0, 0), kBlack);
    EXPECT_EQ(at(exact, 1, 0), (RGB{250, 0, 0}));
    auto [loose, n1] = ImageEditing::replaceColor(img, kRed, kBlack, 5);
    EXPECT_EQ(n1, 2);
    EXPECT_EQ(at(loose, 2, 0), kWhite);
}

TEST(ImageEditingFlatten, RegionGrowthAndColours) {
    // Row: 10, 10, 12, 10 | column below seed different.
    auto img = editImage(4, 2, [](int x, int y) {
        if (y == 1) return kBlack;
        return RGB{uint8_t(x == 2 ? 12 : 10), 0, 0};
    });
    // Tolerance 0: only exact, 4-connected pixels: (0,0), (1,0); (3,0) is cut off by (2,0).
    auto [t0, n0] = ImageEditing::flattenArea(img, 0, 0, 0, 0, kWhite);
    EXPECT_EQ(n0, 2);
    EXPECT_EQ(pixelsOf(t0, kWhite), (std::set<std::pair<int, int>>{{0, 0}, {1, 0}}));
    // A negative drift joins nothing, but the seed still takes the colour.
    auto [neg, n1] = ImageEditing::flattenArea(img, 1, 0, 100, -1, kWhite);
    EXPECT_EQ(n1, 1);
    EXPECT_EQ(at(neg, 1, 0), kWhite);
    // Without a colour the region takes its mean, halves rounded up: red 10 and 11 → 11.
    auto pair = editImage(2, 1, [](int x, int) { return RGB{uint8_t(10 + x), 0, 0}; });
    auto [meaned, n2] = ImageEditing::flattenArea(pair, 0, 0, 5, 5, std::nullopt);
    EXPECT_EQ(n2, 2);
    EXPECT_EQ(at(meaned, 0, 0), (RGB{11, 0, 0}));
    EXPECT_EQ(at(meaned, 1, 0), (RGB{11, 0, 0}));
    // Outside: unchanged, count 0.
    auto [out, n3] = ImageEditing::flattenArea(img, 4, 0, 5, 5, kWhite);
    EXPECT_EQ(n3, 0);
    EXPECT_EQ(out.rgba, img.rgba);
}

TEST(ImageEditingFlatten, DriftStopsAGradient) {
    // A red ramp of step 2 per pixel: the step tolerance lets it follow; the drift stops it.
    auto ramp = editImage(30, 1, [](int x, int) { return RGB{uint8_t(100 + 2 * x), 0, 0}; });
    const float step = std::sqrt(std::pow(ImageEditing::labFromSRGB(102, 0, 0).L - ImageEditing::labFromSRGB(100, 0, 0).L, 2.f));
    auto [all, nAll] = ImageEditing::flattenArea(ramp, 0, 0, 5 * step, 1000, kWhite);
    EXPECT_EQ(nAll, 30);
    auto [some, nSome] = ImageEditing::flattenArea(ramp, 0, 0, 5 * step, 3 * step, kWhite);
    EXPECT_GT(nSome, 1);
    EXPECT_LT(nSome, 30);
}

TEST(ImageEditingReplay, EachKindOnASmallFixture) {
    // 10 × 10: left half white, right half black, one grey pixel at (2, 2).
    auto pic = picture(10, 10, [](int x, int y) {
        if (x == 2 && y == 2) return RGB{128, 128, 128};
        return x < 5 ? kWhite : kBlack;
    });
    auto read = [](const ImageRef& p) { return *EditImage::fromImage(p); };
    const std::vector<int64_t> red{300, -5, 0};  // clamps to 255, 0, 0

    EXPECT_EQ(ImageEditing::apply({}, pic), pic);

    struct Case {
        const char* name;
        AreaEdit edit;
        std::function<void(const EditImage&)> check;
    };
    const std::vector<Case> cases = {
        {"brush paints one disc; trailing odd number ignored",
         AreaEdit(0.5, 0.5, 0, 0, red, "brush", std::vector<double>{0.5, 0.5, 0.7}, 0.1),
         [](const EditImage& e) { EXPECT_EQ(pixelsOf(e, kRed), disc(5, 5, 1, 10, 10)); }},
        {"brush with a two-entry colour does nothing",
         AreaEdit(0.5, 0.5, 0, 0, std::vector<int64_t>{1, 2}, "brush", std::vector<double>{0.5, 0.5}, 0.1),
         [](const EditImage& e) { EXPECT_TRUE(pixelsOf(e, kRed).empty()); }},
        {"brush with one point number does nothing",
         AreaEdit(0.5, 0.5, 0, 0, red, "brush", std::vector<double>{0.5}, 0.1),
         [](const EditImage& e) { EXPECT_TRUE(pixelsOf(e, kRed).empty()); }},
        {"brush with absurd points is skipped",
         AreaEdit(0.5, 0.5, 0, 0, red, "brush", std::vector<double>{1e300, 0.5, NAN, 0.5}, 0.1),
         [](const EditImage& e) { EXPECT_TRUE(pixelsOf(e, kRed).empty()); }},
        {"replace recolours every matching pixel",
         AreaEdit(0.75, 0.05, 1, 0, red, "replace", std::nullopt, std::nullopt),
         [](const EditImage& e) { EXPECT_EQ(pixelsOf(e, kRed).size(), 50u); }},
        {"replace outside is skipped", AreaEdit(1.0, 0.5, 1, 0, red, "replace", std::nullopt, std::nullopt),
         [](const EditImage& e) { EXPECT_TRUE(pixelsOf(e, kRed).empty()); }},
        {"family without colour takes the mean (connected white region)",
         AreaEdit(0.05, 0.05, 1, 0, std::nullopt, "family", std::nullopt, std::nullopt, std::nullopt, false, true),
         [](const EditImage& e) {
             EXPECT_EQ(pixelsOf(e, kWhite).size(), 49u);
             EXPECT_EQ(at(e, 2, 2), (RGB{128, 128, 128}));
         }},
        {"family with colour", AreaEdit(0.95, 0.95, 1, 0, red, "family", std::nullopt, std::nullopt),
         [](const EditImage& e) { EXPECT_EQ(pixelsOf(e, kRed).size(), 50u); }},
        {"unknown kind flattens", AreaEdit(0.25, 0.25, 1, 1, red, "Brush", std::nullopt, std::nullopt),
         [](const EditImage& e) { EXPECT_EQ(pixelsOf(e, kRed), (std::set<std::pair<int, int>>{{2, 2}})); }},
        {"flatten at a NaN position is skipped", AreaEdit(NAN, 0.25, 1, 1, red, std::nullopt, std::nullopt, std::nullopt),
         [](const EditImage& e) { EXPECT_TRUE(pixelsOf(e, kRed).empty()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = ImageEditing::apply({c.edit}, pic);
        ASSERT_TRUE(out);
        c.check(read(out));
    }

    // Edits apply in order: paint red, then replace red with black.
    auto chained = ImageEditing::apply(
        {AreaEdit(0.5, 0.5, 0, 0, red, "brush", std::vector<double>{0.15, 0.85}, 0.05),
         AreaEdit(0.15, 0.85, 1, 0, std::vector<int64_t>{0, 0, 0}, "replace", std::nullopt, std::nullopt)},
        pic);
    EXPECT_TRUE(pixelsOf(read(chained), kRed).empty());
    EXPECT_EQ(pixelsOf(read(chained), kBlack).size(), 51u);
}
