// Layer counts suggested from quantisation errors, with and without the painting-ground colour.
#include <gtest/gtest.h>

#include <cmath>

#include "LayerFixtures.h"
#include "viewmodel/LayerCountSuggestion.h"

// Entry i of the errors belongs to i + 2 layers, and each level takes the first entry low enough
// for it; a ground colour takes one layer off.
TEST(LayerCountSuggestion, ThresholdsFromTheErrors)
{
    std::vector<double> falling = {40, 30, 20, 15, 10};
    // Ten more entries, 9 down to 0, fill the list to 15, one for each count from 2 to 16.
    for (double e = 9; falling.size() < 15; --e) falling.push_back(e);
    struct Case {
        const char* name;
        std::vector<double> errors;
        bool ground;
        int economy, balanced, detailed;
    };
    // In the falling list 20 is the first error within 24, at index 2, so economy is 4, or 3 with
    // the ground present. An empty list ends at 16, like one that never gets low enough.
    const Case cases[] = {
        {"falling", falling, false, 4, 5, 6},
        {"falling, ground present", falling, true, 3, 4, 5},
        {"never reaches 24", std::vector<double>(15, 30), false, 16, 16, 16},
        {"never reaches 24, ground present", std::vector<double>(15, 30), true, 15, 15, 15},
        {"all zero", std::vector<double>(15, 0), false, 2, 2, 2},
        {"all zero, ground present", std::vector<double>(15, 0), true, 1, 1, 1},
        {"empty", {}, false, 16, 16, 16},
        {"NaN never qualifies", {std::nan(""), 20, 12, 9}, false, 3, 4, 5},
    };
    for (const Case& c : cases) {
        const stencil::LayerSuggestion s = stencil::LayerSuggestion::fromErrors(c.errors, c.ground);
        EXPECT_EQ(s.economy, c.economy) << c.name;
        EXPECT_EQ(s.balanced, c.balanced) << c.name;
        EXPECT_EQ(s.detailed, c.detailed) << c.name;
    }
}

TEST(LayerCountSuggestion, LooksForTheGroundColourInThePicture)
{
    // Two flat colours: two layers fit exactly; white takes one of them away.
    const auto picture = fixtures::pictureOf(
        32, 32, [](int x, int) { return x < 16 ? std::tuple{255, 255, 255} : std::tuple{200, 30, 30}; });
    // Half the picture is white, so a white ground saves a layer; (26, 26, 26) does not occur in
    // it and saves none.
    const stencil::LayerSuggestion withWhiteGround = LayerCountSuggestion::analyze(picture, {255, 255, 255});
    const stencil::LayerSuggestion withBlackGround = LayerCountSuggestion::analyze(picture, {26, 26, 26});
    EXPECT_EQ(withBlackGround.errors.size(), 15u);
    EXPECT_EQ(withBlackGround.economy, 2);
    EXPECT_EQ(withWhiteGround.economy, 1);
    // The ground changes the counts, not the measured errors.
    EXPECT_EQ(withWhiteGround.errors, withBlackGround.errors);
}
