// Reading pictures back as bytes: the shortcut for opaque pictures at their own size must give exactly
// what drawing them into a bitmap gives.
#include <gtest/gtest.h>

#include <random>

#include "StencilCore/engine/PictureRaster.h"

using namespace stencil;

namespace {

// The drawing route: a bitmap of the layout, optionally filled white, the picture drawn over it.
std::vector<uint8_t> drawn(const Image& picture, int w, int h, const RasterOptions& o) {
    // The whole buffer is returned, bytesPerRow times the height, so a comparison with it also
    // covers the row stride and any padding.
    auto bm = Bitmap::create(w, h, o.layout);
    EXPECT_TRUE(bm.has_value());
    // The fill has to come before the drawing, so that a translucent pixel blends with white and
    // not with the bitmap's initial content.
    if (o.fillWhiteFirst) {
        bm->setFillColor(1, 1, 1, 1);
        bm->fillRect(Rect{0, 0, double(w), double(h)});
    }
    bm->setInterpolationQuality(o.interpolation);
    bm->drawImage(picture, Rect{0, 0, double(w), double(h)});
    return std::vector<uint8_t>(bm->data(), bm->data() + size_t(bm->bytesPerRow()) * size_t(h));
}

ImageRef randomPicture(int w, int h, PixelLayout layout, bool oneTranslucent) {
    std::mt19937 rng(5);
    std::vector<uint8_t> bytes(size_t(w) * size_t(h) * 4);
    for (auto& b : bytes) b = uint8_t(rng());
    // The value is the position of alpha within a pixel, or -1 for a layout without alpha, whose
    // fourth byte keeps its random value.
    const int alpha = layout == PixelLayout::BGRAPremultipliedFirst || layout == PixelLayout::RGBAPremultipliedLast ? 3 : -1;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        if (alpha >= 0) bytes[i + 3] = 255;
    }
    if (oneTranslucent && alpha >= 0) {
        // Pixel 7 gets alpha 90, and its colours are reduced to 0 to 90, since a premultiplied
        // colour may not exceed its alpha: 200 becomes 200 % 91 = 18. The picture needs at least 8
        // pixels.
        bytes[4 * 7 + 3] = 90;
        for (int k = 0; k < 3; ++k) bytes[4 * 7 + k] = uint8_t(bytes[4 * 7 + k] % 91);
    }
    return Image::make(w, h, layout, std::move(bytes));
}

}  // namespace

TEST(PictureRasterTest, OpaquePicturesAtTheirOwnSizeMatchTheDrawingRoute) {
    const int w = 13, h = 9;
    for (PixelLayout source : {PixelLayout::BGRAPremultipliedFirst, PixelLayout::RGBAPremultipliedLast,
                               PixelLayout::RGBNoneSkipLast})
        for (bool translucent : {false, true}) {
            // For RGBNoneSkipLast both values of translucent give the same picture, because the
            // helper changes only layouts with alpha.
            const ImageRef picture = randomPicture(w, h, source, translucent);
            ASSERT_TRUE(picture);
            for (PixelLayout target : {PixelLayout::RGBNoneSkipLast, PixelLayout::BGRAPremultipliedFirst,
                                       PixelLayout::RGBAPremultipliedLast, PixelLayout::Gray})
                for (bool white : {false, true})
                    for (Interpolation q : {Interpolation::None, Interpolation::Default, Interpolation::High}) {
                        RasterOptions o;
                        o.layout = target;
                        o.fillWhiteFirst = white;
                        o.interpolation = q;
                        const auto bytes = rasterizePicture(*picture, w, h, o);
                        ASSERT_TRUE(bytes.has_value());
                        EXPECT_EQ(*bytes, drawn(*picture, w, h, o))
                            << int(source) << " -> " << int(target) << " white " << white << " quality " << int(q)
                            << " translucent " << translucent;
                    }
            // Another size still scales.
            RasterOptions o;
            // Reading 13 by 9 pixels as 7 by 5 rules out the shortcut for a picture at its own
            // size.
            EXPECT_EQ(*rasterizePicture(*picture, 7, 5, o), drawn(*picture, 7, 5, o));
        }
}
