/*
 * Turns a picture file into an image of limited size and answers size questions from the header.
 * Each path gets the file's bytes first, then takes the size with sizeFromHeader or the pixels
 * with decode; a failed read or decode gives an empty optional or a null image. loadAtWorkSize
 * reads the file once and uses the same bytes for header and pixels, whereas workDimension
 * followed by loadDownsampledCGImage opens it at least twice.
 */
#include "viewmodel/ImageLoader.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "StencilCore/engine/StencilEngine.h"
#include "StencilCore/graphics/ImageFile.h"
#include "StencilCore/graphics/PictureDecoder.h"
#include "viewmodel/PictureFileAccess.h"

namespace {

// Headers lie at the start of almost every picture; a file whose header lies further in (a TIFF with its
// directory at the end) is read whole.
constexpr std::size_t headerBytes = std::size_t(1) << 20;

std::optional<std::vector<uint8_t>> readPicture(const QUrl& file)
{
    return stencil::ImageFile::readFile(PictureFileAccess::pathBytes(file), ImageLoader::maxPictureFileBytes);
}

std::optional<QSize> sizeFromHeader(const std::vector<uint8_t>& bytes)
{
    const auto size = stencil::ImageFile::uprightSize(bytes);
    if (!size) return std::nullopt;
    return QSize(size->first, size->second);
}

double aspectOf(std::optional<QSize> size)
{
    // An unknown or non-positive size counts as square, which also keeps a zero width out of the
    // division. 4000 × 3000 gives 0.75.
    if (!size || size->width() <= 0 || size->height() <= 0) return 1.0;
    return static_cast<double>(size->height()) / size->width();
}

// The longest side the decoder is asked for, or nothing when the picture keeps its size.
std::optional<int> decodeLimit(double maxDimension)
{
    // NaN, infinity and values below 1 mean no limit. Others are rounded down, 1200.9 to 1200, and
    // capped at 1e9 because a larger double might not fit an int.
    if (!std::isfinite(maxDimension) || maxDimension < 1) return std::nullopt;
    return static_cast<int>(std::min(std::floor(maxDimension), 1e9));
}

stencil::ImageRef decode(const std::vector<uint8_t>& bytes, double maxDimension)
{
    try {
        return stencil::ImageFile::decode(bytes, decodeLimit(maxDimension));
    } catch (const std::bad_alloc&) {
        return nullptr;  // a picture too large for the memory left counts as unreadable
    }
}

}  // namespace

namespace ImageLoader {

std::optional<QSize> displayedSize(const QUrl& file)
{
    const std::string path = PictureFileAccess::pathBytes(file);
    const auto start = stencil::ImageFile::readFileStart(path, headerBytes);
    if (!start) return std::nullopt;
    if (auto size = sizeFromHeader(*start)) return size;
    // Fewer bytes than asked for mean that the file ended there, so reading it whole could not
    // turn up a header.
    if (start->size() < headerBytes) return std::nullopt;
    const auto whole = readPicture(file);
    return whole ? sizeFromHeader(*whole) : std::nullopt;
}

double aspectHW(const QUrl& file) { return aspectOf(displayedSize(file)); }

double workDimension(const QUrl& file, double motifWidthMM)
{
    return stencil::StencilEngine::workDimension(motifWidthMM, aspectHW(file));
}

QSize downsampledSize(QSize displayed, double maxDimension)
{
    const std::optional<int> limit = decodeLimit(maxDimension);
    // With a limit of 1600, a 4000 × 3000 picture is reduced while 1600 × 1200 comes back
    // unchanged.
    if (!limit || std::max(displayed.width(), displayed.height()) <= *limit) return displayed;
    const auto [w, h] = stencil::PictureDecoder::reducedSize(displayed.width(), displayed.height(), *limit);
    return QSize(w, h);
}

stencil::ImageRef loadDownsampledCGImage(const QUrl& file, double maxDimension)
{
    const auto bytes = readPicture(file);
    if (!bytes) return nullptr;
    return decode(*bytes, maxDimension);
}

WorkPicture loadAtWorkSize(const QUrl& file, double motifWidthMM, std::optional<double> dimension)
{
    const auto bytes = readPicture(file);
    if (!bytes) {
        WorkPicture picture;
        // The dimension is filled in even without a picture, worked out as for a square one, so it
        // agrees with what workDimension gives for an unreadable file.
        picture.dimension = dimension ? *dimension : stencil::StencilEngine::workDimension(motifWidthMM, 1.0);
        return picture;
    }
    return decodeAtWorkSize(*bytes, motifWidthMM, dimension);
}

WorkPicture decodeAtWorkSize(const std::vector<uint8_t>& bytes, double motifWidthMM, std::optional<double> dimension)
{
    WorkPicture picture;
    picture.dimension =
        dimension ? *dimension : stencil::StencilEngine::workDimension(motifWidthMM, aspectOf(sizeFromHeader(bytes)));
    picture.image = decode(bytes, picture.dimension);
    return picture;
}

std::optional<QSize> displayedSize(const std::vector<uint8_t>& bytes) { return sizeFromHeader(bytes); }

}  // namespace ImageLoader
