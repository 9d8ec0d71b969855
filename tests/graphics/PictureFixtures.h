#pragma once
// Small picture files of every format the engine reads, made in code with the system encoders, for the
// decoder tests and as seeds of the decoder fuzz target.

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <gif_lib.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "StencilCore/graphics/ImageFile.h"

namespace picturefixtures {

using Bytes = std::vector<uint8_t>;

// Straight RGBA of a w × h test pattern: a red/blue gradient with an opaque green square in the middle.
inline Bytes pattern(int w, int h) {
    Bytes rgba(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            const bool square = x >= w / 4 && x < 3 * w / 4 && y >= h / 4 && y < 3 * h / 4;
            p[0] = square ? 0 : uint8_t(255 * x / std::max(1, w - 1));
            p[1] = square ? 200 : 40;
            p[2] = square ? 0 : uint8_t(255 * y / std::max(1, h - 1));
            p[3] = 255;
        }
    }
    return rgba;
}

inline Bytes png(int w, int h) {
    auto image = stencil::Image::make(w, h, stencil::PixelLayout::RGBAStraightLast, pattern(w, h));
    return *stencil::ImageFile::encodePNG(*image);
}

inline Bytes jpeg(int w, int h, bool progressive = false) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBA;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    Bytes rgba = pattern(w, h);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = &rgba[size_t(info.next_scanline) * size_t(w) * 4];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

// The JPEG with an EXIF block right after its start marker whose Orientation entry is `orientation`
// (big-endian TIFF structure, one directory entry: 0x0112, SHORT, count 1).
inline Bytes withExifOrientation(const Bytes& jpegBytes, int orientation) {
    const Bytes exif = {0xFF, 0xE1, 0x00, 0x22, 'E', 'x', 'i', 'f', 0x00, 0x00, 'M', 'M', 0x00, 0x2A, 0x00, 0x00,
                        0x00, 0x08, 0x00, 0x01, 0x01, 0x12, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00,
                        uint8_t(orientation), 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    Bytes out(jpegBytes.begin(), jpegBytes.begin() + 2);
    out.insert(out.end(), exif.begin(), exif.end());
    out.insert(out.end(), jpegBytes.begin() + 2, jpegBytes.end());
    return out;
}

inline int gifCollect(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// A GIF with a 4-colour palette; colour index 3 is transparent when `transparentCorner` (top-left pixel).
inline Bytes gif(int w, int h, bool interlaced = false, bool transparentCorner = false) {
    Bytes out;
    int error = 0;
    GifFileType* file = EGifOpen(&out, gifCollect, &error);
    GifColorType colors[4] = {{255, 0, 0}, {0, 200, 0}, {0, 0, 255}, {255, 255, 255}};
    ColorMapObject* map = GifMakeMapObject(4, colors);
    EGifSetGifVersion(file, true);
    EGifPutScreenDesc(file, w, h, 2, 0, map);
    if (transparentCorner) {
        GraphicsControlBlock gcb{};
        gcb.TransparentColor = 3;
        GifByteType ext[4];
        const size_t n = EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, int(n), ext);
    }
    EGifPutImageDesc(file, 0, 0, w, h, interlaced, nullptr);
    std::vector<GifPixelType> line(static_cast<size_t>(w));
    auto rowOf = [&](int y) {
        for (int x = 0; x < w; ++x) line[size_t(x)] = GifPixelType(transparentCorner && x == 0 && y == 0 ? 3 : (x / 4 + y / 4) % 3);
    };
    if (interlaced) {
        const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < h; y += step[pass]) {
                rowOf(y);
                EGifPutLine(file, line.data(), w);
            }
    } else {
        for (int y = 0; y < h; ++y) {
            rowOf(y);
            EGifPutLine(file, line.data(), w);
        }
    }
    EGifCloseFile(file, &error);
    GifFreeMapObject(map);
    return out;
}

inline Bytes webp(int w, int h) {
    Bytes rgba = pattern(w, h);
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &out);
    Bytes bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

inline Bytes tiff(int w, int h, const std::string& scratchFile) {
    TIFF* file = TIFFOpen(scratchFile.c_str(), "w");
    TIFFSetField(file, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(file, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(file, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(file, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(file, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(file, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(file, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(file, TIFFTAG_ROWSPERSTRIP, 8);
    const Bytes rgba = pattern(w, h);
    std::vector<uint8_t> row(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) std::memcpy(&row[size_t(x) * 3], &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4], 3);
        TIFFWriteScanline(file, row.data(), uint32_t(y), 0);
    }
    TIFFClose(file);
    FILE* in = std::fopen(scratchFile.c_str(), "rb");
    Bytes bytes;
    for (int c; (c = std::fgetc(in)) != EOF;) bytes.push_back(uint8_t(c));
    std::fclose(in);
    std::remove(scratchFile.c_str());
    return bytes;
}

inline void putLE(Bytes& b, size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A 24-bit bottom-up BMP; `declaredW`/`declaredH` (when above 0) replace the size in the header only.
inline Bytes bmp(int w, int h, int declaredW = 0, int declaredH = 0) {
    const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
    Bytes b(54 + stride * size_t(h));
    b[0] = 'B';
    b[1] = 'M';
    putLE(b, 2, uint32_t(b.size()), 4);
    putLE(b, 10, 54, 4);
    putLE(b, 14, 40, 4);
    putLE(b, 18, uint32_t(declaredW > 0 ? declaredW : w), 4);
    putLE(b, 22, uint32_t(declaredH > 0 ? declaredH : h), 4);
    putLE(b, 26, 1, 2);
    putLE(b, 28, 24, 2);
    const Bytes rgba = pattern(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgba[(size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4];
            uint8_t* o = &b[54 + size_t(y) * stride + size_t(x) * 3];
            o[0] = p[2];
            o[1] = p[1];
            o[2] = p[0];
        }
    return b;
}

inline Bytes ppm(int w, int h) {
    const std::string header = "P6\n# made in code\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
    Bytes b(header.begin(), header.end());
    const Bytes rgba = pattern(w, h);
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) b.insert(b.end(), &rgba[i * 4], &rgba[i * 4] + 3);
    return b;
}

// A GIF of 35 bytes whose screen and only frame declare 14000 × 14000 pixels, with one tiny block of
// picture data behind them.
inline Bytes hugeGifHeader() {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a', 0xB0, 0x36, 0xB0, 0x36, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    b.insert(b.end(), {0x2C, 0, 0, 0, 0, 0xB0, 0x36, 0xB0, 0x36, 0, 0x02, 0x02, 0x4C, 0x01, 0x00, 0x3B});
    return b;
}

// The first 70 bytes of a BMP whose header declares 14000 × 14000 pixels.
inline Bytes hugeBmpHeader() {
    const Bytes whole = bmp(2, 2, 14000, 14000);
    return Bytes(whole.begin(), whole.begin() + 70);
}

// A little-endian TIFF of 8-bit grey, deflate-compressed strips whose directory declares `w` × `h` pixels.
// Strips of up to 2^31 - 2 rows keep every strip's size and the strip count within the library's own
// limits, so it reads the header and hands on sides whose product may overflow 64 bits.
inline Bytes tiffDeclaring(uint32_t w, uint32_t h) {
    struct Entry {
        uint16_t tag, type;
        uint32_t value;
    };
    constexpr uint16_t kShort = 3, kLong = 4;
    const uint32_t rowsPerStrip = std::min<uint32_t>(h, 0x7FFFFFFEu);
    const Entry entries[] = {{256, kLong, w},  {257, kLong, h},  {258, kShort, 8}, {259, kShort, 8},
                             {262, kShort, 1}, {273, kLong, 0},  {277, kShort, 1}, {278, kLong, rowsPerStrip},
                             {279, kLong, 1}};
    const size_t count = std::size(entries), dataAt = 8 + 2 + count * 12 + 4;
    Bytes b(dataAt + 1, 0);
    b[0] = b[1] = 'I';
    putLE(b, 2, 42, 2);
    putLE(b, 4, 8, 4);
    putLE(b, 8, uint32_t(count), 2);
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 10 + i * 12;
        putLE(b, at, entries[i].tag, 2);
        putLE(b, at + 2, entries[i].type, 2);
        putLE(b, at + 4, 1, 4);
        putLE(b, at + 8, entries[i].tag == 273 ? uint32_t(dataAt) : entries[i].value, entries[i].type == kShort ? 2 : 4);
    }
    return b;
}

inline Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

}  // namespace picturefixtures
