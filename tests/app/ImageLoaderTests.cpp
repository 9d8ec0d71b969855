// Reading pictures at the work size: the size rule, no enlargement, and the stored orientation.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

#include "viewmodel/ImageLoader.h"

namespace {

QString writeFlatPicture(const QTemporaryDir& folder, const QString& name, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(90, 120, 200));
    const QString path = folder.filePath(name);
    picture.save(path, nullptr, 40);
    return path;
}

// A JPEG of the stored size whose EXIF block says "turn a quarter turn clockwise to show" (orientation
// 6). The stored top-left corner is red.
QString writeQuarterTurnedJpeg(const QTemporaryDir& folder, int storedWidth, int storedHeight)
{
    QImage stored(storedWidth, storedHeight, QImage::Format_RGB32);
    stored.fill(Qt::white);
    for (int y = 0; y < storedHeight / 4; ++y)
        for (int x = 0; x < storedWidth / 4; ++x) stored.setPixel(x, y, qRgb(230, 0, 0));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    stored.save(&buffer, "JPG", 95);

    // APP1 "Exif" with a big-endian TIFF header and one IFD entry: Orientation (0x0112), SHORT, 1, 6.
    const unsigned char exif[] = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0x00, 0x00, 'M', 'M', 0x00,
                                  0x2A, 0x00, 0x00, 0x00, 0x08, 0x00, 0x01, 0x01, 0x12, 0x00, 0x03, 0x00, 0x00,
                                  0x00, 0x01, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    jpeg.insert(2, reinterpret_cast<const char*>(exif), sizeof exif);  // right after the start marker
    const QString path = folder.filePath(QStringLiteral("turned.jpg"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(jpeg);
    return path;
}

struct WorkSizeCase {
    int width;
    int height;
    double motifWidthMM;
    double expectedDimension;
    int expectedWidth;
    int expectedHeight;
};

TEST(ImageLoader, WorkSizeAndDownsampledSizeFollowTheMotifWidth)
{
    QTemporaryDir folder;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const WorkSizeCase cases[] = {
        {4000, 3000, 200, 1000, 1000, 750},  // 0.2 mm per work pixel
        {4000, 3000, 100, 800, 800, 600},    // 500 raised to the least work size
        {3000, 4000, 300, 1600, 1200, 1600}, // portrait: 2000 lowered to the greatest
        {4000, 3000, 0, 800, 800, 600},      // no motif width counts as 1 mm
        {4000, 3000, nan, 800, 800, 600},
        {500, 400, 200, 1000, 500, 400},     // never enlarged
    };
    for (const WorkSizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.motifWidthMM << " mm");
        const QString path = writeFlatPicture(folder, QStringLiteral("p%1x%2.jpg").arg(c.width).arg(c.height),
                                              c.width, c.height);
        const double dimension = ImageLoader::workDimension(path, c.motifWidthMM);
        EXPECT_DOUBLE_EQ(dimension, c.expectedDimension);
        const stencil::ImageRef picture = ImageLoader::loadDownsampledImage(path, dimension);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width(), c.expectedWidth);
        EXPECT_EQ(picture->height(), c.expectedHeight);
    }
}

TEST(ImageLoader, APictureStoredQuarterTurnedCountsAndArrivesUpright)
{
    QTemporaryDir folder;
    const QString path = writeQuarterTurnedJpeg(folder, 400, 300);
    EXPECT_DOUBLE_EQ(ImageLoader::aspectHW(path), 4.0 / 3.0);

    const stencil::ImageRef picture = ImageLoader::loadDownsampledImage(path, 200);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width(), 150);
    EXPECT_EQ(picture->height(), 200);
    // Turned a quarter clockwise, the stored top-left corner shows at the top right.
    const stencil::PremultipliedPixel topRight = picture->pixel(picture->width() - 5, 5);
    const stencil::PremultipliedPixel topLeft = picture->pixel(5, 5);
    EXPECT_GT(topRight.r, 180);
    EXPECT_LT(topRight.g, 80);
    EXPECT_GT(topLeft.g, 180);
}

TEST(ImageLoader, AnUnreadableFileGivesNoPictureAndAnAspectOfOne)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("broken.png"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("not a picture at all");
    file.close();
    EXPECT_DOUBLE_EQ(ImageLoader::aspectHW(path), 1.0);
    EXPECT_EQ(ImageLoader::loadDownsampledImage(path, 1000), nullptr);
    EXPECT_EQ(ImageLoader::loadDownsampledImage(folder.filePath(QStringLiteral("missing.png")), 1000), nullptr);
}

}  // namespace
