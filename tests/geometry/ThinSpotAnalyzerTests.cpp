#include "StencilCore/geometry/ThinSpotAnalyzer.h"

#include <gtest/gtest.h>

namespace stencil {
namespace {

// Film (0) everywhere except the given columns, which are open (255), over the full height.
MaskBytes maskWithOpenColumns(int width, int height, int openFrom, int openTo, int openFrom2, int openTo2) {
    MaskBytes mask(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x >= openFrom && x <= openTo) || (x >= openFrom2 && x <= openTo2)) mask[y * width + x] = 255;
    return mask;
}

TEST(ThinSpotAnalyzerTest, OnePixelWebBetweenOpeningsIsReportedWhole) {
    // Openings at columns 0..4 and 6..11, a one pixel film web at column 5 from top to bottom.
    const int w = 12, h = 9;
    const MaskBytes mask = maskWithOpenColumns(w, h, 0, 4, 6, 11);
    const ImageRef image = ThinSpotAnalyzer::overlay(mask, w, h, 1);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width(), w);
    EXPECT_EQ(image->height(), h);
    EXPECT_EQ(image->layout(), PixelLayout::RGBAPremultipliedLast);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint8_t* px = image->row(y) + 4 * x;
            if (x == 5) {
                // Red at alpha 220, premultiplied: a valid pixel (colour not above alpha).
                EXPECT_EQ(px[0], 220) << x << "," << y;
                EXPECT_EQ(px[1], 0);
                EXPECT_EQ(px[2], 0);
                EXPECT_EQ(px[3], 220);
            } else {
                EXPECT_EQ(px[0] | px[1] | px[2] | px[3], 0) << x << "," << y;
            }
        }
    }
}

TEST(ThinSpotAnalyzerTest, WebsAsWideAsTheWindowAreKept) {
    const int w = 13, h = 7;
    // A web of 3 pixels (columns 5..7) survives an opening with a 3 x 3 window ...
    const MaskBytes mask = maskWithOpenColumns(w, h, 0, 4, 8, 12);
    EXPECT_EQ(ThinSpotAnalyzer::overlay(mask, w, h, 1), nullptr);
    // ... but not one with a 5 x 5 window.
    const ImageRef wider = ThinSpotAnalyzer::overlay(mask, w, h, 2);
    ASSERT_NE(wider, nullptr);
    EXPECT_EQ(wider->row(3)[4 * 6 + 3], 220);
    EXPECT_EQ(wider->row(3)[4 * 2 + 3], 0);
}

TEST(ThinSpotAnalyzerTest, ImageBorderDoesNotErode) {
    // Film only in a strip along the left border. The window is clipped to the image, so at radius 1
    // even a strip of two pixels survives the opening; a strip of one pixel does not.
    const int w = 10, h = 6;
    const MaskBytes threeWide = maskWithOpenColumns(w, h, 3, 9, 3, 9);
    EXPECT_EQ(ThinSpotAnalyzer::overlay(threeWide, w, h, 1), nullptr);
    const MaskBytes twoWide = maskWithOpenColumns(w, h, 2, 9, 2, 9);
    EXPECT_EQ(ThinSpotAnalyzer::overlay(twoWide, w, h, 1), nullptr);
    const MaskBytes oneWide = maskWithOpenColumns(w, h, 1, 9, 1, 9);
    EXPECT_NE(ThinSpotAnalyzer::overlay(oneWide, w, h, 1), nullptr);
}

TEST(ThinSpotAnalyzerTest, NoImageForUnusableInputOrNoFilm) {
    const MaskBytes allOpen(20, 255);
    const MaskBytes allFilm(20, 0);
    struct Case {
        const char* name;
        const MaskBytes* mask;
        int width, height, radius;
    };
    const Case cases[] = {
        {"no film", &allOpen, 5, 4, 1},       {"all film", &allFilm, 5, 4, 1},
        {"radius 0", &allFilm, 5, 4, 0},      {"zero width", &allFilm, 0, 4, 1},
        {"length mismatch", &allFilm, 4, 4, 1}, {"huge radius on film", &allFilm, 5, 4, 1 << 30},
        {"negative height", &allFilm, 5, -4, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThinSpotAnalyzer::overlay(*c.mask, c.width, c.height, c.radius), nullptr) << c.name;
}

} // namespace
} // namespace stencil
