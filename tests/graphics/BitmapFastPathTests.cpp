// The shortcuts for whole-pixel opaque rectangles and 1:1 opaque pictures must give exactly the bytes
// of the general scanline and sampling code.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "StencilCore/graphics/Bitmap.h"

using namespace stencil;

namespace {

// A bitmap of the layout filled with seeded random bytes, flipped like the engine's drawing contexts or
// in the default space (where pictures come out upright).
Bitmap noisyBitmap(int w, int h, PixelLayout layout, uint32_t seed, bool flipped = true) {
    // Equal arguments give equal bytes, since the generator starts from the seed alone. A test can
    // therefore draw on two copies in different ways and blame any difference on the drawing.
    auto bm = Bitmap::create(w, h, layout);
    EXPECT_TRUE(bm.has_value());
    std::mt19937 rng(seed);
    // The loop runs over whole rows of bytesPerRow, so any padding behind the pixels holds noise
    // too.
    for (int i = 0; i < bm->bytesPerRow() * h; ++i) bm->data()[i] = static_cast<uint8_t>(rng());
    if (flipped) {
        // The order matters: translate first, then scale, so user y lands at h - y. In a space
        // that counts upwards from the bottom, this puts user y = 0 at the first memory row.
        bm->translate(0, h);
        bm->scale(1, -1);
    }
    return std::move(*bm);
}

// Takes row padding along with the pixels, so a write past the end of a row also shows in a
// comparison.
std::vector<uint8_t> bytesOf(const Bitmap& bm) {
    return std::vector<uint8_t>(bm.data(), bm.data() + static_cast<size_t>(bm.bytesPerRow()) * bm.height());
}

}  // namespace

TEST(BitmapFastPathTest, WholePixelRectangleMatchesTheSameShapeAsAPath) {
    const PixelLayout layouts[] = {PixelLayout::Gray, PixelLayout::RGBAPremultipliedLast, PixelLayout::RGBNoneSkipLast,
                                   PixelLayout::BGRAPremultipliedFirst};
    // In turn: well inside; over the left, right and top edges; the exact bitmap; zero width; over
    // the far corner with only pixel (18, 12) inside; and negative sizes, where x 3 with width -2
    // reaches back to 1.
    const Rect rects[] = {{2, 3, 7, 5}, {-4, -2, 30, 9}, {0, 0, 19, 13}, {5, 5, 0, 4}, {18, 12, 6, 6}, {3, 9, -2, -5}};
    // The last colour has alpha 0.5, so its result depends on the noise beneath and plain
    // replacement would show.
    const Color colours[] = {{1, 1, 1, 1}, {0.2, 0.6, 0.9, 1}, {0.3, 0.3, 0.3, 0.5}};
    for (PixelLayout layout : layouts)
        for (bool aa : {true, false})
            for (const Rect& rect : rects)
                for (const Color& colour : colours) {
                    Bitmap quick = noisyBitmap(19, 13, layout, 7);
                    Bitmap general = noisyBitmap(19, 13, layout, 7);
                    for (Bitmap* bm : {&quick, &general}) {
                        bm->setShouldAntialias(aa);
                        bm->setFillColor(colour);
                    }
                    quick.fillRect(rect);
                    PathBuilder b;
                    b.addRect(rect);
                    general.fillPath(b.build());
                    EXPECT_EQ(bytesOf(quick), bytesOf(general))
                        << int(layout) << " aa " << aa << " rect " << rect.x << "," << rect.y << " " << rect.width
                        << "x" << rect.height << " alpha " << colour.a;
                }
}

TEST(BitmapFastPathTest, OneToOneOpaquePictureReplacesPixelsAndTranslucentOnesStillBlend) {
    const int w = 23, h = 17;
    std::vector<uint8_t> src(static_cast<size_t>(w) * h * 4);
    std::mt19937 rng(3);
    for (size_t i = 0; i < src.size(); i += 4) {
        // Each fifth pixel gets an alpha from 0 to 254, never 255, so translucent pixels are
        // scattered among opaque ones in the same rows.
        const uint8_t a = (i / 4) % 5 == 0 ? static_cast<uint8_t>(rng() % 255) : 255;
        for (int k = 0; k < 3; ++k) src[i + k] = static_cast<uint8_t>(rng() % (a + 1));  // premultiplied
        src[i + 3] = a;
    }
    const ImageRef picture = Image::make(w, h, PixelLayout::BGRAPremultipliedFirst, src);
    ASSERT_TRUE(picture);
    for (PixelLayout layout : {PixelLayout::BGRAPremultipliedFirst, PixelLayout::RGBNoneSkipLast, PixelLayout::Gray})
        for (Interpolation quality : {Interpolation::None, Interpolation::Medium}) {
            Bitmap bm = noisyBitmap(w, h, layout, 11, false);
            // Blending needs the old bytes, so they are copied before the picture is drawn over
            // them.
            const std::vector<uint8_t> before = bytesOf(bm);
            bm.drawImage(*picture, {0, 0, double(w), double(h)}, quality);
            const int bpp = bytesPerPixel(layout);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint8_t* s = &src[(static_cast<size_t>(y) * w + x) * 4];
                    // The source rows are packed at w * 4 bytes, while the bitmap has its own row
                    // length and pixel size, so the two offsets are worked out separately.
                    const size_t at = static_cast<size_t>(y) * bm.bytesPerRow() + static_cast<size_t>(x) * bpp;
                    const uint8_t* d = bm.data() + at;
                    const double keep = 1.0 - s[3] / 255.0;
                    // The source is premultiplied, so only the old byte is weighted. With alpha
                    // 100, v 60 and old 200, keep is about 0.608 and the result 60 + 121.57,
                    // rounded to 182. As v is at most alpha, the sum stays within 255 and the cast
                    // cannot wrap.
                    auto mix = [&](double v, uint8_t old) { return static_cast<uint8_t>(std::round(v + old * keep)); };
                    if (layout == PixelLayout::Gray) {
                        double gray = 0.299 * s[2] + 0.587 * s[1] + 0.114 * s[0];
                        // Equal channels are taken as they are, because the weighted
                        // floating-point sum may miss the value by a hair and tip a rounding.
                        if (s[0] == s[1] && s[1] == s[2]) gray = s[0];
                        EXPECT_EQ(d[0], mix(gray, before[at]));
                    } else if (layout == PixelLayout::RGBNoneSkipLast) {
                        EXPECT_EQ(d[0], mix(s[2], before[at]));
                        EXPECT_EQ(d[1], mix(s[1], before[at + 1]));
                        EXPECT_EQ(d[2], mix(s[0], before[at + 2]));
                        EXPECT_EQ(d[3], before[at + 3]);  // the skip byte stays
                    } else {
                        for (int k = 0; k < 4; ++k) EXPECT_EQ(d[k], mix(s[k], before[at + k])) << x << "," << y;
                    }
                }
        }
}
