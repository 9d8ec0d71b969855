#pragma once
// Reading pictures from files or bytes and writing PNG files.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "StencilCore/graphics/Image.h"

namespace stencil::ImageFile {

// Decodes a picture (PNG, JPEG, GIF, WebP, TIFF, BMP, 8-bit binary PNM; see PictureDecoder) into RGBA,
// upright: a JPEG's EXIF orientation is applied. When `maxDimension` is given and the longer side
// exceeds it, the picture is reduced to fit (aspect kept, sides truncated, each at least 1 pixel),
// decoding JPEG at a reduced scale on the way. Nothing when the bytes are not a readable picture, are cut
// off, or declare more than PictureDecoder::maxPixels pixels.
ImageRef decode(const std::vector<uint8_t>& bytes, std::optional<int> maxDimension = std::nullopt);
ImageRef load(const std::string& path, std::optional<int> maxDimension = std::nullopt);

// Width and height of the picture as decode() gives it, from the header alone (the sides swapped for
// an EXIF orientation of 5 to 8); works on the leading part of a file. Nothing when the header is not
// readable or declares more than PictureDecoder::maxPixels pixels.
std::optional<std::pair<int, int>> uprightSize(const std::vector<uint8_t>& bytes);

// PNG bytes of the image (any layout; premultiplied pixels are un-premultiplied). Nothing on failure.
std::optional<std::vector<uint8_t>> encodePNG(const Image& image);
// Writes PNG to `path` through a temporary file and a rename; false on failure (nothing left behind).
bool writePNG(const Image& image, const std::string& path);

// Why a file was not read.
enum class ReadFailure { none, unreadable, notRegularFile, tooLarge, outOfMemory };

// Reads a whole regular file (a link counts as the file it names); nothing when it cannot be read. A
// FIFO, device or folder is refused without waiting for data, and a file above `maxBytes` before any of
// it is read. `failure`, when given, tells why.
std::optional<std::vector<uint8_t>> readFile(const std::string& path, size_t maxBytes = size_t(1) << 31,
                                             ReadFailure* failure = nullptr);
// The first `count` bytes of a regular file (all of a shorter one), under the same rules.
std::optional<std::vector<uint8_t>> readFileStart(const std::string& path, size_t count,
                                                  ReadFailure* failure = nullptr);
// As readFile, into storage of its own: `storage(size)` returns room for `size` bytes (it may throw
// std::bad_alloc, which counts as ReadFailure::outOfMemory). False when the file was not read.
bool readFileInto(const std::string& path, size_t maxBytes, const std::function<uint8_t*(size_t)>& storage,
                  ReadFailure* failure = nullptr);
// Writes bytes to `path` through a temporary file in the same folder and a rename.
bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace stencil::ImageFile
