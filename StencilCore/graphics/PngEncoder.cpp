/*
 * Compresses an image into an 8-bit PNG held in memory. The pixel layout first decides the PNG
 * colour type and how rows reach libpng; then the header, settings and rows are written in that
 * order, and libpng hands its output back in pieces that are appended to one vector. Any libpng
 * error jumps back to the setjmp in `write`, so the caller gets nullopt and no partial file.
 */
#include "StencilCore/graphics/PngEncoder.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>

namespace stencil::PngEncoder {

namespace {

// A C++ exception must not unwind through libpng's C frames, so a failed allocation is turned into
// a libpng error, which ends in `write` returning false.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    try {
        out->insert(out->end(), data, data + length);
    } catch (...) {
        png_error(png, "out of memory");
    }
}

void noFlush(png_structp) {}

// libpng reports errors by longjmp; the handler keeps it from printing to stderr.
void failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void warned(png_structp, png_const_charp) {}

// Stops at the first pixel that is not opaque; only a fully opaque picture costs a whole scan.
bool allOpaque(const Image& image) {
    // Both premultiplied layouts keep alpha in the fourth byte.
    for (int y = 0; y < image.height(); ++y) {
        const uint8_t* row = image.row(y);
        for (int x = 0; x < image.width(); ++x)
            if (row[x * 4 + 3] != 255) return false;
    }
    return true;
}

enum class Rows { Gray, RGBSkip, BGRSkip, RGBA, Unpremultiply };

struct Encoding {
    int colorType = PNG_COLOR_TYPE_RGB;
    Rows rows = Rows::RGBA;
};

// At alpha 255 premultiplied and straight colours are equal, so an opaque picture drops its alpha
// and skips the per-pixel division.
Encoding encodingOf(const Image& image) {
    switch (image.layout()) {
        case PixelLayout::Gray: return {PNG_COLOR_TYPE_GRAY, Rows::Gray};
        case PixelLayout::RGBNoneSkipLast: return {PNG_COLOR_TYPE_RGB, Rows::RGBSkip};
        case PixelLayout::RGBAStraightLast: return {PNG_COLOR_TYPE_RGB_ALPHA, Rows::RGBA};
        case PixelLayout::RGBAPremultipliedLast:
            if (allOpaque(image)) return {PNG_COLOR_TYPE_RGB, Rows::RGBSkip};
            return {PNG_COLOR_TYPE_RGB_ALPHA, Rows::Unpremultiply};
        case PixelLayout::BGRAPremultipliedFirst:
            if (allOpaque(image)) return {PNG_COLOR_TYPE_RGB, Rows::BGRSkip};
            return {PNG_COLOR_TYPE_RGB_ALPHA, Rows::Unpremultiply};
    }
    return {PNG_COLOR_TYPE_RGB_ALPHA, Rows::Unpremultiply};
}

void unpremultiplied(const Image& image, int y, std::vector<uint8_t>& out) {
    for (int x = 0; x < image.width(); ++x) {
        const PremultipliedPixel p = image.pixel(x, y);
        // Division rounded to nearest: colour 64 at alpha 128 gives (16320 + 64) / 128 = 128. The
        // cap covers a colour larger than its alpha, which would not fit a byte.
        const auto un = [&](uint8_t c) {
            if (p.a == 0) return uint8_t(0);
            return static_cast<uint8_t>(std::min(255, (c * 255 + p.a / 2) / p.a));
        };
        uint8_t* o = &out[size_t(x) * 4];
        o[0] = un(p.r);
        o[1] = un(p.g);
        o[2] = un(p.b);
        o[3] = p.a;
    }
}

// Everything that touches libpng between setjmp and its end lives here, without objects whose
// destructors a longjmp would skip.
bool write(png_structp png, png_infop info, const Image& image, const Encoding& enc, const Options& options,
           std::vector<uint8_t>& rowBuffer) {
    // Control comes back here with a nonzero value when libpng fails in any call below.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8, enc.colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (options.dpi > 0 && std::isfinite(options.dpi)) {
        // PNG stores pixels per metre: 300 dpi becomes 11811. The cap keeps the result near 39
        // million, within 32 bits.
        const auto perMetre = png_uint_32(std::lround(std::min(options.dpi, 1e6) / 0.0254));
        png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    }
    if (options.effort == Effort::Fast) {
        // Flat films: the "up" filter turns repeated rows into zeros and run-length matching finds them.
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        png_set_compression_level(png, 1);
        png_set_compression_strategy(png, Z_RLE);
    } else {
        png_set_compression_level(png, 6);
    }
    png_write_info(png, info);
    // Rows hold four bytes a pixel but the file three; libpng drops the fourth. This has to follow
    // png_write_info.
    if (enc.rows == Rows::RGBSkip || enc.rows == Rows::BGRSkip) png_set_filler(png, 0, PNG_FILLER_AFTER);
    if (enc.rows == Rows::BGRSkip) png_set_bgr(png);
    for (int y = 0; y < image.height(); ++y) {
        if (enc.rows == Rows::Unpremultiply) {
            unpremultiplied(image, y, rowBuffer);
            png_write_row(png, rowBuffer.data());
        } else {
            png_write_row(png, const_cast<png_bytep>(image.row(y)));
        }
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> encode(const Image& image, const Options& options) {
    if (image.width() <= 0 || image.height() <= 0) return std::nullopt;
    const Encoding enc = encodingOf(image);
    std::vector<uint8_t> bytes;
    // Only a starting guess, an eighth of a byte per pixel: 1000 × 800 reserves 101,024 bytes, and
    // the vector grows if needed.
    bytes.reserve(size_t(image.width()) * size_t(image.height()) / 8 + 1024);
    // Owned here, outside `write`, so that a longjmp cannot skip its destructor.
    std::vector<uint8_t> rowBuffer(enc.rows == Rows::Unpremultiply ? size_t(image.width()) * 4 : 0);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, failed, warned);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return std::nullopt;
    }
    png_set_write_fn(png, &bytes, appendBytes, noFlush);
    const bool ok = write(png, info, image, enc, options, rowBuffer);
    png_destroy_write_struct(&png, &info);
    if (!ok) return std::nullopt;
    return bytes;
}

}  // namespace stencil::PngEncoder
