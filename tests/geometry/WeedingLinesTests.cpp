#include "StencilCore/geometry/WeedingLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace stencil {

static void PrintTo(const WeedingSegment& s, std::ostream* os) {
    *os << "(" << s.x1 << ", " << s.y1 << ", " << s.x2 << ", " << s.y2 << ")";
}

namespace {

using StencilExporter::createCrosshairPolygon;
using StencilExporter::weedingSegments;

Path line(Point a, Point b) {
    PathBuilder builder;
    builder.moveTo(a);
    builder.lineTo(b);
    return builder.build();
}

std::vector<WeedingSegment> horizontalAt(const std::vector<WeedingSegment>& segments, double y) {
    std::vector<WeedingSegment> result;
    for (const auto& s : segments)
        if (s.y1 == y && s.y2 == y && s.x1 != s.x2) result.push_back(s);
    return result;
}

TEST(WeedingLinesTest, EmptyFilmGivesFullGridLinesOverTheMargins) {
    const auto segments = weedingSegments({}, 1, 1, 0, 0, 100, 100, 10, 30, 1, 5);
    const std::vector<WeedingSegment> expected{
        {0, 40, 100, 40}, {0, 70, 100, 70}, {40, 0, 40, 100}, {70, 0, 70, 100}};
    EXPECT_EQ(segments, expected);
}

TEST(WeedingLinesTest, UnusableSizesGiveNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double width, height, grid;
    };
    const Case cases[] = {
        {"zero grid", 100, 100, 0},      {"negative grid", 100, 100, -30}, {"zero width", 0, 100, 30},
        {"negative height", 100, -1, 30}, {"NaN grid", 100, 100, nan},      {"infinite width", inf, 100, 30},
        // 6330 x 6330 raster pixels = 40,068,900 > 39,999,999.
        {"sheet above raster cap", 2110, 2110, 30},
        // The product would overflow a 32-bit int if it were taken after conversion.
        {"absurd sheet", 1e12, 1e12, 30},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(weedingSegments({}, 1, 1, 0, 0, c.width, c.height, 10, c.grid, 1, 5).empty()) << c.name;
    }
}

TEST(WeedingLinesTest, LargeSheetBelowRasterCapIsProcessed) {
    // 6000 x 6000 = 36,000,000 raster pixels.
    const auto segments = weedingSegments({}, 1, 1, 0, 0, 2000, 2000, 10, 30, 1, 5);
    ASSERT_FALSE(segments.empty());
    EXPECT_EQ(segments.front(), (WeedingSegment{0, 40, 2000, 40}));
    // Lines at 40, 70, ..., 1960 (1990 is not below 2000 - 10) in each direction.
    EXPECT_EQ(segments.size(), 2u * 65u);
}

TEST(WeedingLinesTest, GridLineStopsAtACrossingCut) {
    // A vertical cut at x = 50 mm across the sheet, given in 0.5 mm pixels. gap 2 mm.
    // Raster pixels (3 per mm) whose centre lies within 0.6 mm of x = 50 are cut, within 2 mm band.
    // Samples on the line at y = 40: 48.0 .. 49.0 band, 49.5 .. 50.5 cut, 51.0 .. 51.5 band.
    const PathList paths{line({100, -10}, {100, 210})};
    const auto segments = weedingSegments(paths, 0.5, 0.5, 0, 0, 100, 100, 10, 30, 2, 5);
    const std::vector<WeedingSegment> expected{{0, 40, 49.25, 40}, {50.75, 40, 100, 40}};
    EXPECT_EQ(horizontalAt(segments, 40), expected);
    // The vertical lines run parallel to the cut, 10 mm and more away: untouched.
    EXPECT_NE(std::find(segments.begin(), segments.end(), WeedingSegment{40, 0, 40, 100}), segments.end());
    EXPECT_NE(std::find(segments.begin(), segments.end(), WeedingSegment{70, 0, 70, 100}), segments.end());
}

TEST(WeedingLinesTest, GridLinePassingNearACutIsInterrupted) {
    // A horizontal cut from x = 20 to 60 mm at y = 41.5 mm, 1.5 mm below the grid line at y = 40:
    // the line meets the 2 mm band but not the cut. Raster row 120 has its centre at 40.17 mm, so with
    // the round caps the band reaches the samples x = 19.0 ... 61.0 (pixel centres 19.17 ... 61.17 mm).
    // The 0 ... 18.5 piece is shorter than 20 mm.
    const PathList paths{line({20, 41.5}, {60, 41.5})};
    const auto segments = weedingSegments(paths, 1, 1, 0, 0, 100, 100, 10, 30, 2, 20);
    const std::vector<WeedingSegment> expected{{61.5, 40, 100, 40}};
    EXPECT_EQ(horizontalAt(segments, 40), expected);

    const auto shortKept = weedingSegments(paths, 1, 1, 0, 0, 100, 100, 10, 30, 2, 5);
    const std::vector<WeedingSegment> both{{0, 40, 18.5, 40}, {61.5, 40, 100, 40}};
    EXPECT_EQ(horizontalAt(shortKept, 40), both);
}

TEST(WeedingLinesTest, LongBandAtAShallowCrossingIsRemoved) {
    // A cut from (0, 30) to (100, 50) crosses the grid line y = 40 at a shallow angle. On raster row 120
    // (centre y = 40.17) the pixel centres within 2 mm of the cut span x = 40.63 ... 61.03 and those
    // within 0.6 mm x = 47.77 ... 53.89. The band stretches next to the crossing (41 ... 47.5 and
    // 54 ... 60.5, 7 mm each) exceed 1.7 x gap = 3.4 mm and are removed, so the pieces end at the last
    // free samples without reaching the cut.
    const PathList paths{line({0, 30}, {100, 50})};
    const auto segments = weedingSegments(paths, 1, 1, 0, 0, 100, 100, 10, 30, 2, 5);
    const std::vector<WeedingSegment> expected{{0, 40, 40.5, 40}, {61, 40, 100, 40}};
    EXPECT_EQ(horizontalAt(segments, 40), expected);
}

TEST(WeedingLinesTest, ContourOffsetAndScaleApply) {
    // The same vertical cut as above, given in its own units and moved by the offset.
    const PathList paths{line({0, -10}, {0, 210})};
    const auto segments = weedingSegments(paths, 0.5, 0.5, 50, 0, 100, 100, 10, 30, 2, 5);
    const std::vector<WeedingSegment> expected{{0, 70, 49.25, 70}, {50.75, 70, 100, 70}};
    EXPECT_EQ(horizontalAt(segments, 70), expected);
}

TEST(WeedingLinesTest, NonFiniteContourIsLeftOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const PathList paths{line({nan, 0}, {10, 10})};
    const auto segments = weedingSegments(paths, 1, 1, 0, 0, 100, 100, 10, 30, 1, 5);
    EXPECT_EQ(segments.size(), 4u);
}

TEST(WeedingLinesTest, GridFinerThanTheRasterGivesNothing) {
    // A tiny grid spacing or an unbounded margin would ask for more lines than raster rows.
    EXPECT_TRUE(weedingSegments({}, 1, 1, 0, 0, 100, 100, 10, 1e-9, 1, 5).empty());
    EXPECT_TRUE(weedingSegments({}, 1, 1, 0, 0, 100, 100, -std::numeric_limits<double>::infinity(), 30, 1, 5)
                    .empty());
}

TEST(WeedingLinesTest, ParameterStructMatchesPositionalCall) {
    StencilExporter::WeedingParameters parameters;
    parameters.totalWidthMM = 100;
    parameters.totalHeightMM = 100;
    parameters.marginMM = 10;
    parameters.gridMM = 30;
    EXPECT_EQ(weedingSegments({}, parameters), weedingSegments({}, 1, 1, 0, 0, 100, 100, 10, 30, 0.5, 0));
}

TEST(CrosshairPolygonTest, TwelvePointsAroundTheCentre) {
    const std::vector<Point> expected{{9, 6},  {11, 6},  {11, 9}, {14, 9}, {14, 11}, {11, 11},
                                      {11, 14}, {9, 14}, {9, 11}, {6, 11}, {6, 9},   {9, 9}};
    EXPECT_EQ(createCrosshairPolygon({10, 10}, 8, 2), expected);
}

} // namespace
} // namespace stencil
