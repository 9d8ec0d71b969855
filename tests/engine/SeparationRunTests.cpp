#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "RunnerTestPictures.h"
#include "StencilCore/engine/StencilComputation.h"
#include "StencilCore/engine/StencilEngine.h"

using namespace stencil;
using namespace stencil::testpics;

namespace {

constexpr int kW = 200, kH = 160;
const RGB kWhite{255, 255, 255}, kRed{220, 30, 30}, kBlue{30, 60, 200}, kGreen{20, 120, 40};

// Which drawn shape a pixel of the logo belongs to: 0 white, 1 red ring, 2 blue square, 3 green bar.
int logoShape(int x, int y) {
    const double dx = x + 0.5 - 60, dy = y + 0.5 - 70;
    const double d2 = dx * dx + dy * dy;
    if (d2 <= 40.0 * 40 && d2 >= 22.0 * 22) return 1;  // a ring: its hole is a film island
    if (x >= 120 && x < 180 && y >= 30 && y < 90) return 2;
    if (x >= 20 && x < 180 && y >= 125 && y < 145) return 3;
    return 0;
}

ImageRef logo() {
    return picture(kW, kH, [](int x, int y) {
        switch (logoShape(x, y)) {
            case 1: return kRed;
            case 2: return kBlue;
            case 3: return kGreen;
            default: return kWhite;
        }
    });
}

// 50 mm over 200 pixels: 0.25 mm per pixel, so reference pixels are work pixels (s = 1).
StencilComputation::SeparationSettings logoSettings() {
    StencilComputation::SeparationSettings s;
    s.k = 3;
    s.bleedPx = 1;
    s.bridgeWidth = 2;
    s.motifWidthMM = 50;
    s.epsilon = 2;
    s.substrate = SubstrateBackground::white;
    return s;
}

int shapeOfColor(const StencilColor& c) {
    const std::array<RGB, 4> colours{kWhite, kRed, kBlue, kGreen};
    for (int i = 1; i < 4; ++i) {
        const RGB& k = colours[size_t(i)];
        if (std::abs(c.r - k[0]) <= 12 && std::abs(c.g - k[1]) <= 12 && std::abs(c.b - k[2]) <= 12) return i;
    }
    return 0;
}

// Film (0) pixels reachable from the picture's border through film, 4-connected.
std::vector<uint8_t> filmReachableFromBorder(const MaskBytes& m, int w, int h) {
    std::vector<uint8_t> seen(m.size(), 0);
    std::vector<int> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x == 0 || y == 0 || x == w - 1 || y == h - 1) && m[size_t(y * w + x)] == 0) {
                seen[size_t(y * w + x)] = 1;
                stack.push_back(y * w + x);
            }
    while (!stack.empty()) {
        const int p = stack.back();
        stack.pop_back();
        const int x = p % w, y = p / w;
        const int nb[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (auto& q : nb) {
            if (q[0] < 0 || q[1] < 0 || q[0] >= w || q[1] >= h) continue;
            const size_t i = size_t(q[1] * w + q[0]);
            if (!seen[i] && m[i] == 0) {
                seen[i] = 1;
                stack.push_back(int(i));
            }
        }
    }
    return seen;
}

// Fake segmenter marking the left half of the picture as subject.
class LeftHalfSegmenter : public ForegroundSegmenter {
public:
    std::optional<ForegroundMap> foreground(const ImageRef& picture) const override {
        ForegroundMap m;
        m.width = picture->width();
        m.height = picture->height();
        m.bytesPerRow = m.width;
        m.data.assign(size_t(m.width) * size_t(m.height), 0);
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width / 2; ++x) m.data[size_t(y * m.width + x)] = 255;
        return m;
    }
};

}  // namespace

TEST(SeparationRun, LogoOfThreeColoursEndToEndWithBothTracers) {
    const auto pic = logo();
    for (TracingEngine tracer : {TracingEngine::smoothFit, TracingEngine::visionPoly}) {
        SCOPED_TRACE(TracingEngines::rawValue(tracer));
        StencilEngine engine;
        auto settings = logoSettings();
        settings.tracingEngine = tracer;
        std::optional<SeparationReport> report;
        auto result = StencilComputation::runSeparation(engine, pic, kW, kH, settings,
                                                        [&](const SeparationReport& r) { report = r; });
        EXPECT_DOUBLE_EQ(engine.traceMMPerPx(), 0.25);
        ASSERT_EQ(result.layers.size(), 3u);
        EXPECT_EQ(result.workWidth, kW);
        EXPECT_TRUE(result.masterAdhesiveMask.empty());
        ASSERT_TRUE(report);
        EXPECT_EQ(report->requested, 3);
        EXPECT_EQ(report->produced, 3);
        EXPECT_FALSE(report->flatColors);  // 4 flat colours: the count of 4 was not lowered
        EXPECT_EQ(report->extraSubstrate, 0);

        std::set<int> shapes;
        for (size_t i = 0; i < result.layers.size(); ++i) {
            const StencilLayer& layer = result.layers[i];
            EXPECT_EQ(layer.layerIndex, int(i));
            const int shape = shapeOfColor(layer.color);
            ASSERT_NE(shape, 0) << layer.color.hex();
            shapes.insert(shape);
            // The separated mask (before bridges) lies within the bleed of the drawn shape and covers it.
            ASSERT_TRUE(layer.rawMaskA && layer.maskA);
            size_t inside = 0, shapePixels = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const bool drawn = logoShape(x, y) == shape;
                    shapePixels += drawn;
                    bool near = false;
                    for (int dy = -2; dy <= 2 && !near; ++dy)
                        for (int dx = -2; dx <= 2 && !near; ++dx)
                            near = x + dx >= 0 && y + dy >= 0 && x + dx < kW && y + dy < kH &&
                                   logoShape(x + dx, y + dy) == shape;
                    const bool open = (*layer.maskA)[size_t(y * kW + x)] == 255;
                    if (open) {
                        EXPECT_TRUE(near) << "opening far from the shape at " << x << "," << y;
                    }
                    inside += drawn && open;
                }
            EXPECT_GT(double(inside), 0.9 * double(shapePixels));
            EXPECT_FALSE(layer.pathsA.empty());
            ASSERT_TRUE(layer.maskB);
            EXPECT_EQ(*layer.maskB, *layer.maskA);  // outside split mode
            EXPECT_EQ(layer.pathsB.size(), layer.pathsA.size());
            EXPECT_TRUE(layer.manualBridges.empty());
            if (shape == 1) {
                // The ring's hole is held by at least one bridge: all film reaches the border.
                EXPECT_FALSE(layer.computedBridges.empty());
                EXPECT_EQ(layer.computedBridges.size() % 2, 0u);
                const auto reach = filmReachableFromBorder(*layer.maskA, kW, kH);
                EXPECT_TRUE(reach[size_t(70 * kW + 60)]) << "ring hole is not bridged";
            } else {
                EXPECT_TRUE(layer.computedBridges.empty());
            }
        }
        EXPECT_EQ(shapes, (std::set<int>{1, 2, 3}));
        // Lightest first.
        auto luma = [](const StencilColor& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; };
        for (size_t i = 1; i < result.layers.size(); ++i)
            EXPECT_GE(luma(result.layers[i - 1].color), luma(result.layers[i].color));
    }
}

TEST(SeparationRun, FlatColourCountLowersTheColoursSought) {
    // Three flat colours and no white: k = 3 seeks 4, lowered to 3.
    auto pic = picture(kW, kH, [](int x, int) { return x < 70 ? kRed : x < 140 ? kBlue : kGreen; });
    StencilEngine engine;
    std::optional<SeparationReport> report;
    auto result = StencilComputation::runSeparation(engine, pic, kW, kH, logoSettings(),
                                                    [&](const SeparationReport& r) { report = r; });
    ASSERT_TRUE(report);
    EXPECT_EQ(report->flatColors, 3);
    EXPECT_EQ(report->mergedSimilar, 0);
    EXPECT_EQ(result.layers.size(), 3u);
    EXPECT_EQ(report->substrateSharePercent, 0);
}

TEST(SeparationRun, BleachModeGivesOneLightGreyLayerWithoutReport) {
    StencilEngine engine;
    auto settings = logoSettings();
    settings.isBleachMode = true;
    settings.k = 4;
    bool reported = false;
    auto result = StencilComputation::runSeparation(engine, logo(), kW, kH, settings,
                                                    [&](const SeparationReport&) { reported = true; });
    EXPECT_FALSE(reported);
    ASSERT_EQ(result.layers.size(), 1u);
    EXPECT_EQ(result.layers[0].color, StencilColor(235, 235, 235));
    // The union holds the lighter colours but not the darkest one (the blue square, luma ≈ 67).
    const auto& m = *result.layers[0].rawMaskA;
    EXPECT_EQ(m[size_t(60 * kW + 150)], 0);
    EXPECT_EQ(m[size_t(5 * kW + 5)], 255);    // white
    EXPECT_EQ(m[size_t(70 * kW + 29)], 255);  // red ring
}

TEST(SeparationRun, BleachModeWithAnUnreadablePictureGivesNoLayers) {
    StencilEngine engine;
    auto settings = logoSettings();
    settings.isBleachMode = true;
    auto result = StencilComputation::runSeparation(engine, nullptr, kW, kH, settings);
    EXPECT_TRUE(result.layers.empty());
    // Outside bleach mode an unreadable picture still reports, with nothing produced.
    settings.isBleachMode = false;
    std::optional<SeparationReport> report;
    result = StencilComputation::runSeparation(engine, nullptr, kW, kH, settings,
                                               [&](const SeparationReport& r) { report = r; });
    EXPECT_TRUE(result.layers.empty());
    ASSERT_TRUE(report);
    EXPECT_EQ(report->produced, 0);
}

TEST(SeparationRun, BridgeWidthZeroLeavesBEqualToA) {
    StencilEngine engine;
    auto settings = logoSettings();
    settings.bridgeWidth = 0;
    auto result = StencilComputation::runSeparation(engine, logo(), kW, kH, settings);
    ASSERT_EQ(result.layers.size(), 3u);
    for (const auto& layer : result.layers) {
        EXPECT_EQ(*layer.maskB, *layer.maskA);
        EXPECT_EQ(layer.rawMaskB, layer.rawMaskA);
        EXPECT_EQ(layer.pathsB.size(), layer.pathsA.size());
        EXPECT_TRUE(layer.computedBridges.empty());
        EXPECT_EQ(layer.weakIslands, 0);
        EXPECT_EQ(layer.shadowBridges, 0);
    }
}

TEST(SeparationRun, SplitModeRestrictsFilmB) {
    StencilEngine engine;
    auto settings = logoSettings();
    settings.splitMode = true;
    auto result = StencilComputation::runSeparation(engine, logo(), kW, kH, settings);
    ASSERT_EQ(result.layers.size(), 3u);
    for (const auto& layer : result.layers) {
        ASSERT_TRUE(layer.rawMaskB);
        if (shapeOfColor(layer.color) == 1) {
            // The bridged ring differs in film B: B is kept and traced.
            EXPECT_TRUE(layer.hasPartB());
        } else {
            // Nothing to bridge: film B equals film A and is dropped.
            EXPECT_EQ(layer.maskB, nullptr);
            EXPECT_TRUE(layer.pathsB.empty());
        }
    }
}

TEST(SeparationRun, CancellationReturnsNoLayers) {
    StencilEngine engine;
    auto settings = logoSettings();
    settings.isAdhesive = true;
    CancellationSource before;
    before.cancel();
    auto result = StencilComputation::runSeparation(engine, logo(), kW, kH, settings, {}, before.token());
    EXPECT_TRUE(result.layers.empty());
    EXPECT_TRUE(result.masterAdhesiveMask.empty());
    // Cancelled while the report is handed over (before the layers): the report stays, layers do not come.
    CancellationSource during;
    bool reported = false;
    result = StencilComputation::runSeparation(
        engine, logo(), kW, kH, settings,
        [&](const SeparationReport&) {
            reported = true;
            during.cancel();
        },
        during.token());
    EXPECT_TRUE(reported);
    EXPECT_TRUE(result.layers.empty());
}

TEST(SeparationRun, AdhesiveMasterMaskAndItsInversionInBleachMode) {
    StencilEngine engine;
    auto settings = logoSettings();
    settings.isAdhesive = true;
    const auto pic = logo();
    auto result = StencilComputation::runSeparation(engine, pic, kW, kH, settings);
    const MaskBytes expected = StencilEngine::generateAdhesiveMasterMask(pic);
    EXPECT_EQ(result.masterAdhesiveMask, expected);
    EXPECT_FALSE(result.singleAdhesivePaths.empty());
    settings.isBleachMode = true;
    auto bleach = StencilComputation::runSeparation(engine, pic, kW, kH, settings);
    ASSERT_EQ(bleach.masterAdhesiveMask.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(bleach.masterAdhesiveMask[i], expected[i] == 255 ? 0 : 255) << i;
}

TEST(SeparationRun, BackgroundRemovalPaintsTheBackgroundInTheGroundColour) {
    // Left half red, right half blue; the fake subject is the left half, so blue becomes white and is
    // dropped as painting ground. A mask stroke adds a disc of the right half back.
    auto pic = picture(kW, kH, [](int x, int) { return x < kW / 2 ? kRed : kBlue; });
    auto seg = std::make_shared<LeftHalfSegmenter>();
    StencilEngine engine;
    auto settings = logoSettings();
    settings.removeBackground = true;
    auto removed = StencilComputation::runSeparation(engine, pic, kW, kH, settings, {}, {}, seg);
    ASSERT_EQ(removed.layers.size(), 1u);
    EXPECT_EQ(shapeOfColor(removed.layers[0].color), 1);

    settings.maskStrokes = {MaskStroke(150, 80, 25, true)};
    auto stroked = StencilComputation::runSeparation(engine, pic, kW, kH, settings, {}, {}, seg);
    ASSERT_EQ(stroked.layers.size(), 2u);
    std::set<int> shapes;
    for (const auto& l : stroked.layers) shapes.insert(shapeOfColor(l.color));
    EXPECT_EQ(shapes, (std::set<int>{1, 2}));
}

TEST(SeparationRun, StagesAreReportedAndACancelDuringTheSubjectSearchEndsTheRun) {
    using Stage = StencilComputation::SeparationStage;
    // Cancels its own run while it looks for the subject, as a new picture does.
    struct CancellingSegmenter : LeftHalfSegmenter {
        explicit CancellingSegmenter(CancellationSource s) : source(std::move(s)) {}
        using LeftHalfSegmenter::foreground;
        std::optional<ForegroundMap> foreground(const ImageRef& picture, const CancellationToken&) const override {
            source.cancel();
            return LeftHalfSegmenter::foreground(picture);
        }
        mutable CancellationSource source;
    };
    auto pic = picture(kW, kH, [](int x, int) { return x < kW / 2 ? kRed : kBlue; });
    StencilEngine engine;
    auto settings = logoSettings();
    settings.removeBackground = true;
    std::vector<Stage> stages;
    const auto record = [&stages](Stage stage) { stages.push_back(stage); };

    auto whole = StencilComputation::runSeparation(engine, pic, kW, kH, settings, {}, {},
                                                   std::make_shared<LeftHalfSegmenter>(), record);
    EXPECT_FALSE(whole.layers.empty());
    EXPECT_EQ(stages, (std::vector<Stage>{Stage::subjectMask, Stage::colours, Stage::layers}));

    stages.clear();
    CancellationSource source;
    bool reported = false;
    auto cut = StencilComputation::runSeparation(
        engine, pic, kW, kH, settings, [&reported](const SeparationReport&) { reported = true; }, source.token(),
        std::make_shared<CancellingSegmenter>(source), record);
    EXPECT_TRUE(cut.layers.empty());
    EXPECT_FALSE(reported) << "the colours are not separated after a cancel";
    EXPECT_EQ(stages, (std::vector<Stage>{Stage::subjectMask}));

    stages.clear();
    settings.removeBackground = false;
    StencilComputation::runSeparation(engine, pic, kW, kH, settings, {}, {}, nullptr, record);
    EXPECT_EQ(stages, (std::vector<Stage>{Stage::colours, Stage::layers}));
}

TEST(SeparationRun, TraceScaleFollowsTheMotifWidth) {
    StencilEngine engine;
    auto settings = logoSettings();
    auto pic = uniform(40, 20, kRed);
    settings.motifWidthMM = 0;
    StencilComputation::runSeparation(engine, pic, 40, 20, settings);
    EXPECT_DOUBLE_EQ(engine.traceMMPerPx(), 0.01);
    settings.motifWidthMM = 20;
    StencilComputation::runSeparation(engine, pic, 40, 20, settings);
    EXPECT_DOUBLE_EQ(engine.traceMMPerPx(), 0.5);
    settings.motifWidthMM = NAN;
    settings.bleedPx = std::numeric_limits<int>::max();
    settings.k = std::numeric_limits<int>::max();
    StencilComputation::runSeparation(engine, pic, 40, 20, settings);  // absurd values must not crash
    EXPECT_DOUBLE_EQ(engine.traceMMPerPx(), 0.01);
}

TEST(UncoveredDetail, GroupsShareAndDegenerateInput) {
    // 40 × 40 white picture with a black 8 × 8 patch (2 × 2 mm at 0.25 mm per pixel) and a stray pixel.
    auto pic = picture(40, 40, [](int x, int y) {
        if (x >= 10 && x < 18 && y >= 10 && y < 18) return RGB{0, 0, 0};
        if (x == 30 && y == 30) return RGB{0, 0, 0};
        return kWhite;
    });
    auto none = StencilComputation::analyzeUncoveredDetail({}, pic, 255, 255, 255, 40, 40, 0.25);
    EXPECT_EQ(none.lostDarkCount, 1);
    EXPECT_DOUBLE_EQ(none.lostDarkAreaMM2, 2.25);  // the 6 × 6 core
    EXPECT_EQ(none.substrateSharePercent, 100);
    // Covering everything: share 0, no groups; a mask of the wrong length is ignored.
    auto all = StencilComputation::analyzeUncoveredDetail({makeMask(MaskBytes(1600, 255)), makeMask(MaskBytes(3, 0))},
                                                         pic, 255, 255, 255, 40, 40, 0.25);
    EXPECT_EQ(all, StencilComputation::UncoveredDetail{});
    // Half covered (left half): 50 %; the patch is covered, so no group.
    MaskBytes left(1600, 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 20; ++x) left[size_t(y * 40 + x)] = 255;
    auto half = StencilComputation::analyzeUncoveredDetail({makeMask(left)}, pic, 255, 255, 255, 40, 40, 0.25);
    EXPECT_EQ(half.substrateSharePercent, 50);
    EXPECT_EQ(half.lostDarkCount, 0);
    // Zeros for no mm per pixel or a size mismatch.
    EXPECT_EQ(StencilComputation::analyzeUncoveredDetail({}, pic, 255, 255, 255, 40, 40, 0),
              StencilComputation::UncoveredDetail{});
    EXPECT_EQ(StencilComputation::analyzeUncoveredDetail({}, pic, 255, 255, 255, 41, 40, 0.25),
              StencilComputation::UncoveredDetail{});
}

TEST(SeparationRun, WorkingValuesScaleReferencePixelsToTheWorkImage) {
    struct Case {
        const char* name;
        int workWidth;
        double motif;
        int bleed, bridge;
        double maxBridgeMM;
        StencilComputation::SeparationWorkingValues expected;
    };
    const std::vector<Case> cases = {
        {"800 px for 200 mm: s = 1", 800, 200, 3, 1, 0, {0.25, 1, 3, 0, 2, 30, 0, 0, 0.25}},
        {"1600 px for 200 mm: s = 2", 1600, 200, 1, 5, 10, {0.125, 2, 2, 0, 10, 120, 80, 0, 0.125}},
        {"motif 0: s = 1, scale 0.01", 800, 0, 2, 0, 10, {0.01, 1, 2, 0, 0, 30, 8000, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StencilComputation::SeparationSettings s;
        s.motifWidthMM = c.motif;
        s.bleedPx = c.bleed;
        s.bridgeWidth = c.bridge;
        s.maxBridgeLengthMM = c.maxBridgeMM;
        const auto v = StencilComputation::workingValues(s, c.workWidth);
        EXPECT_DOUBLE_EQ(v.traceScale, c.expected.traceScale);
        EXPECT_DOUBLE_EQ(v.pixelScale, c.expected.pixelScale);
        EXPECT_EQ(v.bleed, c.expected.bleed);
        EXPECT_EQ(v.bridgePx, c.expected.bridgePx);
        EXPECT_EQ(v.smallestIsland, c.expected.smallestIsland);
        EXPECT_DOUBLE_EQ(v.longestBridgePx, c.expected.longestBridgePx);
        EXPECT_DOUBLE_EQ(v.reportMMPerPx, c.expected.reportMMPerPx);
    }
    // Halves round away from zero, also for a negative mask growth: 1600 px for 320 mm gives s = 1.25.
    StencilComputation::SeparationSettings s;
    s.motifWidthMM = 320;
    s.backgroundMaskGrow = -2;  // −2.5 → −3
    s.cleanVal = 2;             // 2.5 → 3
    const auto v = StencilComputation::workingValues(s, 1600);
    EXPECT_EQ(v.growPx, -3);
    EXPECT_EQ(v.clean, 3);
    EXPECT_EQ(v.smallestIsland, 47);  // 46.875
}

TEST(SeparationRun, NearGroundColoursAreDroppedAndCountedAsMerged) {
    // White, a near-white grey (within ΔE 10 of white) and red: three flat colours lower the 4 sought to
    // 3; the light colours go to the ground, one layer (red) remains.
    auto pic = picture(kW, kH, [](int x, int) {
        return x < 70 ? kWhite : x < 140 ? RGB{244, 244, 244} : kRed;
    });
    StencilEngine engine;
    std::optional<SeparationReport> report;
    auto result = StencilComputation::runSeparation(engine, pic, kW, kH, logoSettings(),
                                                    [&](const SeparationReport& r) { report = r; });
    ASSERT_TRUE(report);
    EXPECT_EQ(report->flatColors, 3);
    EXPECT_EQ(report->requested, 3);
    ASSERT_EQ(result.layers.size(), 1u);
    EXPECT_EQ(report->produced, 1);
    EXPECT_EQ(shapeOfColor(result.layers[0].color), 1);
    // One ground colour dropped and the ground visible: no extra; the colours the separation did not
    // return as masks (3 sought; red plus one ground mask came back) count as merged.
    EXPECT_EQ(report->extraSubstrate, 0);
    EXPECT_EQ(report->mergedSimilar, 3 - (report->produced + 1));
}

TEST(SeparationRun, DroppedColourBeyondAnInvisibleGroundCountsAsExtra) {
    // Red, blue and a light grey 40 below white in every channel: three flat colours lower the 4 sought to
    // 3. A grey is the colour nearest to white (RGB distance 69.3, within 70) and is dropped, but no pixel
    // lies within 24 of white, so the ground does not count as visible: the drop is an extra one.
    auto pic = picture(kW, kH, [](int x, int) { return x < 70 ? kRed : x < 140 ? kBlue : RGB{215, 215, 215}; });
    StencilEngine engine;
    std::optional<SeparationReport> report;
    auto result = StencilComputation::runSeparation(engine, pic, kW, kH, logoSettings(),
                                                    [&](const SeparationReport& r) { report = r; });
    ASSERT_TRUE(report);
    EXPECT_EQ(report->flatColors, 3);
    EXPECT_EQ(report->extraSubstrate, 1);
    EXPECT_EQ(report->produced, int(result.layers.size()));
    std::set<int> shapes;
    for (const auto& l : result.layers) shapes.insert(shapeOfColor(l.color));
    EXPECT_TRUE(shapes.count(1) && shapes.count(2));
}

TEST(SeparationRun, WorkSizeThatDoesNotMatchThePictureIsSurvived) {
    // The caller should pass the picture's own size; other sizes must neither crash nor read out of
    // bounds, in every mode that touches the masks.
    const auto pic = logo();
    const std::vector<std::pair<int, int>> sizes = {{100, 50}, {kW * 2, kH}, {kW, kH + 1}, {0, 0}, {-3, 7}, {3, 3}};
    for (const auto& [w, h] : sizes) {
        for (bool bleach : {false, true}) {
            SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + (bleach ? " bleach" : ""));
            StencilEngine engine;
            auto settings = logoSettings();
            settings.splitMode = true;
            settings.isAdhesive = true;
            settings.isBleachMode = bleach;
            std::optional<SeparationReport> report;
            auto result = StencilComputation::runSeparation(engine, pic, w, h, settings,
                                                            [&](const SeparationReport& r) { report = r; });
            EXPECT_EQ(result.workWidth, w);
            EXPECT_EQ(result.workHeight, h);
            EXPECT_EQ(report.has_value(), !bleach);
            for (const auto& layer : result.layers) EXPECT_TRUE(layer.maskA);
            if (report) {
                // The uncovered-detail analysis needs the picture's own size; otherwise it gives zeros.
                EXPECT_EQ(report->substrateSharePercent, 0);
                EXPECT_EQ(report->lostDarkCount, 0);
            }
        }
    }
}

TEST(SeparationRun, BackgroundRemovalLeavesThePictureWhenNoSubjectAndTheAdhesiveMaskUsesTheOriginal) {
    struct NoSubject : ForegroundSegmenter {
        std::optional<ForegroundMap> foreground(const ImageRef&) const override { return std::nullopt; }
    };
    auto pic = picture(kW, kH, [](int x, int y) { return x < kW / 2 ? kRed : (y < kH / 2 ? kBlue : kGreen); });
    StencilEngine engine;
    auto settings = logoSettings();
    const auto plain = StencilComputation::runSeparation(engine, pic, kW, kH, settings);
    // No subject found: the picture stays as it is, the colour count is still raised by one.
    settings.removeBackground = true;
    const auto none =
        StencilComputation::runSeparation(engine, pic, kW, kH, settings, {}, {}, std::make_shared<NoSubject>());
    ASSERT_EQ(none.layers.size(), plain.layers.size());
    for (size_t i = 0; i < plain.layers.size(); ++i) {
        EXPECT_EQ(none.layers[i].color, plain.layers[i].color);
        EXPECT_EQ(*none.layers[i].maskA, *plain.layers[i].maskA);
    }
    // With a subject, the layers see the replaced background but the adhesive mask the picture as passed.
    settings.isAdhesive = true;
    const auto removed =
        StencilComputation::runSeparation(engine, pic, kW, kH, settings, {}, {}, std::make_shared<LeftHalfSegmenter>());
    ASSERT_EQ(removed.layers.size(), 1u);
    EXPECT_EQ(shapeOfColor(removed.layers[0].color), 1);
    EXPECT_EQ(removed.masterAdhesiveMask, StencilEngine::generateAdhesiveMasterMask(pic));
}

TEST(SeparationRun, SingleMaskIsKeptAndMinContourPointsHasNoEffect) {
    // A plain white picture separates into one mask; with a single mask nothing is dropped as ground.
    StencilEngine engine;
    auto white = uniform(60, 40, kWhite);
    auto single = StencilComputation::runSeparation(engine, white, 60, 40, logoSettings());
    ASSERT_EQ(single.layers.size(), 1u);
    EXPECT_EQ(single.layers[0].color, StencilColor(255, 255, 255));

    auto settings = logoSettings();
    settings.tracingEngine = TracingEngine::visionPoly;
    auto a = StencilComputation::runSeparation(engine, logo(), kW, kH, settings);
    settings.minContourPoints = 100000;
    auto b = StencilComputation::runSeparation(engine, logo(), kW, kH, settings);
    ASSERT_EQ(a.layers.size(), b.layers.size());
    for (size_t i = 0; i < a.layers.size(); ++i) {
        EXPECT_EQ(*a.layers[i].maskA, *b.layers[i].maskA);
        ASSERT_EQ(a.layers[i].pathsA.size(), b.layers[i].pathsA.size());
        for (size_t j = 0; j < a.layers[i].pathsA.size(); ++j)
            EXPECT_EQ(a.layers[i].pathsA[j].elements().size(), b.layers[i].pathsA[j].elements().size());
    }
}
