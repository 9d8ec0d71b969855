/*
 * Checks flood filling from a grid's border and the grouping of side-connected pixels on small
 * grids written as text. The helper turns rows into a predicate over row-major indices and the
 * reached flags back into rows, so expected results read as pictures. The grouping test compares
 * the indices themselves.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "StencilCore/engine/EdgeFlood.h"

using namespace stencil;

namespace {

// Rows of '.' (passable) and '#' (blocked) in; rows of 'o' (reached) and ' ' out.
std::vector<std::string> flood(const std::vector<std::string>& rows) {
    // Needs at least one row, and every row as long as the first, because w alone maps an index to
    // its row and column.
    const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
    const auto reach = floodFromEdge(w, h, [&](std::size_t i) { return rows[i / w][i % w] == '.'; });
    std::vector<std::string> out(h, std::string(w, ' '));
    for (std::size_t i = 0; i < reach.size(); ++i)
        if (reach[i]) out[i / w][i % w] = 'o';
    return out;
}

}  // namespace

TEST(EdgeFloodTest, ReachesThroughSidesOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> in, expected;
    };
    const std::vector<Case> cases = {
        {"enclosed hole stays unreached",
         {".....", ".###.", ".#.#.", ".###.", "....."},
         {"ooooo", "o   o", "o   o", "o   o", "ooooo"}},
        {"a corner contact does not connect",
         {"#####", "#.#.#", "##.##", "#####"},
         {"     ", "     ", "     ", "     "}},
        {"a side channel connects the inside",
         {"#####", "#...#", "#.#.#", "###.#", "###.#"},
         {"     ", " ooo ", " o o ", "   o ", "   o "}},
        {"single pixel", {"."}, {"o"}},
        {"single row", {"..#.."}, {"oo oo"}},
    };
    for (const Case& c : cases) EXPECT_EQ(flood(c.in), c.expected) << c.name;
}

TEST(EdgeFloodTest, EmptyForAnEmptyGrid) {
    auto any = [](std::size_t) { return true; };
    EXPECT_TRUE(floodFromEdge(0, 5, any).empty());
    // A negative height must also give an empty result.
    EXPECT_TRUE(floodFromEdge(5, -1, any).empty());
}

TEST(EdgeFloodTest, GroupsAreFourConnectedAndVisitedInRowOrderOfTheirFirstPixel) {
    // "#" pixels: a diagonal pair is two groups; the L shape is one group first met at index 3.
    const std::vector<std::string> grid = {"#..##", ".#..#", "....#"};
    const int w = 5, h = 3;
    auto member = [&](std::size_t i) { return grid[i / w][i % w] == '#'; };
    std::vector<std::vector<std::size_t>> groups;
    forEachGroup4(w, h, member, [&](const std::vector<std::size_t>& g) {
        groups.push_back(g);
        // Sorting the copy leaves the order within a group unchecked; only the order of the groups
        // counts.
        std::sort(groups.back().begin(), groups.back().end());
    });
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0], (std::vector<std::size_t>{0}));
    // With w = 5, index 9 is row 1, column 4, and 14 is row 2, column 4, directly below 4.
    EXPECT_EQ(groups[1], (std::vector<std::size_t>{3, 4, 9, 14}));
    EXPECT_EQ(groups[2], (std::vector<std::size_t>{6}));
    int visits = 0;
    // A zero width must produce no callback at all.
    forEachGroup4(0, 3, member, [&](const std::vector<std::size_t>&) { ++visits; });
    EXPECT_EQ(visits, 0);
}
