// Reading pictures at the work size: the size rule, no enlargement, the stored orientation, and what is
// refused: damaged or forged pictures of every format and files that are not regular files.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <vector>

#include "PictureFixtures.h"
#include "viewmodel/ImageLoader.h"

namespace {

QUrl writeFlatPicture(const QTemporaryDir& folder, const QString& name, int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(90, 120, 200));
    const QString path = folder.filePath(name);
    picture.save(path, nullptr, 40);
    return QUrl::fromLocalFile(path);
}

// A JPEG of the stored size whose EXIF block says "turn a quarter turn clockwise to show" (orientation
// 6). The stored top-left corner is red.
QUrl writeQuarterTurnedJpeg(const QTemporaryDir& folder, int storedWidth, int storedHeight)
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
    return QUrl::fromLocalFile(path);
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
        const QUrl file = writeFlatPicture(folder, QStringLiteral("p%1x%2.jpg").arg(c.width).arg(c.height),
                                              c.width, c.height);
        const double dimension = ImageLoader::workDimension(file, c.motifWidthMM);
        EXPECT_DOUBLE_EQ(dimension, c.expectedDimension);
        const stencil::ImageRef picture = ImageLoader::loadDownsampledCGImage(file, dimension);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width(), c.expectedWidth);
        EXPECT_EQ(picture->height(), c.expectedHeight);
    }
}

TEST(ImageLoader, APictureStoredQuarterTurnedCountsAndArrivesUpright)
{
    QTemporaryDir folder;
    const QUrl file = writeQuarterTurnedJpeg(folder, 400, 300);
    EXPECT_DOUBLE_EQ(ImageLoader::aspectHW(file), 4.0 / 3.0);

    const stencil::ImageRef picture = ImageLoader::loadDownsampledCGImage(file, 200);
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
    const QString brokenPath = folder.filePath(QStringLiteral("broken.png"));
    QFile file(brokenPath);
    file.open(QIODevice::WriteOnly);
    file.write("not a picture at all");
    file.close();
    const QUrl broken = QUrl::fromLocalFile(brokenPath);
    EXPECT_DOUBLE_EQ(ImageLoader::aspectHW(broken), 1.0);
    EXPECT_EQ(ImageLoader::loadDownsampledCGImage(broken, 1000), nullptr);
    const QUrl missing = QUrl::fromLocalFile(folder.filePath(QStringLiteral("missing.png")));
    EXPECT_EQ(ImageLoader::loadDownsampledCGImage(missing, 1000), nullptr);
}

}  // namespace

namespace {

QUrl writeFile(const QTemporaryDir& folder, const QString& name, const std::vector<uint8_t>& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    return QUrl::fromLocalFile(path);
}

}  // namespace

TEST(ImageLoader, CutOffDamagedOrForgedPicturesOfEveryFormatGiveNoPicture)
{
    namespace pf = picturefixtures;
    QTemporaryDir folder;
    struct Whole {
        const char* name;
        pf::Bytes bytes;
    };
    const std::vector<Whole> formats = {
        {"cut.png", pf::png(300, 200)},
        {"cut.jpg", pf::jpeg(300, 200)},
        {"cut.gif", pf::gif(300, 200)},
        {"cut.webp", pf::webp(300, 200)},
        {"cut.tif", pf::tiff(300, 200, folder.filePath(QStringLiteral("scratch.tif")).toStdString())},
        {"cut.bmp", pf::bmp(300, 200)},
    };
    for (const Whole& w : formats) {
        SCOPED_TRACE(w.name);
        // Whole, the file reads; cut off at two thirds it does not, neither at the work size nor reduced.
        const QUrl whole = writeFile(folder, QStringLiteral("whole-") + QString::fromUtf8(w.name), w.bytes);
        ASSERT_NE(ImageLoader::loadAtWorkSize(whole, 200).image, nullptr);
        const QUrl cut = writeFile(folder, QString::fromUtf8(w.name),
                                   pf::Bytes(w.bytes.begin(), w.bytes.begin() + std::ptrdiff_t(w.bytes.size() * 2 / 3)));
        EXPECT_EQ(ImageLoader::loadAtWorkSize(cut, 200).image, nullptr);
        EXPECT_EQ(ImageLoader::loadDownsampledCGImage(cut, 100), nullptr);
        EXPECT_EQ(ImageLoader::loadDownsampledCGImage(cut, std::numeric_limits<double>::quiet_NaN()), nullptr);
    }
    // A few bytes declaring 14000 × 14000 pixels: refused from the header.
    for (const auto& [name, bytes] : {std::pair{"huge.gif", pf::hugeGifHeader()}, std::pair{"huge.bmp", pf::hugeBmpHeader()}}) {
        SCOPED_TRACE(name);
        const QUrl file = writeFile(folder, QString::fromUtf8(name), bytes);
        EXPECT_EQ(ImageLoader::loadAtWorkSize(file, 200).image, nullptr);
        EXPECT_EQ(ImageLoader::loadDownsampledCGImage(file, 1000), nullptr);
    }
}

TEST(ImageLoader, OnlyRegularFilesAreReadAsPictures)
{
    QTemporaryDir folder;
    const QString fifo = folder.filePath(QStringLiteral("fifo.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = folder.filePath(QStringLiteral("zero.png"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString real = QUrl(writeFlatPicture(folder, QStringLiteral("real.jpg"), 40, 30)).toLocalFile();
    const QString link = folder.filePath(QStringLiteral("link.jpg"));
    ASSERT_TRUE(QFile::link(real, link));

    for (const QString& path : {fifo, zero}) {
        SCOPED_TRACE(path.toStdString());
        const QUrl url = QUrl::fromLocalFile(path);
        EXPECT_FALSE(ImageLoader::displayedSize(url).has_value());
        EXPECT_EQ(ImageLoader::loadAtWorkSize(url, 200).image, nullptr);
        EXPECT_EQ(ImageLoader::loadDownsampledCGImage(url, 1000), nullptr);
    }
    // A link to a picture is the picture.
    EXPECT_EQ(ImageLoader::displayedSize(QUrl::fromLocalFile(link)), QSize(40, 30));
    EXPECT_NE(ImageLoader::loadAtWorkSize(QUrl::fromLocalFile(link), 200).image, nullptr);
}
