#include "viewmodel/ImageLoader.h"

#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QSize>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "StencilCore/engine/StencilEngine.h"
#include "StencilCore/graphics/PictureDecoder.h"

namespace {

constexpr int maxDecodeMegabytes = 1024;

// True when the stored orientation turns the picture by a quarter turn (EXIF orientations 5 to 8).
bool isStoredQuarterTurned(const QImageReader& reader)
{
    return reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
}

// The stored size as displayed, or an invalid size when the file cannot be read.
QSize displayedSize(QImageReader& reader)
{
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.width() <= 0 || stored.height() <= 0) return {};
    return isStoredQuarterTurned(reader) ? stored.transposed() : stored;
}

stencil::ImageRef toEngineImage(const QImage& picture)
{
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull()) return nullptr;
    const int rowBytes = rgba.width() * 4;
    std::vector<uint8_t> bytes(static_cast<size_t>(rowBytes) * rgba.height());
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(bytes.data() + static_cast<size_t>(y) * rowBytes, rgba.constScanLine(y), rowBytes);
    return stencil::Image::make(rgba.width(), rgba.height(), stencil::PixelLayout::RGBAStraightLast,
                                std::move(bytes));
}

}  // namespace

namespace ImageLoader {

double aspectHW(const QUrl& file)
{
    QImageReader reader(file.toLocalFile());
    reader.setAutoTransform(true);
    const QSize size = displayedSize(reader);
    if (!size.isValid()) return 1.0;
    return static_cast<double>(size.height()) / size.width();
}

double workDimension(const QUrl& file, double motifWidthMM)
{
    return stencil::StencilEngine::workDimension(motifWidthMM, aspectHW(file));
}

stencil::ImageRef loadDownsampledCGImage(const QUrl& file, double maxDimension)
{
    QImageReader reader(file.toLocalFile());
    reader.setAutoTransform(true);
    // Formats that cannot decode at a reduced size are decoded whole first; allow large photos, but
    // refuse absurd sizes with a failed load instead of exhausting memory.
    reader.setAllocationLimit(maxDecodeMegabytes);
    const QSize shown = displayedSize(reader);
    if (!shown.isValid()) return nullptr;
    // The engine's limit holds for every picture, however few bytes its pixels take while decoding.
    if (qint64(shown.width()) * shown.height() > stencil::PictureDecoder::maxPixels) return nullptr;

    const double longest = std::max(shown.width(), shown.height());
    if (std::isfinite(maxDimension) && maxDimension >= 1 && longest > maxDimension) {
        const double factor = maxDimension / longest;
        QSize target(std::max(1, static_cast<int>(std::lround(shown.width() * factor))),
                     std::max(1, static_cast<int>(std::lround(shown.height() * factor))));
        // The reader scales before it turns the picture upright, so the target is given as stored.
        if (isStoredQuarterTurned(reader)) target.transpose();
        reader.setScaledSize(target);
    }
    const QImage picture = reader.read();
    if (picture.isNull()) return nullptr;
    return toEngineImage(picture);
}

}  // namespace ImageLoader
