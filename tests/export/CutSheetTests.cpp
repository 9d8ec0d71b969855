// Layout of one film's sheet: how much the knife cuts, where the registration marks and the engraved
// label sit.

#include <gtest/gtest.h>

#include <cmath>

#include "ExportTestSupport.h"
#include "StencilCore/export/CutSheet.h"
#include "StencilCore/model/FormatLayout.h"

namespace stencil {
namespace {

using namespace exporttest;

Path square(double x, double y, double side) {
    PathBuilder b;
    b.addPolygon({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
    return b.build();
}

Path circle(Point centre, double radius) {
    PathBuilder b;
    addCircle(b, centre, radius, true);
    return b.build();
}

TEST(CutSheetTests, CutLengthIsTheMotifOutlineInSheetMillimetres) {
    // A circle drawn as four cubic arcs strays at most 0.028 % of its radius from the true circle, and the
    // length is measured on chords within the flattening tolerance of the arcs: both bound the error
    // against 2 pi r.
    const double circleTolerance = 2 * M_PI * (CutGeometry::kChordToleranceMM + 2.8e-4 * 15);
    struct Case {
        const char* name;
        PathList paths;
        double motifW, motifH;  // the picture is 100 x 100 px
        double expectedMM, toleranceMM;
    };
    const Case cases[] = {
        {"square 40 px at 0.5 mm/px", {square(30, 30, 40)}, 50, 50, 4 * 20, 1e-9},
        {"square stretched to 1 x 0.5 mm/px", {square(30, 30, 40)}, 100, 50, 2 * 40 + 2 * 20, 1e-9},
        {"square with a square hole", {square(10, 10, 60), square(30, 30, 20)}, 50, 50, (240 + 80) * 0.5, 1e-9},
        {"two separate squares", {square(5, 5, 20), square(60, 60, 30)}, 100, 100, 80 + 120, 1e-9},
        {"circle r 30 px at 0.5 mm/px", {circle({50, 50}, 30)}, 50, 50, 2 * M_PI * 15, circleTolerance},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CutSheet::Options o;
        o.imageWidthPx = o.imageHeightPx = 100;
        o.motifWidthMM = c.motifW;
        o.motifHeightMM = c.motifH;
        o.marginMM = 20;
        // Frame, crosses, label and weeding lines are cut too, but are not the motif's length.
        o.engraveLabel = "Test 01";
        o.weedingLines = true;
        o.weedingGridMM = 10;
        const CutSheet sheet = CutSheet::build(c.paths, o);
        ASSERT_EQ(sheet.marks.size(), 4u);
        ASSERT_FALSE(sheet.weed.empty());
        EXPECT_NEAR(sheet.cutLengthMM(), c.expectedMM, c.toleranceMM);
    }
    EXPECT_EQ(CutSheet{}.cutLengthMM(), 0);
}

TEST(CutSheetTests, MarksSitHalfTheMarginOutFromTheMotifCorners) {
    CutSheet::Options o;
    o.imageWidthPx = 200;
    o.imageHeightPx = 120;
    o.motifWidthMM = 100;
    o.motifHeightMM = 60;
    o.marginMM = 20;
    o.passmarkSizeMM = 8;
    o.holeDiameterMM = 5;
    const PathList paths = {square(50, 20, 40)};
    // In sheet millimetres the motif starts at (20, 20); marks lie 10 mm out from its corners.
    const std::vector<Point> expected = {{10, 10}, {130, 10}, {10, 90}, {130, 90}};
    const FormatLayout layout = FormatLayout::compute(100, 60, 100, 60, 20, 4, true);
    ASSERT_EQ(layout.passmarkCenters.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(layout.passmarkCenters[i].x + 20, expected[i].x);
        EXPECT_DOUBLE_EQ(layout.passmarkCenters[i].y + 20, expected[i].y);
    }

    o.passTypeHole = true;
    const CutSheet holes = CutSheet::build(paths, o);
    EXPECT_TRUE(holes.marks.empty());
    ASSERT_EQ(holes.holes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_DOUBLE_EQ(holes.holes[i].center.x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(holes.holes[i].center.y, expected[i].y) << i;
        EXPECT_DOUBLE_EQ(holes.holes[i].diameterMM, 5);
    }

    o.passTypeHole = false;
    const CutSheet crosses = CutSheet::build(paths, o);
    EXPECT_TRUE(crosses.holes.empty());
    ASSERT_EQ(crosses.marks.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const Rect r = crosses.marks[i].bounds();
        EXPECT_NEAR(r.x + r.width / 2, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(r.y + r.height / 2, expected[i].y, 1e-9) << i;
        EXPECT_NEAR(r.width, 8, 1e-9);
        EXPECT_NEAR(r.height, 8, 1e-9);
    }

    // A drill hole never grows beyond the margin it sits in.
    o.passTypeHole = true;
    o.holeDiameterMM = 50;
    const CutSheet clamped = CutSheet::build(paths, o);
    ASSERT_EQ(clamped.holes.size(), 4u);
    EXPECT_DOUBLE_EQ(clamped.holes[0].diameterMM, 20);
}

TEST(CutSheetTests, LabelSitsInTheBottomMarginRightOfTheCornerMark) {
    struct Case {
        double margin, markSize, textHeight;
    };
    // Text height: 0.3 x the margin, within 2 ... 6 mm.
    const Case cases[] = {{20, 8, 6}, {10, 8, 3}, {5, 2, 2}, {30, 12, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.margin);
        CutSheet::Options o;
        o.imageWidthPx = o.imageHeightPx = 100;
        o.motifWidthMM = 100;
        o.motifHeightMM = 80;
        o.marginMM = c.margin;
        o.passmarkSizeMM = c.markSize;
        o.engraveLabel = "Tiger · 01 · Rot";
        const CutSheet sheet = CutSheet::build({square(10, 10, 50)}, o);
        ASSERT_EQ(sheet.engrave.size(), 1u);
        const SheetText& label = sheet.engrave[0];
        EXPECT_EQ(label.text, o.engraveLabel);
        EXPECT_DOUBLE_EQ(label.heightMM, c.textHeight);
        // Vertically centred in the bottom margin, below the motif: as far from the motif as from the edge.
        const double motifBottom = c.margin + 80;
        const Rect box = label.extent();
        EXPECT_NEAR(box.y - motifBottom, sheet.heightMM - box.maxY(), 1e-9);
        EXPECT_GE(box.y, motifBottom + CutSheet::kEngraveClearanceMM - 1e-9);
        // Clear of the bottom-left mark (in sheet millimetres the motif starts at the margin), yet near
        // the left edge: a label is read from the left.
        const FormatLayout layout = FormatLayout::compute(100, 80, 100, 80, c.margin, c.markSize / 2, true);
        ASSERT_EQ(layout.passmarkCenters.size(), 4u);
        const Point bottomLeft{layout.passmarkCenters[2].x + c.margin, layout.passmarkCenters[2].y + c.margin};
        EXPECT_GT(bottomLeft.y, motifBottom);
        EXPECT_GE(label.baseline.x, bottomLeft.x + c.markSize / 2);
        EXPECT_LE(label.baseline.x, c.margin + c.markSize);
    }
    // No room for a label in a margin under 4 mm: it is left out, and the sheet says so.
    CutSheet::Options o;
    o.imageWidthPx = o.imageHeightPx = 100;
    o.marginMM = 3.9;
    o.engraveLabel = "x";
    const CutSheet narrow = CutSheet::build({square(10, 10, 50)}, o);
    EXPECT_TRUE(narrow.engrave.empty());
    EXPECT_TRUE(narrow.engraveLeftOut);
    o.marginMM = 4;
    const CutSheet enough = CutSheet::build({square(10, 10, 50)}, o);
    EXPECT_EQ(enough.engrave.size(), 1u);
    EXPECT_FALSE(enough.engraveLeftOut);
}

}  // namespace
}  // namespace stencil
