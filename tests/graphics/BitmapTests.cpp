/*
 * Small drawings are checked against pixel values that can be worked out by hand, mostly in
 * one-byte grey. Tests through flippedGray use a space where user y equals the memory row and
 * pixels are either full or untouched; those calling Bitmap::create directly start in the default
 * space, with the origin at the bottom left and antialiasing on. Colour, line width and transform
 * are state of the bitmap, so they are set before the drawing call that uses them. countSet then
 * catches stray pixels that the single-pixel checks with at would miss.
 */
#include <gtest/gtest.h>

#include <vector>

#include "StencilCore/graphics/Bitmap.h"

using namespace stencil;

namespace {

// A grey bitmap flipped so that user y runs down like memory rows, antialiasing off.
Bitmap flippedGray(int w, int h) {
    auto bm = Bitmap::create(w, h, PixelLayout::Gray);
    EXPECT_TRUE(bm.has_value());
    // Translate must come before the flip: user y goes to h - y, measured from the bottom. With h
    // = 10, y = 3 lies 7 above the bottom, which is 3 rows below the top.
    bm->translate(0, h);
    bm->scale(1, -1);
    bm->setShouldAntialias(false);
    return std::move(*bm);
}

// Counts bytes that are not zero, so it suits one-byte layouts only and relies on a new bitmap
// starting out as zeros. Row padding is not looked at.
int countSet(const Bitmap& bm) {
    int n = 0;
    for (int r = 0; r < bm.height(); ++r)
        for (int c = 0; c < bm.width(); ++c) n += bm.data()[r * bm.bytesPerRow() + c] != 0;
    return n;
}

uint8_t at(const Bitmap& bm, int c, int r) { return bm.data()[r * bm.bytesPerRow() + c]; }

}  // namespace

TEST(BitmapFillTest, RectangleCoversExactlyThePixelsWhoseCentreIsInside) {
    Bitmap bm = flippedGray(10, 10);
    bm.setFillGray(1);
    // x runs from 2 to 6 and y from 3 to 5, so the centres 2.5 to 5.5 and 3.5 to 4.5 are inside: 4
    // columns by 2 rows.
    bm.fillRect({2, 3, 4, 2});
    EXPECT_EQ(countSet(bm), 8);
    for (int r = 3; r <= 4; ++r)
        for (int c = 2; c <= 5; ++c) EXPECT_EQ(at(bm, c, r), 255) << c << "," << r;
}

TEST(BitmapFillTest, TriangleHypotenuseThroughCentresIsARightEdgeAndExcluded) {
    Bitmap bm = flippedGray(10, 10);
    bm.setFillGray(1);
    PathBuilder b;
    b.addPolygon({{0, 0}, {8, 0}, {0, 8}});
    bm.fillPath(b.build());
    // Centre (c + .5, r + .5) is strictly inside when c + r <= 6; centres with c + r = 7 lie on the edge.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) EXPECT_EQ(at(bm, c, r), c + r <= 6 ? 255 : 0) << c << "," << r;
}

TEST(BitmapFillTest, SharedEdgeGivesEveryPixelToExactlyOneShape) {
    Bitmap bm = flippedGray(8, 8);
    bm.setFillGray(100.0 / 255);
    // The edge at 3.5 runs exactly through the centres of column 3. It is a right edge here and a
    // left edge for the next rectangle, and a centre on a left edge counts as inside, so column 3
    // ends up with 200.
    bm.fillRect({0, 0, 3.5, 8});
    bm.setFillGray(200.0 / 255);
    bm.fillRect({3.5, 0, 4.5, 8});
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) EXPECT_EQ(at(bm, c, r), c < 3 ? 100 : 200);
}

TEST(BitmapFillTest, EvenOddLeavesHoleOpenAndLabelsAreExactGreyLevels) {
    Bitmap bm = flippedGray(10, 10);
    PathBuilder b;
    b.addRect({0, 0, 10, 10});
    // A point in the inner rectangle is enclosed twice, an even number, and so counts as outside.
    // Its 6 x 6 pixels stay zero.
    b.addRect({2, 2, 6, 6});
    bm.setFillGray(7.0 / 255);
    bm.fillPath(b.build());
    EXPECT_EQ(at(bm, 0, 0), 7);
    EXPECT_EQ(at(bm, 5, 5), 0);
    EXPECT_EQ(countSet(bm), 100 - 36);
}

TEST(BitmapFillTest, UnflippedContextHasOriginAtBottomLeft) {
    auto bm = Bitmap::create(4, 4, PixelLayout::Gray);
    bm->setShouldAntialias(false);
    bm->setFillGray(1);
    bm->fillRect({0, 0, 1, 1});
    EXPECT_EQ(at(*bm, 0, 3), 255);  // bottom memory row
    EXPECT_EQ(countSet(*bm), 1);
}

TEST(BitmapStrokeTest, RoundCapsCoverCentresWithinHalfWidth) {
    Bitmap bm = flippedGray(12, 12);
    bm.setStrokeGray(1);
    // Half the width is 1. No cap style is set, so this also pins down the default: without caps
    // the line would fill only columns 2 to 7.
    bm.setLineWidth(2);
    PathBuilder b;
    b.moveTo({2, 5});
    b.lineTo({8, 5});
    bm.strokePath(b.build());
    // Rows 4 and 5 lie 0.5 from the line; the caps reach columns 1 and 8 (distance √0.5).
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 12; ++c)
            EXPECT_EQ(at(bm, c, r), (r == 4 || r == 5) && c >= 1 && c <= 8 ? 255 : 0) << c << "," << r;
}

TEST(BitmapStrokeTest, RoundJoinAndScaledWidthFollowUserSpace) {
    // In a context scaled by 3 a width of 2 user units is 6 pixels: radius 3 around the corner point.
    Bitmap bm = flippedGray(30, 30);
    // Scaling after the flip acts on user units within the flipped space, so user (5, 5) lands at
    // column 15, row 15, and the line width grows by 3 as well.
    bm.scale(3, 3);
    bm.setStrokeGray(1);
    bm.setLineWidth(2);
    PathBuilder b;
    b.moveTo({2, 5});
    b.lineTo({5, 5});
    // The turn here decides the first check below: a mitred corner would fill pixel (17, 12), as
    // its centre is only 2.5 away from the corner point in each direction.
    b.lineTo({5, 8});
    bm.strokePath(b.build());
    // The outer corner of the join is round: device (15 + 2.5, 15 - 2.5) lies √12.5 > 3 from (15,15).
    EXPECT_EQ(at(bm, 17, 12), 0);
    EXPECT_EQ(at(bm, 16, 13), 255);  // (16.5, 13.5): 2.12 from the corner
    EXPECT_EQ(at(bm, 10, 15), 255);  // on the first segment
    EXPECT_EQ(at(bm, 15, 20), 255);  // on the second segment
    EXPECT_EQ(at(bm, 10, 18), 0);    // 3.5 below the first segment
}

TEST(BitmapImageTest, NearestScalingIsUprightInUnflippedContext) {
    // 2 × 2 grey picture, rows top first: 10 20 / 30 40.
    auto img = Image::make(2, 2, PixelLayout::Gray, {10, 20, 30, 40});
    ASSERT_TRUE(img);
    auto bm = Bitmap::create(4, 4, PixelLayout::Gray);
    // Each source pixel becomes a 2 x 2 block, and the picture's first row goes to the high end of
    // y, which is the top of memory in this space.
    bm->drawImage(*img, {0, 0, 4, 4}, Interpolation::None);
    const uint8_t expected[4][4] = {{10, 10, 20, 20}, {10, 10, 20, 20}, {30, 30, 40, 40}, {30, 30, 40, 40}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(at(*bm, c, r), expected[r][c]);
}

TEST(BitmapImageTest, FlippedContextDrawsPictureUpsideDownAsCoreGraphicsDoes) {
    auto img = Image::make(1, 2, PixelLayout::Gray, {10, 30});
    Bitmap bm = flippedGray(1, 2);
    // The picture's first row still goes to the high end of user y, but after the flip that is the
    // last memory row, so 30 comes out above 10.
    bm.drawImage(*img, {0, 0, 1, 2}, Interpolation::None);
    EXPECT_EQ(at(bm, 0, 0), 30);
    EXPECT_EQ(at(bm, 0, 1), 10);
}

TEST(BitmapImageTest, TransparentPicturesCompositeOverWhite) {
    // Straight RGBA: opaque red, fully transparent, half-transparent blue.
    auto img = Image::make(3, 1, PixelLayout::RGBAStraightLast, {255, 0, 0, 255, 9, 9, 9, 0, 0, 0, 255, 128});
    auto bm = Bitmap::create(3, 1, PixelLayout::BGRAPremultipliedFirst);
    bm->setFillColor(1, 1, 1, 1);
    // The white ground has to be there before the picture, since a new bitmap is transparent and
    // would leave nothing to show through.
    bm->fillRect({0, 0, 3, 1});
    bm->drawImage(*img, {0, 0, 3, 1});
    // Bytes lie in the order blue, green, red, alpha. For the third pixel alpha is 128, so white
    // adds 127: red becomes 127 and blue 128 + 127 = 255.
    const uint8_t* p = bm->data();
    EXPECT_EQ(std::vector<uint8_t>(p, p + 4), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(std::vector<uint8_t>(p + 4, p + 8), (std::vector<uint8_t>{255, 255, 255, 255}));
    EXPECT_EQ(p[8], 255);                // blue stays full
    EXPECT_NEAR(p[10], 127, 1);          // red: white showing through half
    EXPECT_EQ(p[11], 255);
}

TEST(BitmapImageTest, ShrinkingAveragesTheFootprint) {
    // A 1-pixel checkerboard shrunk by 4 becomes mid grey, not an aliased black or white.
    std::vector<uint8_t> px(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) px[y * 16 + x] = (x + y) % 2 ? 255 : 0;
    auto img = Image::make(16, 16, PixelLayout::Gray, px);
    auto bm = Bitmap::create(4, 4, PixelLayout::Gray);
    bm->drawImage(*img, {0, 0, 4, 4}, Interpolation::High);
    // A target pixel covers 4 x 4 source pixels, eight black and eight white, with a mean of
    // 127.5. The margin of 8 leaves room for the weights of the filter, while picking single
    // pixels would give 0 or 255.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(bm->data()[i], 128, 8);
}

struct LayoutCase {
    PixelLayout layout;
    std::vector<uint8_t> expected;  // first pixel after filling with (1, 0.5, 0)
};

class BitmapLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(BitmapLayoutTest, FillWritesChannelsInLayoutOrder) {
    const auto& tc = GetParam();
    auto bm = Bitmap::create(2, 2, tc.layout);
    ASSERT_TRUE(bm);
    bm->setShouldAntialias(false);
    // 0.5 becomes 127.5 and rounds to 128. In grey the colour gives 0.299 * 255 + 0.587 * 127.5,
    // about 151.
    bm->setFillColor(1, 0.5, 0, 1);
    bm->fillRect({0, 0, 2, 2});
    const int bpp = bytesPerPixel(tc.layout);
    EXPECT_EQ(std::vector<uint8_t>(bm->data(), bm->data() + bpp), tc.expected);
    auto img = bm->makeImage();
    ASSERT_TRUE(img);
    EXPECT_EQ(img->bitmapInfo(), static_cast<uint32_t>(tc.layout));
    EXPECT_EQ(img->bitsPerPixel(), bpp * 8);
    // A grey image reports its one level as red, so 151 is expected there and full red elsewhere.
    EXPECT_EQ(img->pixel(1, 1).r, tc.layout == PixelLayout::Gray ? 151 : 255);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, BitmapLayoutTest,
    ::testing::Values(LayoutCase{PixelLayout::BGRAPremultipliedFirst, {0, 128, 255, 255}},
                      LayoutCase{PixelLayout::RGBAPremultipliedLast, {255, 128, 0, 255}},
                      LayoutCase{PixelLayout::RGBNoneSkipLast, {255, 128, 0, 0}},
                      LayoutCase{PixelLayout::Gray, {151}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) {
        // GoogleTest needs a distinct name of letters, digits or underscores for each case; the
        // number of the layout provides that.
        return "Layout" + std::to_string(static_cast<uint32_t>(info.param.layout));
    });

TEST(BitmapTest, CreationFailsForUnusableSizesAndDrawsIntoCallerMemory) {
    EXPECT_FALSE(Bitmap::create(0, 5, PixelLayout::Gray));
    EXPECT_FALSE(Bitmap::create(100000, 100000, PixelLayout::BGRAPremultipliedFirst));
    EXPECT_FALSE(Bitmap::create(4, 4, PixelLayout::RGBAStraightLast));
    // Three rows of 8 bytes: 3 pixels and 5 bytes of padding each. The bitmap draws straight into
    // this vector, which must outlive it.
    std::vector<uint8_t> memory(3 * 8, 0);
    auto bm = Bitmap::create(3, 3, PixelLayout::Gray, memory.data(), 8);
    ASSERT_TRUE(bm);
    bm->setShouldAntialias(false);
    bm->setFillGray(1);
    bm->fillRect({0, 0, 3, 3});
    EXPECT_EQ(memory[8 + 2], 255);
    EXPECT_EQ(memory[8 + 3], 0);  // padding byte untouched
}

TEST(BitmapTest, AntialiasedEdgeGetsPartialCoverage) {
    auto bm = Bitmap::create(4, 1, PixelLayout::Gray);
    bm->setFillGray(1);
    // Pixel 1 is half covered, so it gets about 127.5 although its centre lies right on the edge.
    bm->fillRect({0, 0, 1.5, 1});
    EXPECT_EQ(bm->data()[0], 255);
    EXPECT_NEAR(bm->data()[1], 128, 1);
    EXPECT_EQ(bm->data()[2], 0);
}

TEST(ImageTest, MakeRejectsShortBuffersAndBadSizes) {
    // Four pixels of 4 bytes need 16, one more than given.
    EXPECT_FALSE(Image::make(2, 2, PixelLayout::BGRAPremultipliedFirst, std::vector<uint8_t>(15)));
    EXPECT_FALSE(Image::make(0, 2, PixelLayout::Gray, std::vector<uint8_t>(4)));
    // The buffer is large enough, but a row length of 1 cannot hold two pixels.
    EXPECT_FALSE(Image::make(2, 2, PixelLayout::Gray, std::vector<uint8_t>(8), 1));
    // Needed are one full row of 4 and the 2 pixels of the last row, 6 bytes in all, so 7 is
    // enough though 2 * 4 would be 8.
    auto img = Image::make(2, 2, PixelLayout::Gray, std::vector<uint8_t>(7), 4);  // last row may be short
    ASSERT_TRUE(img);
    EXPECT_EQ(img->bytesPerRow(), 4);
}
