#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "LayerFixtures.h"
#include "StencilCore/engine/WorkshopAnalysis.h"
#include "StencilCore/model/SprayGun.h"

using namespace stencil;
using namespace stencil::testing;
namespace SA = stencil::StencilAnalysis;

namespace {

FlagGrid flagsOf(const MaskBytes& mask) {
    FlagGrid flags(mask.size());
    for (std::size_t i = 0; i < mask.size(); ++i) flags[i] = mask[i] == 255;
    return flags;
}

// Two openings (rows y0..y1) with a vertical film web of `web` pixels between them, framed by
// thick film: opening A at columns 3..12, the web at 13..12+web, opening B from 13+web to 26.
MaskBytes twoOpenings(int web, int y0, int y1, int w = 30, int h = 20) {
    return maskWhere(w, h, [=](int x, int y) {
        if (y < y0 || y > y1) return false;
        return (x >= 3 && x <= 12) || (x >= 13 + web && x <= 26);
    });
}

}  // namespace

TEST(WorkshopAnalysisTest, BoxBlurRunningSum) {
    // One row: window of 3 with clamped edges.
    const std::vector<float> row = {3, 0, 0, 6};
    const auto blurred = SA::boxBlur(row, 4, 1, 1, 1);
    ASSERT_EQ(blurred.size(), 4u);
    EXPECT_FLOAT_EQ(blurred[0], 2.0f);  // 3, 3, 0
    EXPECT_FLOAT_EQ(blurred[1], 1.0f);  // 3, 0, 0
    EXPECT_FLOAT_EQ(blurred[2], 2.0f);  // 0, 0, 6
    EXPECT_FLOAT_EQ(blurred[3], 4.0f);  // 0, 6, 6
    // A single bright pixel spreads over the 3 x 3 square, total preserved away from edges.
    std::vector<float> grid(49, 0);
    grid[24] = 9;
    const auto spot = SA::boxBlur(grid, 7, 7, 1, 1);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 7; ++x)
            EXPECT_FLOAT_EQ(spot[y * 7 + x], (std::abs(x - 3) <= 1 && std::abs(y - 3) <= 1) ? 1.0f : 0.0f);
    // A radius far beyond the size averages with the clamped edge samples.
    const auto wide = SA::boxBlur(row, 4, 1, 1000, 1);
    EXPECT_NEAR(wide[0], (3 * 1001 + 0 + 0 + 6 * 998) / 2001.0, 1e-3);
    // The largest radius: every output is the mean of the two edge samples.
    for (float v : SA::boxBlur(row, 4, 1, std::numeric_limits<int>::max(), 1)) EXPECT_NEAR(v, 4.5, 1e-3);
}

TEST(WorkshopAnalysisTest, BoxBlurLeavesInputForNoOpArguments) {
    const std::vector<float> grid = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(SA::boxBlur(grid, 3, 2, 0, 2), grid);
    EXPECT_EQ(SA::boxBlur(grid, 3, 2, 2, 0), grid);
    EXPECT_EQ(SA::boxBlur(grid, 4, 2, 1, 1), grid) << "size mismatch";
    EXPECT_EQ(SA::boxBlur(grid, 0, 6, 1, 1), grid);
}

TEST(WorkshopAnalysisTest, ThinCheckRadius) {
    struct Case {
        double minWeb, mmPerPx;
        int expected;
    };
    const std::vector<Case> cases = {
        {1.5, 0.2, 2},
        {1.2, 1.0, 1},   // below 1 gives 1
        {0, 0.25, 1},
        {10, 0.1, 34},   // (70.71 - 1) x 0.5 = 34.86
        {std::nan(""), 0.2, 1},
        {1e300, 1e-300, 100000000},
        {1.5, 0, 100000000},  // scale floored at 1e-9, result capped
    };
    for (const Case& c : cases) EXPECT_EQ(SA::thinCheckRadius(c.minWeb, c.mmPerPx), c.expected) << c.minWeb << " " << c.mmPerPx;
}

TEST(WorkshopAnalysisTest, ThinFoilFindsNarrowWebsOnly) {
    const int w = 30, h = 20;
    for (int web : {1, 2, 3}) {
        SCOPED_TRACE(web);
        const MaskBytes mask = twoOpenings(web, 3, 16);
        const FlagGrid thin = SA::thinFoil(flagsOf(mask), w, h, 1);
        ASSERT_EQ(thin.size(), static_cast<std::size_t>(w * h));
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // Webs of 1 or 2 pixels are thin along their whole length; the frame is thick.
                const bool inWeb = x >= 13 && x < 13 + web && y >= 3 && y <= 16;
                EXPECT_EQ(thin[y * w + x] != 0, inWeb && web < 3) << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(SA::thinFoil({}, 0, 0, 1).empty());
    EXPECT_TRUE(SA::thinFoil(FlagGrid(5, 0), 2, 2, 1).empty());
}

TEST(WorkshopAnalysisTest, WeakSpotCellsAndGroups) {
    const int w = 40, h = 40;
    auto grid = [&](const std::function<bool(int, int)>& thinAt) {
        FlagGrid thin(w * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) thin[y * w + x] = thinAt(x, y);
        return thin;
    };
    // Five thin pixels per cell: no weak spot.
    EXPECT_TRUE(SA::findWeakSpots(grid([](int x, int y) { return x == 13 && y >= 5 && y <= 14; }), w, h).empty());
    // Seven per cell in two cells on top of each other: one spot at the weighted centre.
    auto vertical = SA::findWeakSpots(grid([](int x, int y) { return x == 13 && y >= 3 && y <= 16; }), w, h);
    ASSERT_EQ(vertical.size(), 1u);
    EXPECT_EQ(vertical[0].weight, 14);
    EXPECT_DOUBLE_EQ(vertical[0].position.x, 15);
    EXPECT_DOUBLE_EQ(vertical[0].position.y, 10);
    // Cells (0, 0) with 6 and (1, 1) with 10 thin pixels touch only at a corner: one group.
    auto corner = SA::findWeakSpots(grid([](int x, int y) { return (y == 2 && x < 6) || (y == 15 && x >= 10 && x < 20); }), w, h);
    ASSERT_EQ(corner.size(), 1u);
    EXPECT_EQ(corner[0].weight, 16);
    EXPECT_DOUBLE_EQ(corner[0].position.x, (5 * 6 + 15 * 10) / 16.0);
    EXPECT_DOUBLE_EQ(corner[0].position.y, (5 * 6 + 15 * 10) / 16.0);
    // Cells (0, 0) and (2, 0) are apart: two groups in cell order.
    auto apart = SA::findWeakSpots(grid([](int x, int y) { return y == 2 && (x < 6 || (x >= 20 && x < 28)); }), w, h);
    ASSERT_EQ(apart.size(), 2u);
    EXPECT_EQ(apart[0].weight, 6);
    EXPECT_EQ(apart[1].weight, 8);
    // Partial cells at the right and bottom edges count too.
    auto edge = SA::findWeakSpots(FlagGrid(15 * 15, 1), 15, 15);
    ASSERT_EQ(edge.size(), 1u);
    EXPECT_EQ(edge[0].weight, 225);
}

TEST(WorkshopAnalysisTest, OpenGridIsTheUnionOfFittingMasks) {
    // Four pixels; only 255 counts as open.
    const MaskBytes a = {255, 0, 254, 0};
    const MaskBytes b = {0, 255, 0, 128};
    struct Case {
        const char* name;
        MaskBytes maskA, maskB;
        FlagGrid expected;
    };
    const std::vector<Case> cases = {
        {"A alone", a, {}, {1, 0, 0, 0}},
        {"A and B", a, b, {1, 1, 0, 0}},
        {"B of the wrong size is left out", a, {255, 255, 255}, {1, 0, 0, 0}},
        {"A of the wrong size opens nothing", {255, 255}, b, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SA::openGrid(layerWith(rgb(0, 0, 0), c.maskA, c.maskB), 4), c.expected) << c.name;
    }
    // The workshop figures count the same union: 2 open pixels at 1 mm per pixel.
    const WorkshopAnalysis analysis = SA::computeWorkshop({layerWith(rgb(0, 0, 0), a, b)}, 2, 2, 1.0, 1.2, 10, 0.35);
    ASSERT_EQ(analysis.layers.size(), 1u);
    EXPECT_DOUBLE_EQ(analysis.layers[0].areaMM2, 2);
}

TEST(WorkshopAnalysisTest, RiskOfSprayingOrder) {
    const int w = 20, h = 20;
    const MaskBytes block = maskWhere(w, h, rect(0, 0, 9, 9));  // 100 pixels
    const StencilLayer dark = layerWith(rgb(0, 0, 0), block);
    const StencilLayer light = layerWith(rgb(200, 200, 200), block);

    const WorkshopAnalysis single = SA::computeWorkshop({dark}, w, h, 0.25, 1.2, 20, 0.35);
    EXPECT_EQ(single.riskCurrent, 0);
    EXPECT_EQ(single.riskSuggested, 0);
    ASSERT_EQ(single.layers.size(), 1u);
    EXPECT_EQ(single.layers[0].oversprayMM2, 0);

    const WorkshopAnalysis darkFirst = SA::computeWorkshop({dark, light}, w, h, 0.25, 1.2, 20, 0.35);
    EXPECT_DOUBLE_EQ(darkFirst.riskCurrent, 6.25);
    EXPECT_EQ(darkFirst.riskSuggested, 0);
    EXPECT_EQ(darkFirst.fanMM, 20);

    const WorkshopAnalysis lightFirst = SA::computeWorkshop({light, dark}, w, h, 0.25, 1.2, 20, 0.35);
    EXPECT_EQ(lightFirst.riskCurrent, 0);

    // 25 luma apart is not enough.
    const StencilLayer slightlyLighter = layerWith(rgb(25, 25, 25), block);
    EXPECT_EQ(SA::computeWorkshop({dark, slightlyLighter}, w, h, 0.25, 1.2, 20, 0.35).riskCurrent, 0);
}

TEST(WorkshopAnalysisTest, AreaAndPaintVolume) {
    // 100 x 100 open pixels at 1 mm per pixel: 10,000 mm².
    const int w = 100, h = 100;
    const StencilLayer full = layerWith(rgb(10, 20, 30), MaskBytes(w * h, 255));
    // Without a chosen gun the analysis assumes the default nozzle, which sprays the reference rate:
    // 0.004 ml per cm², plus 20 % overspray.
    const WorkshopAnalysis medium = SA::computeWorkshop({full}, w, h, 1.0, 1.2, 50, SprayGun::kDefaultNozzleMM);
    ASSERT_EQ(medium.layers.size(), 1u);
    EXPECT_DOUBLE_EQ(medium.layers[0].areaMM2, 10000);
    EXPECT_NEAR(medium.layers[0].ml, 10000 / 100 * 0.004 * 1.2, 1e-12);
    EXPECT_EQ(medium.layers[0].id, full.id());
    EXPECT_EQ(medium.layers[0].hex(), "#0A141E");
    const WorkshopAnalysis fine = SA::computeWorkshop({full}, w, h, 1.0, 1.2, 50, 0.15);
    EXPECT_NEAR(fine.layers[0].ml, 0.48 * 0.15 / 0.35, 1e-12);
    EXPECT_NEAR(fine.totalML(), fine.layers[0].ml, 0);
}

TEST(WorkshopAnalysisTest, EmptyAndMisfitLayersHaveZeroFigures) {
    const int w = 20, h = 10;
    const StencilLayer empty = layerWith(rgb(50, 50, 50), MaskBytes(w * h, 0));
    const StencilLayer misfit = layerWith(rgb(50, 50, 50), MaskBytes(w * h - 1, 255));
    const StencilLayer first = layerWith(rgb(0, 0, 0), MaskBytes(w * h, 255));
    const WorkshopAnalysis analysis = SA::computeWorkshop({first, empty, misfit}, w, h, 0.5, 1.2, 20, 0.35);
    ASSERT_EQ(analysis.layers.size(), 3u);
    for (std::size_t i : {1u, 2u}) {
        const WorkshopLayerInfo& info = analysis.layers[i];
        EXPECT_EQ(info.areaMM2, 0);
        EXPECT_EQ(info.ml, 0);
        EXPECT_EQ(info.oversprayMM2, 0);
        EXPECT_EQ(info.oversprayRatio, 0);
        EXPECT_EQ(info.thinCount, 0);
    }
    // Only misfit layers: zero figures in layer order, whatever the claimed size.
    const WorkshopAnalysis misfits = SA::computeWorkshop({misfit, empty}, 1 << 30, 1 << 30, 0.5, 1.2, 20, 0.35);
    ASSERT_EQ(misfits.layers.size(), 2u);
    EXPECT_EQ(misfits.layers[0].id, misfit.id());
    EXPECT_EQ(misfits.layers[1].r, 50);
    EXPECT_EQ(misfits.layers[1].areaMM2, 0);

    const WorkshopAnalysis none = SA::computeWorkshop({}, w, h, 0.5, 1.2, 33, 0.35);
    EXPECT_TRUE(none.layers.empty());
    EXPECT_TRUE(none.hotspots.empty());
    EXPECT_EQ(none.riskCurrent, 0);
    EXPECT_EQ(none.fanMM, 33);
}

TEST(WorkshopAnalysisTest, ZeroMotifWidthGivesEmptyFigures) {
    const int w = 20, h = 10;
    const StencilLayer layer = layerWith(rgb(0, 0, 0), MaskBytes(w * h, 255));
    for (double scale : {0.0, -1.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
        const WorkshopAnalysis analysis = SA::computeWorkshop({layer, layer}, w, h, scale, 1.2, 20, 0.35);
        EXPECT_TRUE(analysis.layers.empty()) << scale;
        EXPECT_EQ(analysis.riskCurrent, 0);
        EXPECT_EQ(analysis.fanMM, 20);
        const auto findings = SA::layerFindings({layer}, w, h, scale);
        ASSERT_EQ(findings.size(), 1u);
        EXPECT_EQ(findings[0], LayerFinding{});
    }
}

TEST(WorkshopAnalysisTest, OversprayReachesEarlierLayersWithinTheFanRadius) {
    const int w = 20, h = 10;
    const StencilLayer left = layerWith(rgb(0, 0, 0), maskWhere(w, h, rect(0, 0, 9, 9)));
    const StencilLayer right = layerWith(rgb(90, 90, 90), maskWhere(w, h, rect(12, 0, 19, 9)));
    // Radius floor(0.06 x 55 / 1) = 3: columns 9...11 are reached, only column 9 was sprayed before.
    const WorkshopAnalysis analysis = SA::computeWorkshop({left, right}, w, h, 1.0, 1.2, 55, 0.35);
    ASSERT_EQ(analysis.layers.size(), 2u);
    EXPECT_EQ(analysis.layers[0].oversprayMM2, 0);
    EXPECT_DOUBLE_EQ(analysis.layers[1].oversprayMM2, 10);
    EXPECT_DOUBLE_EQ(analysis.layers[1].oversprayRatio, 10.0 / 80.0);
    // A tiny fan still reaches one pixel (radius at least 1): column 11 is not painted, nothing.
    EXPECT_EQ(SA::computeWorkshop({left, right}, w, h, 1.0, 1.2, 1, 0.35).layers[1].oversprayMM2, 0);
    // A huge fan is capped at 60 pixels and reaches all of the left block.
    EXPECT_DOUBLE_EQ(SA::computeWorkshop({left, right}, w, h, 1.0, 1.2, 1e9, 0.35).layers[1].oversprayMM2, 100);
}

TEST(WorkshopAnalysisTest, ThinWebsBecomeWeakSpots) {
    const int w = 30, h = 20;
    // A 1 pixel web of 14 rows: 7 thin pixels in each of two stacked cells -> one weak spot.
    const StencilLayer webbed = layerWith(rgb(0, 0, 0), twoOpenings(1, 3, 16));
    // Webs of 10 rows give only 5 thin pixels per cell -> nothing.
    const StencilLayer shortWeb = layerWith(rgb(0, 0, 0), twoOpenings(1, 5, 14));
    const WorkshopAnalysis analysis = SA::computeWorkshop({shortWeb, webbed}, w, h, 1.0, 1.2, 10, 0.35);
    ASSERT_EQ(analysis.layers.size(), 2u);
    EXPECT_EQ(analysis.layers[0].thinCount, 0);
    EXPECT_EQ(analysis.layers[1].thinCount, 1);
    ASSERT_EQ(analysis.hotspots.size(), 1u);
    EXPECT_DOUBLE_EQ(analysis.hotspots[0].x, 15);
    EXPECT_DOUBLE_EQ(analysis.hotspots[0].y, 10);
}

TEST(WorkshopAnalysisTest, HotspotsAreHeaviestFirstAndCapped) {
    // Every other cell holds a 1 pixel web of 6 pixels between two short openings.
    const int cells = 42, w = cells * 10, h = cells * 10;
    auto pattern = [](int length) {
        return [length](int x, int y) {
            const int cx = x / 10, cy = y / 10, lx = x % 10, ly = y % 10;
            if (cx % 2 || cy % 2) return false;
            return (ly == 4 || ly == 6) && lx >= 2 && lx < 2 + length;
        };
    };
    const StencilLayer many = layerWith(rgb(0, 0, 0), maskWhere(w, h, pattern(6)));
    // The second layer's webs are longer (8 thin pixels) but only in a few cells.
    const StencilLayer heavy = layerWith(rgb(0, 0, 0), maskWhere(w, h, [&](int x, int y) {
        return x < 60 && y < 20 && pattern(8)(x, y);
    }));
    const WorkshopAnalysis analysis = SA::computeWorkshop({many, heavy}, w, h, 1.0, 1.2, 10, 0.35);
    ASSERT_EQ(analysis.layers.size(), 2u);
    EXPECT_EQ(analysis.layers[0].thinCount, 21 * 21);
    EXPECT_EQ(analysis.layers[1].thinCount, 3);
    ASSERT_EQ(analysis.hotspots.size(), 400u);
    // The heavy layer's spots first, in the order they were found, then the first layer's in cell order.
    const std::vector<Point> expectedStart = {{5, 5}, {25, 5}, {45, 5}, {5, 5}, {25, 5}};
    for (std::size_t k = 0; k < expectedStart.size(); ++k) EXPECT_EQ(analysis.hotspots[k], expectedStart[k]) << k;
    // The last kept spot is the first layer's 397th in cell order.
    const int index = 396;  // 0-based among the first layer's spots
    EXPECT_EQ(analysis.hotspots.back(), (Point{(2 * (index % 21) + 0.5) * 10, (2 * (index / 21) + 0.5) * 10}));
}

namespace {

// 20 x 20 film with a square ring opening (rows/columns 4...15) around a film island (7...12),
// which a film web at row 9, columns 4...6 holds to the outer film.
MaskBytes ringWithWeb() {
    return maskWhere(20, 20, [](int x, int y) {
        const bool ring = x >= 4 && x <= 15 && y >= 4 && y <= 15;
        const bool island = x >= 7 && x <= 12 && y >= 7 && y <= 12;
        const bool web = y == 9 && x >= 4 && x <= 6;
        return ring && !island && !web;
    });
}

MaskBytes opened(MaskBytes mask, const FlagGrid& changed) {
    for (std::size_t i = 0; i < mask.size(); ++i)
        if (changed[i]) mask[i] = 255;
    return mask;
}

}  // namespace

TEST(WorkshopAnalysisTest, ConnectionsToRestoreKeepsTheOnlyWeb) {
    const int w = 20, h = 20;
    const MaskBytes before = ringWithWeb();
    FlagGrid changed(w * h, 0);
    for (int x = 4; x <= 6; ++x) changed[9 * w + x] = 1;  // the web
    changed[1 * w + 1] = 1;                                // a harmless change in the outer film
    const MaskBytes after = opened(before, changed);
    const FlagGrid restore = SA::connectionsToRestore(before, after, changed, w, h);
    ASSERT_EQ(restore.size(), static_cast<std::size_t>(w * h));
    for (int i = 0; i < w * h; ++i) {
        const bool web = i / w == 9 && i % w >= 4 && i % w <= 6;
        EXPECT_EQ(restore[i] != 0, web) << i % w << "," << i / w;
    }
}

TEST(WorkshopAnalysisTest, ConnectionsToRestoreRestoresWholeGroups) {
    const int w = 20, h = 20;
    const MaskBytes before = ringWithWeb();
    // Only the web's middle pixel changes, together with a diagonal tail into the ring opening area
    // that is 8-connected to it: the whole group comes back.
    FlagGrid changed(w * h, 0);
    changed[9 * w + 5] = 1;
    changed[10 * w + 4] = 1;  // already open: part of the group by a corner
    const FlagGrid restore = SA::connectionsToRestore(before, opened(before, changed), changed, w, h);
    EXPECT_TRUE(restore[9 * w + 5]);
    EXPECT_TRUE(restore[10 * w + 4]);
    EXPECT_EQ(std::count(restore.begin(), restore.end(), 1), 2);
}

TEST(WorkshopAnalysisTest, ConnectionsToRestoreWithNothingCutLoose) {
    const int w = 20, h = 20;
    const MaskBytes before = ringWithWeb();
    FlagGrid changed(w * h, 0);
    changed[2 * w + 2] = changed[2 * w + 3] = 1;
    const FlagGrid restore = SA::connectionsToRestore(before, opened(before, changed), changed, w, h);
    EXPECT_EQ(std::count(restore.begin(), restore.end(), 1), 0);
    // Wrong sizes: all false.
    const FlagGrid misfit = SA::connectionsToRestore(before, MaskBytes(10, 0), changed, w, h);
    ASSERT_EQ(misfit.size(), static_cast<std::size_t>(w * h));
    EXPECT_EQ(std::count(misfit.begin(), misfit.end(), 1), 0);
    // An island that was loose before is not "lost" by the change.
    MaskBytes loose = ringWithWeb();
    for (int x = 4; x <= 6; ++x) loose[9 * w + x] = 255;
    FlagGrid nextToIsland(w * h, 0);
    nextToIsland[9 * w + 6] = 1;
    const FlagGrid none = SA::connectionsToRestore(loose, loose, nextToIsland, w, h);
    EXPECT_EQ(std::count(none.begin(), none.end(), 1), 0);
}

TEST(WorkshopAnalysisTest, ConnectionsToRestoreStopsAfterFourRounds) {
    // An opening (rows 2...6, columns 2...27) holds a film island (rows 3...5, columns 4...5) whose
    // web to the outer film (row 4, columns 2...3) is open in `after` without being a change, so the
    // island stays loose. Along row 4 changed pixels that were already open (columns 6, 8, ..., 14)
    // alternate with single loose film pixels: each round's restored group joins the next film pixel
    // to the loose piece, which brings the next group in.
    const int w = 30, h = 9;
    const MaskBytes before = maskWhere(w, h, [](int x, int y) {
        if (y < 2 || y > 6 || x < 2 || x > 27) return false;
        if (y >= 3 && y <= 5 && x >= 4 && x <= 5) return false;  // island
        if (y == 4 && (x == 2 || x == 3)) return false;          // web
        if (y == 4 && x >= 7 && x <= 13 && x % 2 == 1) return false;  // loose film pixels
        return true;
    });
    MaskBytes after = before;
    after[4 * w + 2] = after[4 * w + 3] = 255;
    FlagGrid changed(w * h, 0);
    for (int x = 6; x <= 14; x += 2) changed[4 * w + x] = 1;
    const FlagGrid restore = SA::connectionsToRestore(before, after, changed, w, h);
    ASSERT_EQ(restore.size(), static_cast<std::size_t>(w * h));
    for (int x = 6; x <= 14; x += 2) EXPECT_EQ(restore[4 * w + x] != 0, x <= 12) << "column " << x;
    EXPECT_EQ(std::count(restore.begin(), restore.end(), 1), 4);
}

TEST(WorkshopAnalysisTest, LayerFindingsCountTinyHolesAndInnerIslands) {
    const int w = 30, h = 30;
    const MaskBytes mask = maskWhere(w, h, [](int x, int y) {
        if (y == 0 && x <= 10) return true;                      // 11 px opening at the edge: tiny
        if (y == 5 && x >= 2 && x <= 13) return true;            // 12 px opening: not tiny
        if (x >= 27 && y <= 5) return !(x == 29 && y == 2);      // 17 px; leaves a 1 px film island at the edge
        const bool big = x >= 10 && x <= 25 && y >= 10 && y <= 25;
        const bool island = y == 15 && x >= 12 && x <= 22;        // 11 px film island inside: tiny
        return big && !island;
    });
    const auto open = std::count(mask.begin(), mask.end(), 255);
    const StencilLayer layer = layerWith(rgb(0, 0, 0), mask);
    const StencilLayer misfit = layerWith(rgb(0, 0, 0), MaskBytes(5, 255));
    const auto findings = SA::layerFindings({layer, misfit}, w, h, 0.25);  // m = 12 pixels
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_DOUBLE_EQ(findings[0].openRatio, static_cast<double>(open) / (w * h));
    EXPECT_EQ(findings[0].tinyHoles, 1);
    EXPECT_EQ(findings[0].tinyIslands, 1);
    EXPECT_EQ(findings[1], LayerFinding{});
    // At 0.1 mm per pixel m = 80: every opening but the big one is tiny.
    const auto fine = SA::layerFindings({layer}, w, h, 0.1);
    EXPECT_EQ(fine[0].tinyHoles, 3);
    EXPECT_TRUE(SA::layerFindings({}, w, h, 0.25).empty());
}
