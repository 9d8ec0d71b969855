/*
 * Encodes small in-memory images to PNG and checks both the pixels and the raw file bytes. Colour
 * content is verified by decoding the result again, while the colour type and resolution are read
 * straight from the PNG chunks, since decoded pixels would not reveal them. The helpers return
 * values that match no expectation when the input is unusable, so a bad encode fails a comparison.
 */
#include "StencilCore/graphics/PngEncoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "StencilCore/graphics/ImageFile.h"

using namespace stencil;

namespace {

// Straight RGBA of every pixel as the decoder reads it back.
std::vector<uint8_t> decodedRGBA(const std::vector<uint8_t>& png) {
    const ImageRef image = ImageFile::decode(png);
    // An undecodable file or another layout gives an empty vector, which differs from every
    // expected pixel list here.
    if (!image || image->layout() != PixelLayout::RGBAStraightLast) return {};
    std::vector<uint8_t> out;
    for (int y = 0; y < image->height(); ++y) out.insert(out.end(), image->row(y), image->row(y) + image->width() * 4);
    return out;
}

// Offset 25 follows the 8-byte signature, IHDR length and type (8), width and height (8) and bit
// depth (1). 0xff is no valid PNG colour type.
uint8_t colourType(const std::vector<uint8_t>& png) { return png.size() > 25 ? png[25] : 0xff; }

}  // namespace

TEST(PngEncoder, EveryLayoutRoundTripsAndOpaquePicturesDropAlpha) {
    const int w = 7, h = 5;
    // The same opaque colours in every layout: pixel (x, y) = (30x, 40y, 200, 255).
    std::vector<uint8_t> rgbx, bgra, gray;
    std::vector<uint8_t> expected;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t r = uint8_t(30 * x), g = uint8_t(40 * y), b = 200;
            // The skipped byte is 0, so an encoder that took it for alpha would fail the
            // comparison with 255.
            rgbx.insert(rgbx.end(), {r, g, b, 0});
            bgra.insert(bgra.end(), {b, g, r, 255});
            gray.push_back(r);
            expected.insert(expected.end(), {r, g, b, 255});
        }
    struct Case {
        PixelLayout layout;
        std::vector<uint8_t> bytes;
        uint8_t colourType;
    };
    for (const PngEncoder::Effort effort : {PngEncoder::Effort::Balanced, PngEncoder::Effort::Fast}) {
        for (const Case& c : {Case{PixelLayout::RGBNoneSkipLast, rgbx, 2}, Case{PixelLayout::BGRAPremultipliedFirst, bgra, 2}}) {
            const auto png = PngEncoder::encode(*Image::make(w, h, c.layout, c.bytes), {effort, 0});
            ASSERT_TRUE(png);
            EXPECT_EQ(colourType(*png), c.colourType);
            EXPECT_EQ(decodedRGBA(*png), expected);
        }
        const auto grayPng = PngEncoder::encode(*Image::make(w, h, PixelLayout::Gray, gray), {effort, 0});
        ASSERT_TRUE(grayPng);
        EXPECT_EQ(colourType(*grayPng), 0);
    }
    // Translucent premultiplied pixels keep alpha and are un-premultiplied: (100, 50, 0) at alpha 128.
    const auto translucent =
        PngEncoder::encode(*Image::make(1, 1, PixelLayout::BGRAPremultipliedFirst, {0, 25, 50, 128}));
    ASSERT_TRUE(translucent);
    EXPECT_EQ(colourType(*translucent), 6);
    // Dividing by alpha with rounding: 50 * 255 / 128 = 99.6 gives 100, and 25 * 255 / 128 = 49.8
    // gives 50.
    EXPECT_EQ(decodedRGBA(*translucent), (std::vector<uint8_t>{100, 50, 0, 128}));
}

TEST(PngEncoder, ResolutionIsStatedInPixelsPerMetre) {
    const auto image = Image::make(3, 3, PixelLayout::Gray, std::vector<uint8_t>(9, 7));
    const auto png = PngEncoder::encode(*image, {PngEncoder::Effort::Fast, 300});
    ASSERT_TRUE(png);
    const std::string bytes(png->begin(), png->end());
    const size_t phys = bytes.find("pHYs");
    ASSERT_NE(phys, std::string::npos);
    // PNG requires pHYs to come before the first IDAT.
    ASSERT_LT(phys, bytes.find("IDAT"));
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + phys + 4);
    // Big-endian pixels per metre: 300 / 0.0254 = 11811.02, rounded to 11811.
    EXPECT_EQ((p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3], 11811);
    EXPECT_EQ((p[4] << 24) | (p[5] << 16) | (p[6] << 8) | p[7], 11811);
    // Unit 1 means the metre.
    EXPECT_EQ(p[8], 1);
    // No positive finite resolution: no pHYs chunk.
    for (const double dpi : {0.0, -5.0, std::nan("")}) {
        const auto plain = PngEncoder::encode(*image, {PngEncoder::Effort::Fast, dpi});
        ASSERT_TRUE(plain);
        EXPECT_EQ(std::string(plain->begin(), plain->end()).find("pHYs"), std::string::npos);
    }
}
