#pragma once
// Decodes picture files with the maintained system libraries: libpng, libjpeg-turbo, giflib, libwebp and
// libtiff; BMP through stb_image after its header has been checked here, 8-bit binary PNM here. Other
// formats (16-bit PNM, TGA, PSD, HDR, PIC …) are refused.
//
// Every decoder reads the picture size from the header first and refuses, before allocating pixels, a
// picture above `maxPixels` or one whose file is far too short to hold that many pixels (a lossless WebP,
// which has no such floor, is decoded into memory taken row by row, so a cut-off one fails early and
// cheaply). A truncated or damaged file fails instead of giving a partly blank picture.

#include <cstdint>
#include <span>
#include <utility>

#include "StencilCore/graphics/Image.h"

namespace stencil::PictureDecoder {

// The most pixels a picture may have: 250 megapixels (1 GB as RGBA).
inline constexpr long long maxPixels = 250'000'000;

enum class Format { png, jpeg, gif, webp, tiff, bmp, pnm, unknown };

// The format the leading bytes announce.
Format sniff(std::span<const uint8_t> bytes);

struct Decoded {
    ImageRef image;           // nullptr when the bytes are not a readable picture
    int originalWidth = 0;    // the size the file declares, before any reduced decoding
    int originalHeight = 0;
    int orientation = 1;      // EXIF orientation 1…8 of a JPEG: how the stored pixels are turned to show
};

// The size a w × h picture is reduced to so its longer side is `maxDimension` (aspect kept, sides
// truncated, each at least 1 pixel).
std::pair<int, int> reducedSize(int w, int h, int maxDimension);

// Decodes the first picture of the file. With `maxDimension` above 0 a decoder that can decode at a
// reduced scale (JPEG) does so, never below reducedSize(); the caller reduces the rest.
Decoded decode(std::span<const uint8_t> bytes, int maxDimension = 0);

// The size and orientation the header declares, without decoding pixels (image stays null; the size 0
// when the header is not readable or declares more than maxPixels). Works on the leading part of a file
// as long as the header lies within it; whether the rest is whole is only found out by decode().
Decoded probe(std::span<const uint8_t> bytes);

// The EXIF orientation (1…8) a JPEG carries before its first scan; 1 when it carries none.
int jpegOrientation(std::span<const uint8_t> bytes);

}  // namespace stencil::PictureDecoder
