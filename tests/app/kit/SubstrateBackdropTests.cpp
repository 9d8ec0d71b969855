/*
 * Pins the numbers behind the backdrop textures from the bottom up: the lattice hash, the
 * repeating noise, single pixels of finished textures, then the cache and the widget that paints
 * them. The expected values are exact, so a change in hashing, rounding or channel order fails
 * here even where the picture looks much the same. The cache test takes pointers as identity and
 * compares the images for content.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QTest>

#include "kit/Preferences.h"
#include "kit/SubstrateBackdrop.h"

using stencil::SubstrateBackground;

namespace {

// Reads the raw bytes, four to a pixel in the order red, green, blue, filler, so the image must be
// Format_RGBX8888 and x and y must lie inside it.
QColor pixel(const QImage& image, int x, int y)
{
    const uchar* p = image.constScanLine(y) + 4 * x;
    EXPECT_EQ(p[3], 255);
    return QColor(p[0], p[1], p[2]);
}

}  // namespace

TEST(SubstrateBackdrop, LatticeHashWrapsInSixtyFourBits)
{
    EXPECT_EQ(latticeHash(0, 0, 0), 0u);
    EXPECT_EQ(latticeHash(1, 0, 0), 477528957371347906ULL);
    EXPECT_EQ(latticeHash(0, 1, 0), 851530703419826312ULL);
    EXPECT_EQ(latticeHash(3, -7, 11), 7121107585515160985ULL);
    // With 32-bit products the low 24 bits here would be 1757462.
    EXPECT_EQ(latticeHash(100000, 200000, 5) & 0xFFFFFF, 15388950u);
    EXPECT_DOUBLE_EQ(latticeValue(1, 0, 0), 0.10329950471517471);
    EXPECT_DOUBLE_EQ(latticeValue(100000, 200000, 5), 0.5313566047761801);
    // The factors give coordinates of both signs, up to 50 * 104729 = 5236450 in size, which still
    // fits an int.
    for (int i = -50; i < 50; ++i) {
        const double value = latticeValue(i * 7919, i * -104729, i);
        EXPECT_GE(value, 0.0);
        EXPECT_LE(value, 1.0);
    }
}

TEST(SubstrateBackdrop, NoiseRepeatsOnTheUnitSquareAlsoForNegativeCoordinates)
{
    EXPECT_DOUBLE_EQ(tileNoise(4, 4, 3, 0.3, 0.7), 0.621156854318908);
    // -0.2 + 1 = 0.8 and 1.3 - 1 = 0.3, so this point and the next are the same place on the tile
    // and must give the same value.
    EXPECT_DOUBLE_EQ(tileNoise(4, 4, 3, -0.2, 1.3), 0.791223130912252);
    EXPECT_DOUBLE_EQ(tileNoise(4, 4, 3, 0.8, 0.3), 0.791223130912252);
}

TEST(SubstrateBackdrop, TexturePixelsMatchTheReferenceValues)
{
    struct Case {
        BackdropKind kind;
        int period, x, y;
        QColor expected;
    };
    const Case cases[] = {
        {BackdropKind::canvas, 6, 0, 0, {213, 208, 197}},   {BackdropKind::canvas, 6, 7, 3, {250, 245, 231}},
        {BackdropKind::canvas, 4, 479, 2, {248, 242, 229}}, {BackdropKind::canvas, 10, 123, 456, {235, 230, 217}},
        {BackdropKind::metal, 6, 10, 20, {174, 177, 182}},  {BackdropKind::black, 6, 511, 511, {24, 24, 24}},
        {BackdropKind::wood, 6, 100, 200, {188, 155, 110}}, {BackdropKind::walnut, 6, 300, 40, {101, 71, 47}},
        {BackdropKind::white, 6, 255, 256, {233, 226, 213}},
        {BackdropKind::white, 6, 335, 1, {185, 179, 168}},  // a dark fleck
    };
    for (const Case& c : cases) {
        const QImage texture = makeBackdropTexture(c.kind, c.period);
        // 480 holds whole cells for the periods 4, 6 and 10 (120, 80 and 48 of them); 512 does not
        // for 6 or 10. Stopping on a wrong width keeps x = 479 or 511 from being read past the
        // row.
        ASSERT_EQ(texture.width(), c.kind == BackdropKind::canvas ? 480 : 512);
        EXPECT_EQ(texture.format(), QImage::Format_RGBX8888);
        EXPECT_EQ(pixel(texture, c.x, c.y), c.expected) << int(c.kind) << " at " << c.x << "," << c.y;
    }
}

TEST(SubstrateBackdrop, CacheKeysWeavesAndIdentity)
{
    EXPECT_EQ(backdropTextureKey(SubstrateBackground::canvas, 0), "canvas0");
    EXPECT_EQ(backdropTextureKey(SubstrateBackground::canvas, 5), "canvas5");
    EXPECT_EQ(backdropTextureKey(SubstrateBackground::walnut, 2), "walnut");
    EXPECT_EQ(backdropTexture(SubstrateBackground::custom, 1), nullptr);
    const QImage* first = backdropTexture(SubstrateBackground::metal, 1);
    EXPECT_EQ(backdropTexture(SubstrateBackground::metal, 2), first);  // the weave matters only for canvas
    // A stored 5 is an unknown weave: medium cells of 6 pixels, kept under its own key.
    const QImage* five = backdropTexture(SubstrateBackground::canvas, 5);
    // The pointer is used again after the next call may have added a texture, so a cached image
    // must keep its address while the cache grows.
    ASSERT_NE(five, nullptr);
    EXPECT_NE(five, backdropTexture(SubstrateBackground::canvas, 1));
    EXPECT_EQ(*five, *backdropTexture(SubstrateBackground::canvas, 1));
    EXPECT_EQ(*backdropTexture(SubstrateBackground::canvas, 0), makeBackdropTexture(BackdropKind::canvas, 4));
}

TEST(SubstrateBackdrop, WidgetShowsTheFlatColourForACustomGround)
{
    SubstrateBackdrop backdrop(SubstrateBackground::custom, QColor(12, 34, 56));
    backdrop.resize(40, 30);
    const QImage shot = backdrop.grab().toImage();
    EXPECT_EQ(shot.pixelColor(20, 15), QColor(12, 34, 56));
    backdrop.setSubstrate(SubstrateBackground::black);
    const QImage textured = backdrop.grab().toImage();
    // The widget's corner shows the texture's own corner, so the tiling has to start at (0, 0).
    EXPECT_EQ(textured.pixelColor(0, 0).rgb(), pixel(*backdropTexture(SubstrateBackground::black, 1), 0, 0).rgb());
}
