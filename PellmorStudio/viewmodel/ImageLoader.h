#pragma once
// Reading a picture file (a local file URL) at the size the work image needs, upright. Decoded by the
// engine's picture decoder, under its rules: a cut-off, damaged or forged file gives no picture, and a
// size above the engine's pixel limit is refused from the header before pixel memory is taken. Only
// regular files up to maxPictureFileBytes are read. Stateless; callable from any thread.

#include <QSize>
#include <QUrl>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "StencilCore/graphics/Image.h"

namespace ImageLoader {

// The largest picture file read: 256 MiB.
inline constexpr std::size_t maxPictureFileBytes = std::size_t(256) << 20;

// The picture's size as displayed (a picture stored a quarter turn round, EXIF orientations 5 to 8,
// counts with its sides swapped), from its header; nothing when the file cannot be read as a picture.
std::optional<QSize> displayedSize(const QUrl& file);

// Height ÷ width of the picture as displayed; 1 when the file cannot be read or has no positive size.
double aspectHW(const QUrl& file);

// Longest side of the work image for the picture at `motifWidthMM`: about 0.2 mm per work pixel along
// the longer side of the motif, kept within 800...1600 pixels (a width of 0 or NaN counts as 1 mm).
double workDimension(const QUrl& file, double motifWidthMM);

// The size loadDownsampledCGImage gives a picture of `displayed` size for `maxDimension`.
QSize downsampledSize(QSize displayed, double maxDimension);

// The picture decoded upright, reduced while decoding so that its longer side is at most `maxDimension`
// (a smaller picture keeps its size, nothing is ever enlarged). Null when the file cannot be read.
stencil::ImageRef loadDownsampledCGImage(const QUrl& file, double maxDimension);

// The picture read once at the work size for `motifWidthMM` (or at `dimension` when given): the image as
// loadDownsampledCGImage gives it for the work dimension, and that dimension. A null image when the file
// cannot be read.
struct WorkPicture {
    stencil::ImageRef image;
    double dimension = 0;
};
WorkPicture loadAtWorkSize(const QUrl& file, double motifWidthMM, std::optional<double> dimension = std::nullopt);
// As loadAtWorkSize, for a picture file's bytes already in memory.
WorkPicture decodeAtWorkSize(const std::vector<uint8_t>& bytes, double motifWidthMM,
                             std::optional<double> dimension = std::nullopt);
// The picture's size as displayed, from the header in its bytes; nothing when they are no picture.
std::optional<QSize> displayedSize(const std::vector<uint8_t>& bytes);

}  // namespace ImageLoader
