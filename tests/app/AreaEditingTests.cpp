// The records of brush and replacement edits, pixel reads and the family preview.
#include <gtest/gtest.h>

#include "LayerFixtures.h"
#include "viewmodel/AreaEditing.h"

// Checks the step from pixels to edit records and back to pixels. The record tests hand brushEdit
// and replaceEdit only pixel positions and a width and height, and expect positions as fractions
// of the picture's sides. The other tests build a tiny EditImage from a fixture picture, so each
// expected colour or count can be worked out by hand. Input that can't be used has to come back as
// an empty optional, or as a blank overlay.
TEST(AreaEditRecords, BrushStroke)
{
    const std::vector<stencil::Point> points = {{40, 20}, {80, 100}};
    const auto plain = AreaEditing::brushEdit(points, 8, std::vector<int64_t>{1, 2, 3}, std::nullopt, 400, 200);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->kind, "brush");
    EXPECT_DOUBLE_EQ(plain->x, 0.1);
    EXPECT_DOUBLE_EQ(plain->y, 0.1);
    // Points lie flat as x, y pairs, x divided by 400 and y by 200: (80, 100) becomes 0.2, 0.5.
    EXPECT_EQ(plain->points, (std::vector<double>{0.1, 0.1, 0.2, 0.5}));
    // The radius is a fraction of the width; divided by the height it would be 0.04 instead of
    // 0.02.
    EXPECT_DOUBLE_EQ(*plain->radius, 8.0 / 400);
    EXPECT_EQ(plain->smart, false);
    EXPECT_EQ(plain->tolerance, 0);
    EXPECT_EQ(plain->maxDrift, 0);
    EXPECT_EQ(plain->color, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_FALSE(plain->byHue.has_value());
    EXPECT_FALSE(plain->connected.has_value());

    // A tolerance in place of a colour makes the stroke smart, and the colour then stays unset.
    const auto smart = AreaEditing::brushEdit(points, 8, std::nullopt, 12.0, 400, 200);
    EXPECT_EQ(smart->smart, true);
    EXPECT_EQ(smart->tolerance, 12);
    EXPECT_FALSE(smart->color.has_value());

    EXPECT_FALSE(AreaEditing::brushEdit({}, 8, std::nullopt, std::nullopt, 400, 200).has_value());
    EXPECT_FALSE(AreaEditing::brushEdit(points, 8, std::nullopt, std::nullopt, 0, 200).has_value());
}

TEST(AreaEditRecords, ReplacementAtThePixelCentre)
{
    // Half a pixel is added before dividing, so pixel (0, 0) is stored as (0.00125, 0.0025).
    const auto edit = AreaEditing::replaceEdit(std::vector<int64_t>{9, 9, 9}, 0, 0, 7, 400, 200);
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(edit->kind, "replace");
    EXPECT_DOUBLE_EQ(edit->x, 0.5 / 400);
    EXPECT_DOUBLE_EQ(edit->y, 0.5 / 200);
    EXPECT_EQ(edit->tolerance, 7);
    EXPECT_FALSE(edit->points.has_value());
    EXPECT_FALSE(edit->radius.has_value());
    EXPECT_FALSE(edit->smart.has_value());
    EXPECT_FALSE(AreaEditing::replaceEdit(std::nullopt, 0, 0, 7, 400, -1).has_value());
}

TEST(AreaEditPixels, TruncatedTowardZeroAndBounded)
{
    // Red gives the column and green the row, so {20, 10, 5} can only be column 2, row 1.
    const auto picture = fixtures::pictureOf(3, 2, [](int x, int y) { return std::tuple{x * 10, y * 10, 5}; });
    const auto image = stencil::EditImage::fromImage(picture);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(AreaEditing::pixelColor(*image, 2.9, 1.2), (std::vector<int64_t>{20, 10, 5}));
    EXPECT_EQ(AreaEditing::pixelColor(*image, -0.5, 0), (std::vector<int64_t>{0, 0, 5})) << "-0.5 reads column 0";
    EXPECT_FALSE(AreaEditing::pixelColor(*image, 3, 0).has_value()) << "x equal to the width";
    EXPECT_FALSE(AreaEditing::pixelColor(*image, -1, 0).has_value());
    EXPECT_FALSE(AreaEditing::pixelColor(*image, 0, 2).has_value());
    // Neither NaN nor 1e300 fits an integer, and converting them would be undefined, so they have
    // to be turned away first.
    EXPECT_FALSE(AreaEditing::pixelColor(*image, std::nan(""), 0).has_value());
    EXPECT_FALSE(AreaEditing::pixelColor(*image, 1e300, 0).has_value());
}

TEST(AreaEditFamilyPreview, MarksTheFamilyOnTransparency)
{
    // Left half red, right half blue.
    const auto picture =
        fixtures::pictureOf(4, 2, [](int x, int) { return x < 2 ? std::tuple{255, 0, 0} : std::tuple{0, 0, 255}; });
    const auto image = stencil::EditImage::fromImage(picture);
    ASSERT_TRUE(image.has_value());

    const auto [overlay, count] = AreaEditing::familyPreview(*image, 0, 0, false, 10, true);
    EXPECT_EQ(count, 4);
    ASSERT_NE(overlay, nullptr);
    const auto drawn = stencil::EditImage::fromImage(overlay);
    ASSERT_TRUE(drawn.has_value());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            // Four bytes per pixel, row after row: pixel (1, 1) starts at byte (1 * 4 + 1) * 4 =
            // 20.
            const uint8_t* p = &drawn->rgba[size_t(y * 4 + x) * 4];
            EXPECT_EQ(p[3], x < 2 ? 140 : 0) << x << "," << y;
            if (x < 2) {
                // Full red beside an alpha of 140 shows that the colour is read back without being
                // multiplied by the alpha.
                EXPECT_EQ(p[0], 255);
            }
        }

    // Column 99 lies outside the picture: no pixel is counted, yet an overlay still comes back,
    // clear throughout.
    const auto [emptyOverlay, none] = AreaEditing::familyPreview(*image, 99, 0, false, 10, true);
    EXPECT_EQ(none, 0);
    ASSERT_NE(emptyOverlay, nullptr);
    const auto transparent = stencil::EditImage::fromImage(emptyOverlay);
    for (uint8_t byte : transparent->rgba) EXPECT_EQ(byte, 0);
}
