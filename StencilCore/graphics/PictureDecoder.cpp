#include "StencilCore/graphics/PictureDecoder.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on
#include <gif_lib.h>
#include <png.h>
#include <stb_image.h>
#include <tiffio.h>
#include <webp/decode.h>

#include <algorithm>
#include <csetjmp>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace stencil::PictureDecoder {

namespace {

// The best a compressor can shrink pixels: deflate stays below 1032:1, and LZW with its 12-bit codes
// (GIF, TIFF) below 4096:1. A file shorter than the pixels it declares divided by these is cut off or
// forged; refusing it early spares allocating the picture.
constexpr double kDeflateRatio = 1100;
constexpr double kLzwRatio = 4096;

// Each side is weighed before they are multiplied: two 32-bit sides (TIFF) or ten-digit ones (PNM) overflow
// any 64-bit product.
bool sizeAllowed(long long w, long long h) { return w > 0 && h > 0 && w <= maxPixels && h <= maxPixels / w; }

std::vector<uint8_t> pixelBuffer(int w, int h) { return std::vector<uint8_t>(size_t(w) * size_t(h) * 4); }

Decoded straight(int w, int h, std::vector<uint8_t> rgba, int originalW, int originalH) {
    return {Image::make(w, h, PixelLayout::RGBAStraightLast, std::move(rgba)), originalW, originalH};
}

uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// ---- PNG ----------------------------------------------------------------------------------------------

Decoded decodePNG(std::span<const uint8_t> bytes, bool headerOnly) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return {};
    const long long w = png.width, h = png.height;
    const double leastCompressed = double(h) * (1.0 + double((w + 7) / 8)) / kDeflateRatio;
    if (!sizeAllowed(w, h) || (!headerOnly && double(bytes.size()) < leastCompressed)) {
        png_image_free(&png);
        return {};
    }
    if (headerOnly) {
        png_image_free(&png);
        return {nullptr, int(w), int(h)};
    }
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba = pixelBuffer(int(w), int(h));
    // A damaged or cut-off file makes the read fail (the simplified API reports, it does not jump).
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return {};
    }
    return straight(int(w), int(h), std::move(rgba), int(w), int(h));
}

// ---- JPEG ---------------------------------------------------------------------------------------------

struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
};

constexpr int kMaxJpegScans = 1000;  // progressive files with endless scans only burn time

[[noreturn]] void jpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }

void jpegMessage(j_common_ptr info, int level) {
    // A file that ends early is reported as a warning and padded with grey: for us it is broken.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) jpegFail(info);
}

// The fewest bytes a Huffman-coded JPEG can hold its declared size in: every 8 × 8 block of every
// component is coded at least once, in a sequential scan with at least two codes (its DC difference and an
// end of block), in a progressive file's first DC scan with at least one, and no Huffman code is shorter
// than one bit. (A progressive file may have AC scans code a run of 32,767 blocks in two codes, so its AC
// scans alone would carry a huge picture in a few hundred bytes; a complete file always has the DC scans.)
// Nothing for arithmetic coding, which has no such floor.
double jpegLeastBytes(const jpeg_decompress_struct& info) {
    if (info.arith_code) return 0;
    double blocks = 0;
    for (int c = 0; c < info.num_components; ++c)
        blocks += double(info.comp_info[c].width_in_blocks) * double(info.comp_info[c].height_in_blocks);
    return blocks * (info.progressive_mode ? 1 : 2) / 8;
}

void jpegProgress(j_common_ptr info) {
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    if (d->input_scan_number > kMaxJpegScans) jpegFail(info);
}

Decoded decodeJPEG(std::span<const uint8_t> bytes, int maxDimension, bool headerOnly) {
    jpeg_decompress_struct info;
    JpegErrors errors;
    jpeg_progress_mgr progress{};
    std::vector<uint8_t> rgba;
    std::vector<uint8_t> cmykRow;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFail;
    errors.manager.emit_message = jpegMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    jpeg_create_decompress(&info);
    progress.progress_monitor = jpegProgress;
    info.progress = &progress;
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(&info, JPEG_APP0 + 14, 0xFFFF);  // Adobe marker: tells inverted CMYK
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    const int originalW = int(info.image_width), originalH = int(info.image_height);
    // A progressive file is decoded scan by scan over the whole picture, held as coefficients: one far
    // too short for its size would cost minutes and hundreds of megabytes before failing or showing grey.
    if (!headerOnly && double(bytes.size()) < jpegLeastBytes(info)) {
        jpeg_destroy_decompress(&info);
        return {};
    }
    if (!sizeAllowed(originalW, originalH) || headerOnly) {
        jpeg_destroy_decompress(&info);
        return headerOnly && sizeAllowed(originalW, originalH) ? Decoded{nullptr, originalW, originalH} : Decoded{};
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    // Scaled decoding: the largest reduction that stays at or above the size the caller needs.
    if (maxDimension > 0 && std::max(originalW, originalH) > maxDimension) {
        const auto [atLeastW, atLeastH] = reducedSize(originalW, originalH, maxDimension);
        for (unsigned denom : {8u, 4u, 2u}) {
            const long long sw = (originalW + denom - 1) / denom, sh = (originalH + denom - 1) / denom;
            if (sw >= atLeastW && sh >= atLeastH) {
                info.scale_num = 1;
                info.scale_denom = denom;
                break;
            }
        }
    }
    jpeg_start_decompress(&info);
    const int w = int(info.output_width), h = int(info.output_height);
    rgba = pixelBuffer(w, h);
    if (cmyk) cmykRow.resize(size_t(w) * 4);
    bool adobeInverted = false;
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 14 && m->data_length >= 5 && std::memcmp(m->data, "Adobe", 5) == 0)
            adobeInverted = true;
    while (info.output_scanline < info.output_height) {
        uint8_t* out = rgba.data() + size_t(info.output_scanline) * size_t(w) * 4;
        JSAMPROW row = cmyk ? cmykRow.data() : out;
        jpeg_read_scanlines(&info, &row, 1);
        if (!cmyk) continue;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &cmykRow[size_t(x) * 4];
            int c = p[0], m = p[1], y = p[2], k = p[3];
            if (!adobeInverted) {
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            out[x * 4 + 0] = uint8_t((c * k + 127) / 255);
            out[x * 4 + 1] = uint8_t((m * k + 127) / 255);
            out[x * 4 + 2] = uint8_t((y * k + 127) / 255);
            out[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return straight(w, h, std::move(rgba), originalW, originalH);
}

// ---- GIF ----------------------------------------------------------------------------------------------

struct GifSource {
    std::span<const uint8_t> bytes;
    size_t offset = 0;
};

int gifRead(GifFileType* gif, GifByteType* into, int wanted) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    const size_t n = std::min(size_t(std::max(wanted, 0)), source->bytes.size() - source->offset);
    std::memcpy(into, source->bytes.data() + source->offset, n);
    source->offset += n;
    return int(n);
}

struct GifCloser {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// The first frame, as its own picture (the logical screen around it is left out: a large empty screen
// would only add transparent margin).
Decoded decodeGIF(std::span<const uint8_t> bytes, bool headerOnly) {
    GifSource source{bytes};
    int error = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&source, gifRead, &error));
    if (!gif) return {};
    int transparent = -1;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) return {};
        if (type == TERMINATE_RECORD_TYPE) return {};  // no picture in the file
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) == GIF_ERROR) return {};
            if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4 && (block[1] & 1)) transparent = block[4];
            while (block)
                if (DGifGetExtensionNext(gif.get(), &block) == GIF_ERROR) return {};
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif.get()) == GIF_ERROR) return {};
        const GifImageDesc& frame = gif->Image;
        const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
        const int w = frame.Width, h = frame.Height;
        const double leastCompressed = double(w) * double(h) / kLzwRatio;
        if (!colors || !sizeAllowed(w, h)) return {};
        if (headerOnly) return {nullptr, w, h};
        if (double(bytes.size() - source.offset) < leastCompressed) return {};
        std::vector<uint8_t> rgba = pixelBuffer(w, h);
        std::vector<GifPixelType> line(static_cast<size_t>(w));
        auto readRow = [&](int y) {
            if (DGifGetLine(gif.get(), line.data(), w) == GIF_ERROR) return false;
            uint8_t* out = rgba.data() + size_t(y) * size_t(w) * 4;
            for (int x = 0; x < w; ++x) {
                const int index = line[size_t(x)];
                if (index == transparent || index >= colors->ColorCount) continue;  // stays transparent
                const GifColorType& c = colors->Colors[index];
                out[x * 4 + 0] = c.Red;
                out[x * 4 + 1] = c.Green;
                out[x * 4 + 2] = c.Blue;
                out[x * 4 + 3] = 255;
            }
            return true;
        };
        if (frame.Interlace) {
            const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < h; y += step[pass])
                    if (!readRow(y)) return {};
        } else {
            for (int y = 0; y < h; ++y)
                if (!readRow(y)) return {};
        }
        return straight(w, h, std::move(rgba), w, h);
    }
}

// ---- WebP ---------------------------------------------------------------------------------------------

// The fewest bytes a lossy (VP8) WebP of w × h pixels fits in. Every 16 × 16 macroblock codes its luma and its
// chroma prediction mode in the first partition, with probabilities fixed by the format; the cheapest choices
// take at least 0.81 and 0.84 bits of the boolean decoder's input (its range rounding included), and the
// decoder refuses a row it reads past the partition's end. So 1.6 bits a macroblock is a floor no file goes
// below; a picture of one colour, the most compressible, takes libwebp 3.6 bits a macroblock.
double webpLossyLeastBytes(long long w, long long h) {
    return double((w + 15) / 16) * double((h + 15) / 16) * 1.6 / 8;
}

struct WebPOutput {
    WebPDecoderConfig config;
    WebPOutput() { WebPInitDecoderConfig(&config); }
    ~WebPOutput() { WebPFreeDecBuffer(&config.output); }
    WebPOutput(const WebPOutput&) = delete;
    WebPOutput& operator=(const WebPOutput&) = delete;
};

Decoded decodeWebP(std::span<const uint8_t> bytes, bool headerOnly) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) return {};
    const int w = features.width, h = features.height;
    if (!sizeAllowed(w, h)) return {};
    if (headerOnly) return {nullptr, w, h};
    // An animation, or a file without its picture chunk: libwebp decodes neither.
    if (features.has_animation || (features.format != 1 && features.format != 2)) return {};
    if (features.format == 1) {
        if (double(bytes.size()) < webpLossyLeastBytes(w, h)) return {};
        std::vector<uint8_t> rgba = pixelBuffer(w, h);
        if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), rgba.data(), rgba.size(), w * 4)) return {};
        return straight(w, h, std::move(rgba), w, h);
    }
    // A lossless picture has no such floor: one colour fits in a few dozen bytes whatever its size. libwebp
    // decodes it into memory of its own, taken as the rows are reached, so a cut-off file fails having taken
    // only what its bytes reached. (Its working copy of the whole picture is freed before the pixels are
    // copied out, so the peak stays that of decoding into a buffer of ours.)
    WebPOutput decoded;
    decoded.config.output.colorspace = MODE_RGBA;
    if (WebPDecode(bytes.data(), bytes.size(), &decoded.config) != VP8_STATUS_OK) return {};
    const WebPRGBABuffer& out = decoded.config.output.u.RGBA;
    if (decoded.config.output.width != w || decoded.config.output.height != h) return {};
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = out.rgba + size_t(y) * size_t(out.stride);
        rgba.insert(rgba.end(), row, row + size_t(w) * 4);
    }
    return straight(w, h, std::move(rgba), w, h);
}

// ---- TIFF ---------------------------------------------------------------------------------------------

struct TiffSource {
    std::span<const uint8_t> bytes;
    toff_t offset = 0;
};

tmsize_t tiffRead(thandle_t handle, void* into, tmsize_t wanted) {
    auto* s = static_cast<TiffSource*>(handle);
    if (wanted <= 0 || s->offset >= s->bytes.size()) return 0;
    const size_t n = std::min(size_t(wanted), size_t(s->bytes.size() - s->offset));
    std::memcpy(into, s->bytes.data() + s->offset, n);
    s->offset += n;
    return tmsize_t(n);
}
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t tiffSeek(thandle_t handle, toff_t offset, int whence) {
    auto* s = static_cast<TiffSource*>(handle);
    const long double base = whence == SEEK_CUR ? s->offset : whence == SEEK_END ? s->bytes.size() : 0;
    const long double to = base + static_cast<long double>(static_cast<int64_t>(offset));
    if (to < 0 || to > static_cast<long double>(s->bytes.size())) return toff_t(-1);
    s->offset = toff_t(to);
    return s->offset;
}
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t handle) { return static_cast<TiffSource*>(handle)->bytes.size(); }
int tiffQuiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }  // handled: no stderr noise

Decoded decodeTIFF(std::span<const uint8_t> bytes, bool headerOnly) {
    TiffSource source{bytes};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, tiffQuiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, tiffQuiet, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, tmsize_t(1) << 30);  // no single buffer above the largest picture
    // "m": no memory mapping, the bytes are already in memory.
    TIFF* tiff = TIFFClientOpenExt("picture", "rm", &source, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize,
                                   nullptr, nullptr, options);
    TIFFOpenOptionsFree(options);
    if (!tiff) return {};
    uint32_t w = 0, h = 0;
    uint16_t bits = 1, samples = 1;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    const double leastCompressed = double(w) * double(h) * bits * samples / 8.0 / kLzwRatio;
    Decoded result;
    char why[1024] = {};
    if (headerOnly) {
        if (sizeAllowed(w, h)) result = {nullptr, int(w), int(h)};
    } else if (sizeAllowed(w, h) && double(bytes.size()) >= leastCompressed && TIFFRGBAImageOK(tiff, why)) {
        std::vector<uint8_t> rgba = pixelBuffer(int(w), int(h));
        // Packed words with red in the lowest byte: bytes red, green, blue, alpha; alpha premultiplied.
        if (TIFFReadRGBAImageOriented(tiff, w, h, reinterpret_cast<uint32_t*>(rgba.data()), ORIENTATION_TOPLEFT,
                                      1)) {
            result = {Image::make(int(w), int(h), PixelLayout::RGBAPremultipliedLast, std::move(rgba)), int(w),
                      int(h)};
        }
    }
    TIFFClose(tiff);
    return result;
}

// ---- BMP (stb_image after our own header check) -------------------------------------------------------

Decoded decodeBMP(std::span<const uint8_t> bytes, bool headerOnly) {
    // File header (14 bytes) and at least the 12-byte core header; stb takes the length as an int.
    if (bytes.size() < 26 || bytes.size() > size_t(INT_MAX)) return {};
    const uint8_t* b = bytes.data();
    const uint32_t dataOffset = le32(b + 10), headerSize = le32(b + 14);
    long long w, h;
    unsigned bitsPerPixel, compression = 0;
    if (headerSize == 12) {
        w = le16(b + 18);
        h = le16(b + 20);
        bitsPerPixel = le16(b + 24);
    } else if (headerSize == 40 || headerSize == 56 || headerSize == 108 || headerSize == 124) {
        if (bytes.size() < 14 + 40) return {};
        w = int32_t(le32(b + 18));
        h = int32_t(le32(b + 22));
        bitsPerPixel = le16(b + 28);
        compression = le32(b + 30);
    } else {
        return {};  // a header stb does not read as BMP would let it guess another format
    }
    h = h < 0 ? -h : h;  // negative: rows top-down
    const bool knownDepth = bitsPerPixel == 1 || bitsPerPixel == 4 || bitsPerPixel == 8 || bitsPerPixel == 16 ||
                            bitsPerPixel == 24 || bitsPerPixel == 32;
    // Uncompressed rows only (stb reads no run-length BMP): the file must hold every row.
    const bool plain = compression == 0 || compression == 3 || compression == 6;
    if (!knownDepth || !plain || !sizeAllowed(w, h)) return {};
    if (headerOnly) return {nullptr, int(w), int(h)};
    const long long rowBytes = (w * bitsPerPixel + 31) / 32 * 4;
    if (dataOffset > bytes.size() || rowBytes * h > static_cast<long long>(bytes.size() - dataOffset)) return {};

    int sw = 0, sh = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(b, int(bytes.size()), &sw, &sh, &channels, 4);
    if (!pixels) return {};
    if (sw != w || sh != h) {
        stbi_image_free(pixels);
        return {};
    }
    std::vector<uint8_t> rgba(pixels, pixels + size_t(sw) * size_t(sh) * 4);
    stbi_image_free(pixels);
    return straight(sw, sh, std::move(rgba), sw, sh);
}

// ---- PNM (binary grey P5 and colour P6, 8 bits) --------------------------------------------------------

// The next header number after white space and comments; nothing when there is none.
std::optional<long long> pnmNumber(std::span<const uint8_t> bytes, size_t& at) {
    for (;;) {
        while (at < bytes.size() && std::strchr(" \t\r\n\v\f", bytes[at]) && bytes[at] != 0) ++at;
        if (at < bytes.size() && bytes[at] == '#') {
            while (at < bytes.size() && bytes[at] != '\n' && bytes[at] != '\r') ++at;
            continue;
        }
        break;
    }
    long long value = 0;
    size_t digits = 0;
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && digits < 10) {
        value = value * 10 + (bytes[at++] - '0');
        ++digits;
    }
    if (digits == 0 || (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9')) return std::nullopt;
    return value;
}

Decoded decodePNM(std::span<const uint8_t> bytes, bool headerOnly) {
    const int channels = bytes[1] == '6' ? 3 : 1;
    size_t at = 2;
    const auto w = pnmNumber(bytes, at), h = pnmNumber(bytes, at), maxValue = pnmNumber(bytes, at);
    // 16-bit samples (maximum above 255) are refused.
    if (!w || !h || !maxValue || *maxValue < 1 || *maxValue > 255 || !sizeAllowed(*w, *h)) return {};
    if (headerOnly) return {nullptr, int(*w), int(*h)};
    if (at >= bytes.size() || !std::strchr(" \t\r\n\v\f", bytes[at]) || bytes[at] == 0) return {};
    ++at;  // exactly one white-space byte before the samples
    const size_t samples = size_t(*w) * size_t(*h) * size_t(channels);
    if (bytes.size() - at < samples) return {};
    std::vector<uint8_t> rgba = pixelBuffer(int(*w), int(*h));
    const uint8_t* in = bytes.data() + at;
    const int max = int(*maxValue);
    for (size_t i = 0, n = size_t(*w) * size_t(*h); i < n; ++i, in += channels) {
        for (int c = 0; c < 3; ++c) {
            const int v = std::min<int>(in[channels == 3 ? c : 0], max);
            rgba[i * 4 + size_t(c)] = uint8_t((v * 255 + max / 2) / max);
        }
        rgba[i * 4 + 3] = 255;
    }
    return straight(int(*w), int(*h), std::move(rgba), int(*w), int(*h));
}

// ---- EXIF orientation ------------------------------------------------------------------------------------

// The Orientation entry (1…8) of the first directory of a TIFF-structured block; 1 when there is none.
int tiffBlockOrientation(std::span<const uint8_t> block) {
    if (block.size() < 8) return 1;
    const bool little = block[0] == 'I' && block[1] == 'I';
    if (!little && !(block[0] == 'M' && block[1] == 'M')) return 1;
    const auto u16 = [&](size_t at) -> uint32_t {
        return little ? block[at] | (block[at + 1] << 8) : (block[at] << 8) | block[at + 1];
    };
    const auto u32 = [&](size_t at) -> uint32_t { return little ? u16(at) | (u16(at + 2) << 16) : (u16(at) << 16) | u16(at + 2); };
    if (u16(2) != 42) return 1;
    const size_t directory = u32(4);
    if (directory > block.size() || block.size() - directory < 2) return 1;
    const size_t entries = u16(directory);
    for (size_t i = 0; i < entries; ++i) {
        const size_t at = directory + 2 + i * 12;
        if (at > block.size() || block.size() - at < 12) break;
        if (u16(at) != 0x0112) continue;
        const uint32_t value = u16(at + 2) == 3 ? u16(at + 8) : 0;  // SHORT, held in the entry itself
        return value >= 1 && value <= 8 ? int(value) : 1;
    }
    return 1;
}

}  // namespace

int jpegOrientation(std::span<const uint8_t> bytes) {
    // The markers before the first scan; the EXIF block is an APP1 segment starting "Exif\0\0".
    size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (bytes[at] != 0xFF) return 1;
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
            at += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return 1;  // the scan or the end: no EXIF block before it
        const size_t length = (size_t(bytes[at + 2]) << 8) | bytes[at + 3];
        if (length < 2) return 1;
        const size_t end = std::min(bytes.size(), at + 2 + length);
        if (marker == 0xE1 && end >= at + 10 && std::memcmp(bytes.data() + at + 4, "Exif\0\0", 6) == 0)
            return tiffBlockOrientation(bytes.subspan(at + 10, end - (at + 10)));
        at += 2 + length;
    }
    return 1;
}

namespace {

bool startsWith(std::span<const uint8_t> bytes, std::string_view magic, size_t at = 0) {
    return bytes.size() >= at + magic.size() && std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

}  // namespace

Format sniff(std::span<const uint8_t> bytes) {
    if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) return Format::png;
    if (startsWith(bytes, "\xFF\xD8\xFF")) return Format::jpeg;
    if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) return Format::gif;
    if (startsWith(bytes, "RIFF") && startsWith(bytes, "WEBP", 8)) return Format::webp;
    if (startsWith(bytes, std::string_view("II*\0", 4)) || startsWith(bytes, std::string_view("MM\0*", 4)))
        return Format::tiff;
    if (startsWith(bytes, "BM")) return Format::bmp;
    if (startsWith(bytes, "P5") || startsWith(bytes, "P6")) return Format::pnm;
    return Format::unknown;
}

std::pair<int, int> reducedSize(int w, int h, int maxDimension) {
    const double s = static_cast<double>(maxDimension) / std::max(w, h);
    return {std::max(1, static_cast<int>(std::floor(w * s))), std::max(1, static_cast<int>(std::floor(h * s)))};
}

namespace {

Decoded decodeAs(Format format, std::span<const uint8_t> bytes, int maxDimension, bool headerOnly) {
    switch (format) {
    case Format::png: return decodePNG(bytes, headerOnly);
    case Format::jpeg: return decodeJPEG(bytes, maxDimension, headerOnly);
    case Format::gif: return decodeGIF(bytes, headerOnly);
    case Format::webp: return decodeWebP(bytes, headerOnly);
    case Format::tiff: return decodeTIFF(bytes, headerOnly);
    case Format::bmp: return decodeBMP(bytes, headerOnly);
    case Format::pnm: return decodePNM(bytes, headerOnly);
    case Format::unknown: break;
    }
    return {};
}

Decoded withOrientation(Format format, std::span<const uint8_t> bytes, Decoded decoded) {
    if (format == Format::jpeg && decoded.originalWidth > 0) decoded.orientation = jpegOrientation(bytes);
    return decoded;
}

}  // namespace

Decoded decode(std::span<const uint8_t> bytes, int maxDimension) {
    const Format format = sniff(bytes);
    return withOrientation(format, bytes, decodeAs(format, bytes, maxDimension, false));
}

Decoded probe(std::span<const uint8_t> bytes) {
    const Format format = sniff(bytes);
    return withOrientation(format, bytes, decodeAs(format, bytes, 0, true));
}

}  // namespace stencil::PictureDecoder
