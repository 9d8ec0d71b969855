#include "StencilCore/geometry/SubFoilSplitter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace stencil {
namespace {

using SubFoilSplitter::Opening;

Path rect(double x, double y, double w, double h) {
    PathBuilder b;
    b.addRect({x, y, w, h});
    return b.build();
}

// An opening built as the contour grouping builds it: a square box with its corners as edge samples.
Opening boxOpening(int64_t x, int64_t y, int64_t side, int64_t area) {
    Opening o;
    o.minX = x;
    o.minY = y;
    o.maxX = x + side;
    o.maxY = y + side;
    o.edge = {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
    o.area = area;
    return o;
}

std::vector<std::string> suffixes(const std::vector<SubFoilSplitter::FoilPart>& parts) {
    std::vector<std::string> result;
    for (const auto& part : parts) result.push_back(part.suffix);
    return result;
}

// A row of `count` squares of side 10, 100 pixels apart.
PathList squaresInARow(int count) {
    PathList paths;
    for (int i = 0; i < count; ++i) paths.push_back(rect(100.0 * i, 0, 10, 10));
    return paths;
}

StencilLayer layerWith(PathList pathsA, PathList pathsB, bool withMaskB) {
    StencilLayer layer;
    layer.maskA = makeMask(MaskBytes(4, 0));
    if (withMaskB) layer.maskB = makeMask(MaskBytes(4, 0));
    layer.pathsA = std::move(pathsA);
    layer.pathsB = std::move(pathsB);
    return layer;
}

TEST(SubFoilSplitterTest, GroupCount) {
    EXPECT_EQ(SubFoilSplitter::groupCount({0, 2, 1}), 3);
    EXPECT_EQ(SubFoilSplitter::groupCount({}), 0);
    EXPECT_EQ(SubFoilSplitter::groupCount({0, 0}), 1);
}

TEST(SubFoilSplitterTest, UndividedFilmsKeepThePrefixAsSuffix) {
    const PathList a = squaresInARow(3);
    const PathList b = squaresInARow(2);
    for (int count : {0, 1}) {
        const auto plain = SubFoilSplitter::foilParts(layerWith(a, b, true), false, count);
        ASSERT_EQ(plain.size(), 1u);
        EXPECT_EQ(plain[0].suffix, "");
        EXPECT_FALSE(plain[0].isPartB);
        EXPECT_EQ(plain[0].paths, a);

        const auto split = SubFoilSplitter::foilParts(layerWith(a, b, true), true, count);
        ASSERT_EQ(split.size(), 2u);
        EXPECT_EQ(suffixes(split), (std::vector<std::string>{"A", "B"}));
        EXPECT_FALSE(split[0].isPartB);
        EXPECT_TRUE(split[1].isPartB);
        EXPECT_EQ(split[0].paths, a);
        EXPECT_EQ(split[1].paths, b);
    }
}

TEST(SubFoilSplitterTest, PartBNeedsMaskAndPaths) {
    const PathList a = squaresInARow(2);
    EXPECT_EQ(suffixes(SubFoilSplitter::foilParts(layerWith(a, a, false), true, 1)), std::vector<std::string>{""});
    EXPECT_EQ(suffixes(SubFoilSplitter::foilParts(layerWith(a, {}, true), true, 1)), std::vector<std::string>{""});
}

TEST(SubFoilSplitterTest, DividedFilmsAreNumbered) {
    const PathList a = squaresInARow(4);
    const PathList b = squaresInARow(3);
    const auto plain = SubFoilSplitter::foilParts(layerWith(a, b, true), false, 2);
    EXPECT_EQ(suffixes(plain), (std::vector<std::string>{"-1", "-2"}));

    const auto split = SubFoilSplitter::foilParts(layerWith(a, b, true), true, 2);
    EXPECT_EQ(suffixes(split), (std::vector<std::string>{"A1", "A2", "B1", "B2"}));
    EXPECT_FALSE(split[1].isPartB);
    EXPECT_TRUE(split[2].isPartB);

    // Every path lands on exactly one part-film, in layer order.
    size_t total = 0;
    for (size_t i = 0; i < 2; ++i) {
        total += split[i].paths.size();
        for (size_t j = 1; j < split[i].paths.size(); ++j)
            EXPECT_LT(split[i].paths[j - 1].boundingBox().x, split[i].paths[j].boundingBox().x);
    }
    EXPECT_EQ(total, a.size());
}

TEST(SubFoilSplitterTest, CountAboveEightActsAsEight) {
    // Ten equal squares in a row: conflicts and balance together use all 8 parts.
    const PathList paths = squaresInARow(10);
    const std::vector<int> eight = SubFoilSplitter::groupPaths(paths, 8);
    EXPECT_EQ(SubFoilSplitter::groupCount(eight), 8);
    EXPECT_EQ(SubFoilSplitter::groupPaths(paths, 12), eight);
    EXPECT_EQ(SubFoilSplitter::splitPaths(paths, "", false, 12).size(), 8u);
}

TEST(SubFoilSplitterTest, PartNumbersAreCompactInOrderOfFirstAppearance) {
    // Openings of mixed sizes in a cluster, so the assignment does not simply count up.
    PathList paths;
    for (int i = 0; i < 12; ++i)
        paths.push_back(rect((i % 4) * 13.0, (i / 4) * 11.0, 4 + (i * 7) % 9, 5 + (i * 5) % 7));
    for (int count = 2; count <= 8; ++count) {
        const std::vector<int> groups = SubFoilSplitter::groupPaths(paths, count);
        int next = 0;
        for (int g : groups) {
            ASSERT_LE(g, next) << "count " << count;
            if (g == next) ++next;
        }
        EXPECT_LE(next, count);
    }
}

TEST(SubFoilSplitterTest, OneOpeningWithHolesStaysOneFilm) {
    const PathList paths{rect(0, 0, 100, 100), rect(10, 10, 20, 20), rect(60, 60, 20, 20)};
    EXPECT_EQ(SubFoilSplitter::groupPaths(paths, 4), (std::vector<int>{0, 0, 0}));
    const auto parts = SubFoilSplitter::splitPaths(paths, "", false, 4);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].suffix, "");
}

TEST(SubFoilSplitterTest, HoleStaysWithItsContour) {
    // Two framed openings side by side, each with a hole; and an island inside one hole (depth 2),
    // which is an opening of its own. Groups are compact and the first path is in group 0.
    const PathList paths{rect(0, 0, 40, 40),  rect(50, 0, 40, 40),  rect(10, 10, 20, 20),
                         rect(60, 10, 20, 20), rect(15, 15, 10, 10)};
    const std::vector<int> groups = SubFoilSplitter::groupPaths(paths, 2);
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[0], 0);
    EXPECT_EQ(groups[2], groups[0]);
    EXPECT_EQ(groups[3], groups[1]);
    EXPECT_NE(groups[0], groups[1]);
    EXPECT_EQ(SubFoilSplitter::groupCount(groups), 2);
}

TEST(SubFoilSplitterTest, HoleAreaIsSubtractedFromItsOpening) {
    // Three openings too far apart to conflict, so only the areas decide at k = 2: a 100 x 100 frame
    // with a 90 x 90 hole (area 1900), a 50 x 50 square (2500) and a 40 x 40 square (1600).
    // Largest first: 2500 -> part 0, 1900 -> part 1, 1600 -> part 1 (load 3500 of 6000 beats 4100).
    // Counting the frame as 10000 would put both squares together instead.
    const PathList paths{rect(0, 0, 100, 100), rect(5, 5, 90, 90), rect(1000, 0, 50, 50),
                         rect(2000, 0, 40, 40)};
    EXPECT_EQ(SubFoilSplitter::groupPaths(paths, 2), (std::vector<int>{0, 0, 1, 0}));
}

TEST(SubFoilSplitterTest, ConflictingEqualOpeningsGoToDifferentParts) {
    // In part 0 the second opening would cost its conflict weight plus P; in part 1 nothing.
    const std::vector<Opening> openings{boxOpening(0, 0, 10, 100), boxOpening(12, 0, 10, 100)};
    EXPECT_EQ(SubFoilSplitter::assignParts(openings, 2, 100, 100), (std::vector<int>{0, 1}));
    EXPECT_TRUE(SubFoilSplitter::assignParts({}, 2, 100, 100).empty());
    EXPECT_EQ(SubFoilSplitter::assignParts(openings, 1, 100, 100), (std::vector<int>{0, 0}));
}

TEST(SubFoilSplitterTest, ConflictsOutweighAreaBalance) {
    // Areas 30, 30, 20, 20 at k = 2 in a 300 x 300 frame (conflict range 141).
    // Far apart: spread by area alone, greedy largest first -> 0, 1, 0, 1.
    const std::vector<Opening> apart{boxOpening(0, 0, 10, 30), boxOpening(0, 280, 10, 30),
                                     boxOpening(280, 0, 10, 20), boxOpening(280, 280, 10, 20)};
    EXPECT_EQ(SubFoilSplitter::assignParts(apart, 2, 300, 300), (std::vector<int>{0, 1, 0, 1}));

    // The third opening right next to the first: it must leave part 0, and the last one takes
    // its place to keep the balance -> 0, 1, 1, 0.
    std::vector<Opening> close = apart;
    close[2] = boxOpening(12, 0, 10, 20);
    EXPECT_EQ(SubFoilSplitter::assignParts(close, 2, 300, 300), (std::vector<int>{0, 1, 1, 0}));
}

TEST(SubFoilSplitterTest, CloseNeighboursAlternateAcrossParts) {
    // A row of 6 small squares 4 pixels apart: each conflicts most with its direct neighbours,
    // so no two direct neighbours share a part-film at k = 2.
    PathList paths;
    for (int i = 0; i < 6; ++i) paths.push_back(rect(14.0 * i, 0, 10, 10));
    const std::vector<int> groups = SubFoilSplitter::groupPaths(paths, 2);
    ASSERT_EQ(groups.size(), 6u);
    for (size_t i = 1; i < groups.size(); ++i) EXPECT_NE(groups[i], groups[i - 1]) << i;
}

TEST(SubFoilSplitterTest, UnusablePathsDoNotStopTheSplit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    PathList paths = squaresInARow(3);
    paths.insert(paths.begin() + 1, Path{});
    paths.push_back(rect(nan, 0, 10, 10));
    const std::vector<int> groups = SubFoilSplitter::groupPaths(paths, 3);
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[1], 0);
    EXPECT_EQ(groups[4], 0);
    EXPECT_EQ(SubFoilSplitter::groupCount(groups), 3);
}

// A mask with filled rectangles (inclusive pixel ranges).
struct MaskFixture {
    int width, height;
    MaskBytes bytes;
    MaskFixture(int w, int h) : width(w), height(h), bytes(static_cast<size_t>(w) * h, 0) {}
    void fill(int x0, int y0, int x1, int y1, uint8_t value = 255) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) bytes[y * width + x] = value;
    }
};

TEST(SubFoilSplitterTest, FindOpeningsUsesEightConnectivity) {
    MaskFixture m(10, 8);
    m.fill(1, 1, 3, 3);
    m.fill(4, 4, 4, 4); // touches the first block diagonally
    m.fill(7, 0, 9, 0); // along the top border
    const auto openings = SubFoilSplitter::findOpenings(m.bytes, m.width, m.height);
    ASSERT_EQ(openings.size(), 2u);
    // Ordered by first pixel: the top-border strip (index 7) comes before the block (index 11).
    EXPECT_EQ(openings[0].area, 3);
    EXPECT_EQ(openings[0].minX, 7);
    EXPECT_EQ(openings[0].maxX, 9);
    EXPECT_EQ(openings[0].edge.size(), 3u); // all border pixels
    EXPECT_EQ(openings[1].area, 10);
    EXPECT_EQ(openings[1].minX, 1);
    EXPECT_EQ(openings[1].minY, 1);
    EXPECT_EQ(openings[1].maxX, 4);
    EXPECT_EQ(openings[1].maxY, 4);
    // The centre of the block and its diagonal-only contact do not make edges: 8 ring + 1 pixel.
    EXPECT_EQ(openings[1].edge.size(), 9u);
    EXPECT_EQ(std::set<int64_t>(openings[1].pixels.begin(), openings[1].pixels.end()).size(), 10u);
}

TEST(SubFoilSplitterTest, FindOpeningsThinsEdgeSamples) {
    MaskFixture m(100, 100);
    m.fill(0, 0, 99, 99);
    // 396 border pixels, budget 160: every 2nd kept.
    const auto openings = SubFoilSplitter::findOpenings(m.bytes, m.width, m.height, 160);
    ASSERT_EQ(openings.size(), 1u);
    EXPECT_EQ(openings[0].edge.size(), 198u);
    EXPECT_TRUE(SubFoilSplitter::findOpenings(m.bytes, 100, 99).empty());
    EXPECT_TRUE(SubFoilSplitter::findOpenings({}, 0, 0).empty());
}

TEST(SubFoilSplitterTest, SplitSpreadsOpeningsOverMasks) {
    MaskFixture m(30, 10);
    m.fill(0, 0, 4, 4);
    m.fill(7, 0, 11, 4, 128);
    const auto single = SubFoilSplitter::split(m.bytes, m.width, m.height, 1);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0], m.bytes);

    const auto two = SubFoilSplitter::split(m.bytes, m.width, m.height, 2);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0][0], 255);
    EXPECT_EQ(two[1][0], 0);
    EXPECT_EQ(two[1][7], 128);
    EXPECT_EQ(two[0][7], 0);
    for (size_t i = 0; i < m.bytes.size(); ++i) EXPECT_EQ(two[0][i] | two[1][i], m.bytes[i]);

    const MaskBytes empty(30 * 10, 0);
    const auto three = SubFoilSplitter::split(empty, 30, 10, 3);
    ASSERT_EQ(three.size(), 3u);
    for (const auto& mask : three) EXPECT_EQ(mask, empty);

    // A size that does not match the mask hands the mask back.
    EXPECT_EQ(SubFoilSplitter::split(m.bytes, 1 << 20, 1 << 20, 3), std::vector<MaskBytes>{m.bytes});
}

TEST(SubFoilSplitterTest, StatsOfTwoSquares) {
    // Two 3 x 3 squares 4 pixels apart (columns 2 and 6 face each other) in a 10 x 5 mask.
    MaskFixture m(10, 5);
    m.fill(0, 0, 2, 2);
    m.fill(6, 0, 8, 2);
    const SubFoilSplitter::Hull hull{0, 0, 4, 4};
    const auto close = SubFoilSplitter::stats(m.bytes, m.width, m.height, hull, 5.0);
    EXPECT_EQ(close.openings, 2);
    EXPECT_DOUBLE_EQ(close.openShare, 18.0 / 50.0);
    EXPECT_DOUBLE_EQ(close.materialShare, 1.0 - 9.0 / 25.0);
    EXPECT_DOUBLE_EQ(close.medianGapPx, 4.0);
    EXPECT_DOUBLE_EQ(close.minGapPx, 4.0);
    EXPECT_EQ(close.closePairs, 1);
    // A pair exactly at the gap is not closer than it.
    EXPECT_EQ(SubFoilSplitter::stats(m.bytes, m.width, m.height, hull, 4.0).closePairs, 0);
}

TEST(SubFoilSplitterTest, StatsWithoutOpenings) {
    const MaskBytes empty(20, 0);
    const auto stats = SubFoilSplitter::stats(empty, 5, 4, {0, 0, 4, 3}, 3.0);
    EXPECT_EQ(stats.openings, 0);
    EXPECT_EQ(stats.medianGapPx, 0.0);
    EXPECT_EQ(stats.minGapPx, 0.0);
    EXPECT_EQ(stats.openShare, 0.0);
    EXPECT_EQ(stats.materialShare, 1.0);
    EXPECT_EQ(stats.closePairs, 0);
}

TEST(SubFoilSplitterTest, StatsMedianIsTheUpperMiddle) {
    // Three squares in a row with gaps 4 and 7: nearest distances 4, 4, 7 -> median 4;
    // a fourth square (gap 11) gives 4, 4, 7, 11 -> the upper middle, 7.
    MaskFixture m(60, 3);
    m.fill(0, 0, 1, 1);
    m.fill(5, 0, 6, 1);
    m.fill(13, 0, 14, 1);
    EXPECT_DOUBLE_EQ(SubFoilSplitter::stats(m.bytes, 60, 3, {0, 0, 59, 2}, 1.0).medianGapPx, 4.0);
    m.fill(25, 0, 26, 1);
    const auto four = SubFoilSplitter::stats(m.bytes, 60, 3, {0, 0, 59, 2}, 1.0);
    EXPECT_DOUBLE_EQ(four.medianGapPx, 7.0);
    EXPECT_DOUBLE_EQ(four.minGapPx, 4.0);
}

TEST(SubFoilSplitterTest, PartMasksFollowTheContours) {
    MaskFixture m(20, 10);
    m.fill(1, 1, 4, 4);   // inside part 0's contour
    m.fill(11, 1, 14, 4); // inside part 1's contour
    m.fill(9, 2, 9, 2);   // 2 pixels left of part 1's square: takes its label
    m.fill(18, 9, 18, 9); // far from every contour: part 0
    const std::vector<PathList> parts{{rect(1, 1, 4, 4)}, {rect(11, 1, 4, 4)}};

    const auto masks = SubFoilSplitter::partMasks(m.bytes, m.width, m.height, parts);
    ASSERT_EQ(masks.size(), 2u);
    const auto at = [&](size_t p, int x, int y) { return masks[p][y * m.width + x]; };
    EXPECT_EQ(at(0, 1, 1), 255);
    EXPECT_EQ(at(1, 1, 1), 0);
    EXPECT_EQ(at(1, 14, 4), 255);
    EXPECT_EQ(at(0, 14, 4), 0);
    EXPECT_EQ(at(1, 9, 2), 255);
    EXPECT_EQ(at(0, 9, 2), 0);
    EXPECT_EQ(at(0, 18, 9), 255);
    for (size_t i = 0; i < m.bytes.size(); ++i) EXPECT_EQ(masks[0][i] | masks[1][i], m.bytes[i]);

    EXPECT_EQ(SubFoilSplitter::partMasks(m.bytes, m.width, m.height, {parts[0]}), std::vector<MaskBytes>{m.bytes});
    EXPECT_EQ(SubFoilSplitter::partMasks(m.bytes, m.width, 9, parts), std::vector<MaskBytes>{m.bytes});
}

TEST(SubFoilSplitterTest, PartMasksUnlabelledPixelsTakeTheFirstLabelInScanOrder) {
    // An open pixel between two contours: the square of radius 2 around it meets part 1's contour in
    // its top row before part 0's in a lower row.
    MaskFixture m(20, 12);
    m.fill(9, 6, 9, 6);
    const std::vector<PathList> parts{{rect(0, 7, 8, 5)}, {rect(11, 0, 9, 5)}};
    const auto masks = SubFoilSplitter::partMasks(m.bytes, m.width, m.height, parts);
    ASSERT_EQ(masks.size(), 2u);
    EXPECT_EQ(masks[1][6 * 20 + 9], 255);
    EXPECT_EQ(masks[0][6 * 20 + 9], 0);
}

TEST(SubFoilSplitterTest, PartMasksLaterPartsPaintOverAndHolesAreEvenOdd) {
    // Part 0: columns 0..3 and 12..17. Part 1: a frame over columns 4..13 with a hole at columns 4..7,
    // rows 2..7, flush with the frame's left side. Everything is open.
    const int w = 20, h = 10;
    const MaskBytes open(static_cast<size_t>(w) * h, 200);
    const std::vector<PathList> parts{{rect(0, 0, 4, 10), rect(12, 0, 6, 10)},
                                      {rect(4, 0, 10, 10), rect(4, 2, 4, 6)}};
    const auto masks = SubFoilSplitter::partMasks(open, w, h, parts);
    ASSERT_EQ(masks.size(), 2u);
    for (size_t i = 0; i < open.size(); ++i) {
        EXPECT_EQ(masks[0][i] | masks[1][i], 200) << i;
        EXPECT_TRUE(masks[0][i] == 0 || masks[1][i] == 0) << i;
    }
    const auto partOf = [&](int x, int y) { return masks[1][static_cast<size_t>(y * w + x)] != 0 ? 1 : 0; };
    EXPECT_EQ(partOf(1, 1), 0);
    EXPECT_EQ(partOf(12, 5), 1); // covered by both: the later part wins
    EXPECT_EQ(partOf(13, 5), 1);
    EXPECT_EQ(partOf(14, 5), 0);
    // The hole is not labelled (even-odd): its pixels take the first label of the square around them,
    // scanned from the top row: for (4, 4) that is part 0 at (3, 3), for (7, 4) the frame at (8, 3).
    EXPECT_EQ(partOf(4, 4), 0);
    EXPECT_EQ(partOf(7, 4), 1);
}

} // namespace
} // namespace stencil
