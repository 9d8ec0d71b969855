#include "StencilCore/engine/MaskCleanup.h"

#include "MaskCleanupReference.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace stencil {
namespace {

// A mask from rows of text: '#' is an opening (255), anything else film (0).
MaskBytes fromRows(const std::vector<std::string>& rows) {
    MaskBytes m;
    for (const auto& r : rows) {
        for (char c : r) m.push_back(c == '#' ? 255 : 0);
    }
    return m;
}

MaskBytes filled(int w, int h, uint8_t v) { return MaskBytes(static_cast<size_t>(w) * h, v); }

void setRect(MaskBytes& m, int w, int x0, int y0, int rw, int rh, uint8_t v) {
    for (int y = y0; y < y0 + rh; ++y) {
        for (int x = x0; x < x0 + rw; ++x) m[static_cast<size_t>(y) * w + x] = v;
    }
}

int countSet(const MaskBytes& m) {
    int n = 0;
    for (auto v : m) n += v != 0;
    return n;
}

// Region fill alone, so the majority step does not blur what is tested.
TEST(MaskCleanupTest, SpecksBelowMinAreaDisappearAtNineTheyStay) {
    struct Case {
        int w, h;
        std::vector<std::string> rows;
        int expectedSet;
    };
    const Case cases[] = {
        // 8 pixels (2 x 4) disappear, 9 pixels (3 x 3) stay.
        {8, 6, {"........", ".####...", ".####...", "........", "........", "........"}, 0},
        {8, 6, {"........", ".###....", ".###....", ".###....", "........", "........"}, 9},
        // Two 4-pixel openings touching only at a corner are one 8-pixel region: both go.
        {8, 6, {"........", ".##.....", ".##.....", "...##...", "...##...", "........"}, 0},
        // The same two squares plus one more pixel joined diagonally make 9: all stay.
        {9, 7, {".........", ".##......", ".##......", "...##....", "...##....", ".....#...", "........."}, 9},
    };
    for (const Case& c : cases) {
        MaskBytes m = fromRows(c.rows);
        MaskCleanup::fillSmallRegions(255, 0, true, c.w, c.h, m, 9);
        EXPECT_EQ(countSet(m), c.expectedSet) << c.rows[1];
    }
}

TEST(MaskCleanupTest, PinholesCloseUnlessTheyTouchTheBorder) {
    // An 8-pixel hole inside an opening is closed.
    MaskBytes inner = filled(10, 8, 255);
    setRect(inner, 10, 3, 3, 4, 2, 0);
    MaskCleanup::fillSmallRegions(0, 255, false, 10, 8, inner, 9);
    EXPECT_EQ(countSet(inner), 80);

    // The same hole on the border stays.
    MaskBytes border = filled(10, 8, 255);
    setRect(border, 10, 0, 3, 4, 2, 0);
    MaskCleanup::fillSmallRegions(0, 255, false, 10, 8, border, 9);
    EXPECT_EQ(countSet(border), 72);

    // Two 4-pixel holes touching only at a corner are separate film regions (4 neighbours), both closed.
    MaskBytes corner = filled(10, 8, 255);
    setRect(corner, 10, 2, 2, 2, 2, 0);
    setRect(corner, 10, 4, 4, 2, 2, 0);
    MaskCleanup::fillSmallRegions(0, 255, false, 10, 8, corner, 9);
    EXPECT_EQ(countSet(corner), 80);

    // Had they been joined (8 neighbours) they would be one region of 8 - still closed; with a 3 x 3
    // hole (9 pixels) the film stays.
    MaskBytes big = filled(10, 8, 255);
    setRect(big, 10, 3, 3, 3, 3, 0);
    MaskCleanup::fillSmallRegions(0, 255, false, 10, 8, big, 9);
    EXPECT_EQ(countSet(big), 71);
}

TEST(MaskCleanupTest, RegionFillMatchesThePlainDefinition) {
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> side(1, 14), area(0, 12), percent(0, 99);
    for (int round = 0; round < 400; ++round) {
        const int w = side(rng), h = side(rng), minArea = area(rng);
        const int density = percent(rng);
        MaskBytes m(static_cast<size_t>(w) * h);
        for (auto& v : m) v = percent(rng) < density ? 255 : 0;
        for (const bool eight : {true, false}) {
            for (const uint8_t target : {uint8_t{255}, uint8_t{0}}) {
                MaskBytes got = m, want = m;
                MaskCleanup::fillSmallRegions(target, 255 - target, eight, w, h, got, minArea);
                cleanupreference::fillSmallRegions(target, 255 - target, eight, w, h, want, minArea);
                ASSERT_EQ(got, want) << w << "x" << h << " minArea " << minArea << " eight " << eight;
            }
        }
    }
}

TEST(MaskCleanupTest, MillionPixelRegionsAndALoneSpeck) {
    // Two opening regions of half a million pixels each (an explicit stack copes) and a speck in the
    // film band between them; only the speck goes.
    const int w = 1000, h = 1000;
    MaskBytes m = filled(w, h, 255);
    setRect(m, w, 0, 499, w, 3, 0);
    const MaskBytes expected = m;
    m[static_cast<size_t>(500) * w + 500] = 255;
    MaskCleanup::fillSmallRegions(255, 0, true, w, h, m, 9);
    EXPECT_EQ(m, expected);
}

TEST(MaskCleanupTest, MajorityCountsTheThreeByThreeWindow) {
    // Region fill leaves these alone (minArea 2: nothing is smaller), so only the majority acts.
    struct Case {
        std::vector<std::string> rows;
        bool centreSet;
    };
    const Case cases[] = {
        {{".....", ".#.#.", "..#..", ".#.#.", "....."}, true},    // itself + 4 diagonals = 5: stays
        {{".....", ".#.#.", "..#..", ".#...", "....."}, false},   // itself + 3 = 4: becomes film
        {{".....", ".###.", ".#.#.", ".....", "....."}, true},    // film with 5 set neighbours: opens
        {{".....", ".##..", ".#.#.", ".....", "....."}, false},   // film with 4: stays film
    };
    for (const Case& c : cases) {
        const MaskBytes m = MaskCleanup::cleanMask(fromRows(c.rows), 5, 5, 2);
        EXPECT_EQ(m[12] == 255, c.centreSet) << c.rows[1] << "/" << c.rows[2] << "/" << c.rows[3];
    }
}

TEST(MaskCleanupTest, MajorityNeverChangesTheOutermostPixels) {
    // A checkerboard: every inner pixel flips towards its majority, the frame keeps its values.
    const int w = 6, h = 5;
    MaskBytes m(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) m[y * w + x] = ((x + y) % 2 == 0) ? 255 : 0;
    }
    // Openings join diagonally into one region; film pixels on the frame touch the border and stay.
    const MaskBytes out = MaskCleanup::cleanMask(m, w, h, 2);
    for (int x = 0; x < w; ++x) {
        EXPECT_EQ(out[x], m[x]);
        EXPECT_EQ(out[(h - 1) * w + x], m[(h - 1) * w + x]);
    }
    for (int y = 0; y < h; ++y) {
        EXPECT_EQ(out[y * w], m[y * w]);
        EXPECT_EQ(out[y * w + w - 1], m[y * w + w - 1]);
    }
}

TEST(MaskCleanupTest, CleanMaskLeavesBadArgumentsAlone) {
    const MaskBytes m = fromRows({"#..", "...", "..#"});
    EXPECT_EQ(MaskCleanup::cleanMask(m, 3, 3, 1), m);    // minArea < 2
    EXPECT_EQ(MaskCleanup::cleanMask(m, 0, 3, 9), m);    // empty picture
    EXPECT_EQ(MaskCleanup::cleanMask(m, 4, 3, 9), m);    // wrong length
    MaskBytes copy = m;
    MaskCleanup::fillSmallRegions(255, 0, true, 2, 2, copy, 9);
    EXPECT_EQ(copy, m);
}

TEST(MaskCleanupTest, CleanMaskOnThinMaskSkipsMajority) {
    // Two rows: specks go and holes fill, no majority.
    const MaskBytes m = fromRows({"##########.#", "######.###.."});
    const MaskBytes out = MaskCleanup::cleanMask(m, 12, 2, 9);
    // The lone opening at the end of row 0 goes; the film at (6, 1) touches the border and stays.
    EXPECT_EQ(out, fromRows({"##########..", "######.###.."}));
}

TEST(MaskCleanupTest, BleedGrowsByTheClippedOddWindow) {
    struct Case {
        int w, h, radius, expectedSide;
    };
    const Case cases[] = {
        {1000, 800, 3, 7},   // lone pixel becomes 7 x 7
        {120, 50, 40, 49},   // side min(50, 81) = 50, even, so 49
        {60, 60, 1, 3},
        {30, 2, 5, 0},       // 2 high: no bleed
        {9, 9, 0, 0},        // radius 0: no bleed
        {9, 9, -4, 0},
        {30, 20, 2147483647, 19},  // absurd radius: the window is the picture's side, made odd
    };
    for (const Case& c : cases) {
        MaskBytes m = filled(c.w, c.h, 0);
        const int cx = c.w / 2, cy = c.h / 2;
        m[static_cast<size_t>(cy) * c.w + cx] = 255;
        const MaskBytes out = MaskCleanup::bleedMask(m, c.w, c.h, c.radius);
        if (c.expectedSide == 0) {
            EXPECT_EQ(out, m) << c.w << "x" << c.h;
            continue;
        }
        const int half = c.expectedSide / 2;
        int wrong = 0;
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const bool inside = std::abs(x - cx) <= half && std::abs(y - cy) <= half;
                wrong += (out[static_cast<size_t>(y) * c.w + x] == 255) != inside;
            }
        }
        EXPECT_EQ(wrong, 0) << c.w << "x" << c.h << " r" << c.radius;
    }
}

TEST(MaskCleanupTest, BleedIsClippedAtTheBorderAndNeverShrinks) {
    MaskBytes m = filled(20, 10, 0);
    m[0] = 255;                   // corner
    setRect(m, 20, 12, 4, 3, 2, 255);
    const MaskBytes out = MaskCleanup::bleedMask(m, 20, 10, 2);
    for (size_t i = 0; i < m.size(); ++i) {
        if (m[i]) {
            EXPECT_EQ(out[i], 255);
        }
    }
    EXPECT_EQ(countSet(out), 3 * 3 + 7 * 6);  // corner: clipped 5 x 5 -> 3 x 3; block 3 x 2 -> 7 x 6
}

}  // namespace

TEST(MaskCleanupTest, CleanMaskMatchesThePlainDefinitionOnWideMasks) {
    // Dense random masks: widths past 16 exercise the whole-block steps of the majority and odd widths
    // their tails.
    std::mt19937 rng(77);
    std::uniform_int_distribution<int> side(3, 70), percent(0, 99);
    for (int round = 0; round < 60; ++round) {
        const int w = side(rng), h = side(rng) / 2 + 3, minArea = 2 + round % 9;
        const int density = 20 + percent(rng) / 2;
        MaskBytes m(static_cast<size_t>(w) * h);
        for (auto& v : m) v = percent(rng) < density ? 255 : 0;
        ASSERT_EQ(MaskCleanup::cleanMask(m, w, h, minArea), cleanupreference::cleanMask(m, w, h, minArea))
            << w << "x" << h << " minArea " << minArea;
    }
}

}  // namespace stencil
