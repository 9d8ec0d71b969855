#pragma once
// Reading a picture file at the size the work image needs, upright. Stateless; callable from any thread.

#include <QString>

#include "StencilCore/graphics/Image.h"

namespace ImageLoader {

// Height ÷ width of the picture as displayed (a picture stored a quarter turn round, EXIF orientations
// 5 to 8, counts with its sides swapped); 1 when the file cannot be read or has no positive size.
double aspectHW(const QString& filePath);

// Longest side of the work image for the picture at `motifWidthMM`: about 0.2 mm per work pixel along
// the longer side of the motif, kept within 800...1600 pixels (a width of 0 or NaN counts as 1 mm).
double workDimension(const QString& filePath, double motifWidthMM);

// The picture decoded upright, reduced while decoding so that its longer side is at most `maxDimension`
// (a smaller picture keeps its size, nothing is ever enlarged). Null when the file cannot be read.
stencil::ImageRef loadDownsampledImage(const QString& filePath, double maxDimension);

}  // namespace ImageLoader
