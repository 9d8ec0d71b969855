#pragma once
// Reading pictures from files or bytes and writing PNG files.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "StencilCore/graphics/Image.h"

namespace stencil::ImageFile {

// Decodes a picture (PNG, JPEG, GIF, WebP, TIFF, BMP, 8-bit binary PNM; see PictureDecoder) into RGBA.
// When `maxDimension` is given and the longer side exceeds it, the picture is reduced to fit (aspect
// kept, each side at least 1 pixel), decoding JPEG at a reduced scale on the way. Nothing when the bytes
// are not a readable picture, are cut off, or declare more than PictureDecoder::maxPixels pixels.
ImageRef decode(const std::vector<uint8_t>& bytes, std::optional<int> maxDimension = std::nullopt);
ImageRef load(const std::string& path, std::optional<int> maxDimension = std::nullopt);

// PNG bytes of the image (any layout; premultiplied pixels are un-premultiplied). Nothing on failure.
std::optional<std::vector<uint8_t>> encodePNG(const Image& image);
// Writes PNG to `path` through a temporary file and a rename; false on failure (nothing left behind).
bool writePNG(const Image& image, const std::string& path);

// Reads a whole file; nothing when it cannot be read. Files above `maxBytes` are refused.
std::optional<std::vector<uint8_t>> readFile(const std::string& path, size_t maxBytes = size_t(1) << 31);
// Writes bytes to `path` through a temporary file in the same folder and a rename.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace stencil::ImageFile
