// Picture decoding: every format reads back its pixels, and broken, cut-off, oversized or unsupported
// files are refused (made in code, each a few bytes where that shows the fault).
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "ChildTestRun.h"
#include "PictureFixtures.h"
#include "StencilCore/graphics/ImageFile.h"
#include "StencilCore/graphics/PictureDecoder.h"
#include "StencilCore/model/StencilProjectDocument.h"

using namespace stencil;
using testsupport::ChildTestRun;
namespace pf = picturefixtures;

namespace {

std::string scratchTiff() {
    return (std::filesystem::temp_directory_path() / ("decoder-fixture-" + std::to_string(::getpid()) + ".tif")).string();
}

struct FormatCase {
    const char* name;
    pf::Bytes bytes;
    int tolerance;  // lossy formats come back close, not equal
};

std::vector<FormatCase> everyFormat(int w, int h) {
    return {{"png", pf::png(w, h), 0},         {"jpeg", pf::jpeg(w, h), 12},
            {"progressive jpeg", pf::jpeg(w, h, true), 12},
            {"webp", pf::webp(w, h), 0},       {"tiff", pf::tiff(w, h, scratchTiff()), 0},
            {"bmp", pf::bmp(w, h), 0},         {"ppm", pf::ppm(w, h), 0}};
}

void expectNear(const Image& img, int x, int y, int r, int g, int b, int tolerance, const char* what) {
    const PremultipliedPixel p = img.pixel(x, y);
    EXPECT_NEAR(p.r, r, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(p.g, g, tolerance) << what << " at " << x << "," << y;
    EXPECT_NEAR(p.b, b, tolerance) << what << " at " << x << "," << y;
    EXPECT_EQ(p.a, 255) << what;
}

// Writes a big-endian 32-bit value.
void putBE(pf::Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

uint32_t crc32(const uint8_t* data, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= data[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A progressive grey JPEG of w × h made of one AC scan and nothing else: runs of 32,767 empty blocks, each
// in 15 bits (the one Huffman code "0" for "end of band, 2^14 + 14 more bits"), so a picture of hundreds
// of megapixels fits in a few hundred bytes. libjpeg decodes it (as flat grey) after holding the whole
// picture's coefficients and going over it scan by scan.
pf::Bytes endOfBandRunsJpeg(int w, int h) {
    pf::Bytes b = {0xFF, 0xD8,                      // start of image
                   0xFF, 0xDB, 0x00, 0x43, 0x00};   // quantisation table 0: all ones
    b.insert(b.end(), 64, 1);
    const pf::Bytes frame = {0xFF, 0xC2, 0x00, 0x0B, 0x08, uint8_t(h >> 8), uint8_t(h), uint8_t(w >> 8), uint8_t(w),
                             0x01, 0x01, 0x11, 0x00};  // progressive, one component
    b.insert(b.end(), frame.begin(), frame.end());
    pf::Bytes table = {0xFF, 0xC4, 0x00, 0x14, 0x10, 0x01};  // AC table 0: one code of one bit
    table.insert(table.end(), 15, 0);
    table.push_back(0xE0);  // end of band run, 14 more bits
    b.insert(b.end(), table.begin(), table.end());
    const pf::Bytes scan = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3F, 0x00};  // AC 1..63
    b.insert(b.end(), scan.begin(), scan.end());
    const uint64_t blocks = uint64_t((w + 7) / 8) * uint64_t((h + 7) / 8);
    std::vector<bool> bits;
    for (uint64_t coded = 0; coded < blocks; coded += 32767) {
        bits.push_back(false);                            // the code
        for (int i = 13; i >= 0; --i) bits.push_back(true);  // 2^14 + 16383 = 32767 blocks
    }
    while (bits.size() % 8 != 0) bits.push_back(true);
    for (size_t i = 0; i < bits.size(); i += 8) {
        uint8_t byte = 0;
        for (size_t k = 0; k < 8; ++k) byte = uint8_t(byte << 1 | (bits[i + k] ? 1 : 0));
        b.push_back(byte);
        if (byte == 0xFF) b.push_back(0x00);  // stuffed
    }
    b.push_back(0xFF);
    b.push_back(0xD9);
    return b;
}

// The smallest file a real encoder makes of a picture: one flat grey, Huffman codes fitted to it.
pf::Bytes flatGreyJpeg(int w, int h, bool progressive) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = JDIMENSION(w);
    info.image_height = JDIMENSION(h);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 10, TRUE);
    info.optimize_coding = TRUE;
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(w), 128);
    while (info.next_scanline < info.image_height) {
        JSAMPROW line = row.data();
        jpeg_write_scanlines(&info, &line, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    pf::Bytes bytes(out, out + size);
    std::free(out);
    return bytes;
}

}  // namespace

TEST(PictureDecoderTest, EveryFormatReadsBackItsPixels) {
    for (const FormatCase& c : everyFormat(40, 24)) {
        const ImageRef img = ImageFile::decode(c.bytes);
        ASSERT_TRUE(img) << c.name;
        EXPECT_EQ(img->width(), 40) << c.name;
        EXPECT_EQ(img->height(), 24) << c.name;
        expectNear(*img, 20, 12, 0, 200, 0, c.tolerance, c.name);          // the green square
        expectNear(*img, 1, 1, 6, 40, 11, c.tolerance + 2, c.name);         // near the top-left corner
        expectNear(*img, 38, 22, 248, 40, 243, c.tolerance + 2, c.name);    // near the bottom-right corner
    }
}

TEST(PictureDecoderTest, GifReadsInterlacedRowsAndTransparency) {
    for (const bool interlaced : {false, true}) {
        const ImageRef img = ImageFile::decode(pf::gif(20, 17, interlaced, true));
        ASSERT_TRUE(img) << interlaced;
        EXPECT_EQ(img->height(), 17);
        EXPECT_EQ(img->pixel(0, 0).a, 0) << "the transparent index";
        for (int y : {1, 5, 9, 16}) {
            const PremultipliedPixel p = img->pixel(5, y);  // palette index (1 + y / 4) % 3
            const int index = (1 + y / 4) % 3;
            EXPECT_EQ(p.r, index == 0 ? 255 : 0) << "row " << y;
            EXPECT_EQ(p.g, index == 1 ? 200 : 0) << "row " << y;
            EXPECT_EQ(p.b, index == 2 ? 255 : 0) << "row " << y;
        }
    }
}

TEST(PictureDecoderTest, CutOffFilesFail) {
    auto formats = everyFormat(64, 48);
    formats.push_back({"gif", pf::gif(64, 48), 0});
    for (const FormatCase& c : formats) {
        for (const double keep : {0.1, 0.5, 0.9}) {
            const pf::Bytes cut(c.bytes.begin(), c.bytes.begin() + std::ptrdiff_t(double(c.bytes.size()) * keep));
            EXPECT_FALSE(ImageFile::decode(cut)) << c.name << " cut to " << keep;
            EXPECT_FALSE(ImageFile::decode(cut, 16)) << c.name << " cut to " << keep << ", reduced";
        }
    }
}

TEST(PictureDecoderTest, ShortFilesDeclaringHugePicturesAreRefused) {
    // Headers that say 14000 × 14000 (or more than the pixel limit) with nothing or little behind them.
    const pf::Bytes gifHeader = pf::hugeGifHeader();

    pf::Bytes pngHuge = pf::png(8, 8);  // IHDR width and height at 16 and 20, its CRC at 29
    putBE(pngHuge, 16, 20000);
    putBE(pngHuge, 20, 20000);
    putBE(pngHuge, 29, crc32(&pngHuge[12], 17));
    pf::Bytes pngShort = pngHuge;
    putBE(pngShort, 16, 14000);
    putBE(pngShort, 20, 14000);
    putBE(pngShort, 29, crc32(&pngShort[12], 17));

    pf::Bytes jpegHuge = pf::jpeg(8, 8);
    for (size_t i = 2; i + 9 < jpegHuge.size(); ++i) {
        if (jpegHuge[i] == 0xFF && jpegHuge[i + 1] == 0xC0) {  // start of frame: height, width at +5, +7
            jpegHuge[i + 5] = jpegHuge[i + 7] = 0x4E;
            jpegHuge[i + 6] = jpegHuge[i + 8] = 0x20;  // 20000
            break;
        }
    }

    const std::vector<std::pair<const char*, pf::Bytes>> cases = {
        {"35-byte gif", gifHeader},
        {"70-byte bmp", pf::hugeBmpHeader()},
        {"29-byte ppm", pf::text("P6\n14000 14000\n255\n0123456789")},
        {"png above the limit", pngHuge},
        {"short png", pngShort},
        {"jpeg above the limit", jpegHuge},
        {"ppm above the limit", pf::text("P5 20000 20000 255\n")},
        {"bmp above the limit", pf::bmp(2, 2, 20000, 20000)},
    };
    ASSERT_EQ(gifHeader.size(), 35u);
    for (const auto& [name, bytes] : cases) {
        EXPECT_FALSE(ImageFile::decode(bytes)) << name;
        EXPECT_FALSE(ImageFile::decode(bytes, 800)) << name << ", reduced";
    }
}

TEST(PictureDecoderTest, SidesWhoseProductOverflowsAreRefusedBeforeMultiplying) {
    // Each side alone fits its field; their product does not fit a signed 64-bit integer.
    const std::vector<std::pair<const char*, pf::Bytes>> cases = {
        {"tiff of (2^32 - 1) × (2^31 + 1)", pf::tiffDeclaring(0xFFFFFFFFu, 0x80000001u)},
        {"ppm of ten-digit sides", pf::text("P5 9999999999 9999999999 255\n")},
    };
    for (const auto& [name, bytes] : cases) {
        EXPECT_FALSE(ImageFile::decode(bytes)) << name;
        EXPECT_EQ(PictureDecoder::probe(bytes).originalWidth, 0) << name;
    }
    // The same directory with sides inside the limit is read: the refusal above is the size's.
    EXPECT_EQ(PictureDecoder::probe(pf::tiffDeclaring(3, 2)).originalWidth, 3);
}

TEST(PictureDecoderTest, FormatsNoUserBringsAreRefused) {
    const std::vector<std::pair<const char*, pf::Bytes>> cases = {
        {"19-byte 16-bit ppm", pf::text("P6\n1000 1000\n65535\n")},
        {"16-bit pgm with samples", [] {
             pf::Bytes b = pf::text("P5 2 2 65535\n");
             b.resize(b.size() + 8, 0x7F);
             return b;
         }()},
        {"ascii ppm", pf::text("P3 1 1 255\n1 2 3\n")},
        {"tga", pf::Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 1, 2, 3}},
        {"psd", [] {
             pf::Bytes b = pf::text("8BPS");
             b.resize(64, 0);
             return b;
         }()},
        {"hdr", pf::text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n\x01\x02\x03\x80")},
        {"pic", pf::Bytes{0x53, 0x80, 0xF6, 0x34, 0, 0, 0, 0}},
        {"text", pf::text("not a picture at all")},
        {"empty", {}},
    };
    for (const auto& [name, bytes] : cases) EXPECT_FALSE(ImageFile::decode(bytes)) << name;
}

TEST(PictureDecoderTest, ReducesToTheWorkSizeEvenFromReducedJpegDecoding) {
    struct Case {
        const char* name;
        pf::Bytes bytes;
        int tolerance;
    };
    const Case cases[] = {{"jpeg", pf::jpeg(1000, 600), 14}, {"png", pf::png(1000, 600), 3}, {"gif", pf::gif(1000, 600), 255}};
    for (const Case& c : cases) {
        const ImageRef small = ImageFile::decode(c.bytes, 100);
        ASSERT_TRUE(small) << c.name;
        EXPECT_EQ(small->width(), 100) << c.name;
        EXPECT_EQ(small->height(), 60) << c.name;
        if (c.tolerance < 255) expectNear(*small, 50, 30, 0, 200, 0, c.tolerance, c.name);
    }
    // Odd sizes the scaled decoding does not divide evenly.
    const ImageRef odd = ImageFile::decode(pf::jpeg(1001, 333), 97);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->width(), 97);
    EXPECT_EQ(odd->height(), PictureDecoder::reducedSize(1001, 333, 97).second);
}

TEST(PictureDecoderTest, AProjectFileWithABrokenEmbeddedPictureOpensWithoutOne) {
    StencilProjectDocument doc("Katze", std::nullopt, 3, 5, false, false, false, 3, 200, {});
    doc.embeddedImage = pf::text("P6\n1000 1000\n65535\n");
    doc.embeddedImageExt = "ppm";
    const auto encoded = doc.encode();
    ASSERT_TRUE(encoded);
    const auto reopened =
        StencilProjectDocument::decode(std::string_view(reinterpret_cast<const char*>(encoded->data()), encoded->size()));
    ASSERT_TRUE(reopened);
    ASSERT_TRUE(reopened->embeddedImage);
    EXPECT_FALSE(ImageFile::decode(*reopened->embeddedImage));
    EXPECT_FALSE(ImageFile::decode(*reopened->embeddedImage, 1600));
}

TEST(PictureDecoderTest, TheHeaderAloneTellsTheSizeEvenOfTheLeadingPartOfAFile) {
    auto formats = everyFormat(40, 24);
    formats.push_back({"gif", pf::gif(40, 24), 0});
    for (const FormatCase& c : formats) {
        // libtiff writes the directory behind the strips: a TIFF's header is the whole file.
        const size_t headerEnd = std::string_view(c.name) == "tiff" ? c.bytes.size() : std::min<size_t>(c.bytes.size(), 1024);
        for (const size_t keep : {c.bytes.size(), headerEnd}) {
            const pf::Bytes start(c.bytes.begin(), c.bytes.begin() + std::ptrdiff_t(keep));
            const auto size = ImageFile::uprightSize(start);
            ASSERT_TRUE(size) << c.name << ", " << keep << " bytes";
            EXPECT_EQ(*size, std::make_pair(40, 24)) << c.name;
            EXPECT_FALSE(PictureDecoder::probe(start).image) << c.name << ": no pixels are decoded";
        }
    }
    // Above the pixel limit the header is refused as decode() refuses it.
    EXPECT_FALSE(ImageFile::uprightSize(pf::bmp(2, 2, 20000, 20000)));
    EXPECT_FALSE(ImageFile::uprightSize(pf::text("not a picture at all")));
}

TEST(PictureDecoderTest, AJpegArrivesUprightAsItsExifOrientationSays) {
    // The pattern's stored corners differ: red grows to the right, blue downwards. For each orientation,
    // where the stored top-left and top-right corners show.
    enum Corner { topLeft, topRight, bottomLeft, bottomRight };
    struct Case {
        int orientation;
        Corner storedTopLeft;
        Corner storedTopRight;
    };
    const Case cases[] = {{1, topLeft, topRight},    {2, topRight, topLeft},     {3, bottomRight, bottomLeft},
                          {4, bottomLeft, bottomRight}, {5, topLeft, bottomLeft},  {6, topRight, bottomRight},
                          {7, bottomRight, topRight},   {8, bottomLeft, topLeft}};
    const pf::Bytes stored = pf::jpeg(40, 24);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        const pf::Bytes file = pf::withExifOrientation(stored, c.orientation);
        const bool turned = c.orientation >= 5;
        const ImageRef img = ImageFile::decode(file);
        ASSERT_TRUE(img);
        EXPECT_EQ(img->width(), turned ? 24 : 40);
        EXPECT_EQ(img->height(), turned ? 40 : 24);
        EXPECT_EQ(ImageFile::uprightSize(file), std::make_pair(img->width(), img->height()));
        const auto at = [&](Corner corner) {
            const int x = corner == topRight || corner == bottomRight ? img->width() - 1 : 0;
            const int y = corner == bottomLeft || corner == bottomRight ? img->height() - 1 : 0;
            return img->pixel(x, y);
        };
        EXPECT_LT(at(c.storedTopLeft).r, 40);
        EXPECT_LT(at(c.storedTopLeft).b, 40);
        EXPECT_GT(at(c.storedTopRight).r, 215);
        EXPECT_LT(at(c.storedTopRight).b, 40);

        // Reduced while decoding, the reduced picture is turned the same way.
        const ImageRef small = ImageFile::decode(file, 20);
        ASSERT_TRUE(small);
        EXPECT_EQ(small->width(), turned ? 12 : 20);
        EXPECT_EQ(small->height(), turned ? 20 : 12);
    }
}

// A progressive JPEG far too short for the size it declares is refused before its coefficients are held;
// the smallest files a real encoder makes of that size, sequential and progressive, still decode.
TEST(PictureDecoderTest, ProgressiveJpegsFarTooShortForTheirSizeAreRefused) {
    for (const auto& [w, h] : {std::pair{2048, 2048}, std::pair{20530, 11281}}) {
        const pf::Bytes forged = endOfBandRunsJpeg(w, h);
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + " in " + std::to_string(forged.size()) + " bytes");
        ASSERT_LT(forged.size(), 500u);
        // The header alone is sound: the size is told, as for any picture.
        const PictureDecoder::Decoded header = PictureDecoder::probe(forged);
        EXPECT_EQ(header.originalWidth, w);
        EXPECT_FALSE(ImageFile::decode(forged));
        EXPECT_FALSE(ImageFile::decode(forged, 800)) << "reduced";
    }
    for (const bool progressive : {false, true}) {
        const pf::Bytes flat = flatGreyJpeg(2048, 2048, progressive);
        SCOPED_TRACE(std::string(progressive ? "progressive" : "sequential") + ", " + std::to_string(flat.size()) +
                     " bytes");
        const ImageRef img = ImageFile::decode(flat, 800);
        ASSERT_TRUE(img);
        EXPECT_NEAR(img->pixel(100, 100).r, 128, 2);
    }
}

namespace {

void putLE32(pf::Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A picture of one colour, the most compressible, as libwebp's lossy encoder writes it with the given
// settings (one segment, no noise shaping, no loop filter: nothing more to code); an alpha below 255 adds a
// lossless alpha plane beside the lossy picture.
pf::Bytes uniformLossyWebP(int w, int h, uint32_t argb, int quality, int method, int partitions) {
    WebPConfig config;
    WebPConfigInit(&config);
    config.quality = float(quality);
    config.method = method;
    config.partitions = partitions;
    config.segments = 1;
    config.sns_strength = 0;
    config.filter_strength = 0;
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.width = w;
    picture.height = h;
    picture.use_argb = 1;
    pf::Bytes out;
    if (!WebPPictureAlloc(&picture)) return out;
    std::fill(picture.argb, picture.argb + size_t(w) * size_t(h), argb);
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    if (WebPEncode(&config, &picture)) out.assign(writer.mem, writer.mem + writer.size);
    WebPMemoryWriterClear(&writer);
    WebPPictureFree(&picture);
    return out;
}

pf::Bytes uniformLosslessWebP(int w, int h, uint32_t argb) {
    pf::Bytes rgba(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = uint8_t(argb >> 16);
        rgba[i + 1] = uint8_t(argb >> 8);
        rgba[i + 2] = uint8_t(argb);
        rgba[i + 3] = uint8_t(argb >> 24);
    }
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeLosslessRGBA(rgba.data(), w, h, w * 4, &out);
    pf::Bytes bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

// A lossless stream written bit by bit, least significant bit first.
struct BitWriter {
    pf::Bytes bytes;
    int used = 0;
    void put(uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i, ++used) {
            if (used % 8 == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() |= uint8_t(1 << (used % 8));
        }
    }
};

// A lossless WebP of w × h with no transform, no colour cache and five "simple" Huffman codes. With one
// symbol each, every pixel takes no bits at all: a whole picture of one colour in a few dozen bytes, as the
// format allows. With two green symbols every pixel takes one bit, which the file does not hold.
pf::Bytes handWrittenLosslessWebP(int w, int h, bool pixelsTakeBits) {
    BitWriter s;
    s.put(0x2F, 8);                        // signature
    s.put(uint32_t(w - 1), 14);
    s.put(uint32_t(h - 1), 14);
    s.put(1, 1);                           // alpha is used
    s.put(0, 3);                           // version
    s.put(0, 1);                           // no transform
    s.put(0, 1);                           // no colour cache
    s.put(0, 1);                           // one group of codes for the whole picture
    const uint32_t symbol[] = {0x60, 0x20, 0x90, 0xFF, 0};  // green, red, blue, alpha, distance
    for (int code = 0; code < 5; ++code) {
        s.put(1, 1);                                       // simple code
        if (code == 0 && pixelsTakeBits) {
            s.put(1, 1);                                   // two symbols, 8 bits each
            s.put(1, 1);
            s.put(symbol[code], 8);
            s.put(symbol[code] + 1, 8);
        } else {
            s.put(0, 1);                                   // one symbol
            s.put(1, 1);                                   // of 8 bits
            s.put(symbol[code], 8);
        }
    }
    pf::Bytes file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P', 'V', 'P', '8', 'L', 0, 0, 0, 0};
    putLE32(file, 16, uint32_t(s.bytes.size()));
    file.insert(file.end(), s.bytes.begin(), s.bytes.end());
    if (s.bytes.size() % 2) file.push_back(0);
    putLE32(file, 4, uint32_t(file.size() - 8));
    return file;
}

// A real WebP of one VP8 or VP8L chunk made to declare w × h and cut to `size` bytes, every size field
// agreeing with the cut: what is left looks whole to the container, the picture's data runs out.
pf::Bytes cutWebPDeclaring(pf::Bytes file, int w, int h, size_t size) {
    const bool lossless = file[15] == 'L';
    file.resize(size);
    putLE32(file, 4, uint32_t(size - 8));
    putLE32(file, 16, uint32_t(size - 20));
    if (lossless) {
        // After the signature: 14 bits width − 1, 14 bits height − 1, the alpha bit and the version.
        uint32_t header = file[21] | (file[22] << 8) | (file[23] << 16) | (uint32_t(file[24]) << 24);
        header = (header & 0xF0000000u) | uint32_t(w - 1) | (uint32_t(h - 1) << 14);
        putLE32(file, 21, header);
    } else {
        // The frame tag's first-partition size (19 bits from bit 5) takes the rest; then the start code and
        // the 14-bit sides.
        uint32_t tag = file[20] | (file[21] << 8) | (file[22] << 16);
        tag = (tag & 0x1F) | (uint32_t(size - 30) << 5);
        file[20] = uint8_t(tag);
        file[21] = uint8_t(tag >> 8);
        file[22] = uint8_t(tag >> 16);
        file[26] = uint8_t(w);
        file[27] = uint8_t(w >> 8);
        file[28] = uint8_t(h);
        file[29] = uint8_t(h >> 8);
    }
    return file;
}

long peakResidentKB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

// WebPs of a few dozen bytes that declare 10234 × 9699 pixels (397 MB as RGBA) are refused without taking
// the memory: a lossy one from its size (fewer bytes than its macroblocks need), a lossless one, which has no
// such floor, when its data runs out in the first rows. Peak memory is measured in a process of its own.
TEST(PictureDecoderTest, TinyWebPsDeclaringHugePicturesAreRefusedWithoutTakingTheirPixels) {
    if (!ChildTestRun::continuesInChild(std::chrono::seconds(120))) return;
    const int w = 10234, h = 9699;
    const pf::Bytes lossy = uniformLossyWebP(64, 64, 0xFF8040A0u, 75, 4, 0);
    const pf::Bytes lossless = pf::webp(64, 64);
    ASSERT_GT(lossy.size(), 60u);
    ASSERT_GT(lossless.size(), 60u);
    const std::vector<std::pair<std::string, pf::Bytes>> cases = {
        {"lossy, 35 bytes", cutWebPDeclaring(lossy, w, h, 35)},
        {"lossy, 52 bytes", cutWebPDeclaring(lossy, w, h, 52)},
        {"lossless, 35 bytes", cutWebPDeclaring(lossless, w, h, 35)},
        {"lossless, 52 bytes", cutWebPDeclaring(lossless, w, h, 52)},
        {"lossless, pixels of one bit each", handWrittenLosslessWebP(w, h, true)},
    };
    const long before = peakResidentKB();
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name + " (" + std::to_string(bytes.size()) + " bytes)");
        // The header is sound: the size is told, as for any picture.
        const PictureDecoder::Decoded header = PictureDecoder::probe(bytes);
        ASSERT_EQ(header.originalWidth, w);
        ASSERT_EQ(header.originalHeight, h);
        EXPECT_FALSE(PictureDecoder::decode(bytes).image);
        EXPECT_FALSE(ImageFile::decode(bytes, 800)) << "reduced";
    }
    const long grownMB = (peakResidentKB() - before) / 1024;
    EXPECT_LT(grownMB, 64) << "the refused pictures took memory";
}

// The floor stays below what a real encoder writes: libwebp's smallest files, of one colour, in every size
// class and with the settings that code least, still open; so does a lossless picture whose pixels take no
// bits at all.
TEST(PictureDecoderTest, TheMostCompressibleWebPsStillOpen) {
    struct Case {
        std::string what;
        pf::Bytes bytes;
        int w, h;
        int r, g, b, a;
        int tolerance;
    };
    std::vector<Case> cases;
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{17, 5}, std::pair{2048, 1024}, std::pair{16383, 32},
                               std::pair{16, 4000}}) {
        for (const auto& [quality, method, partitions] : {std::tuple{0, 6, 0}, std::tuple{100, 0, 3}, std::tuple{0, 0, 0}}) {
            cases.push_back({"lossy " + std::to_string(w) + " x " + std::to_string(h) + ", quality " +
                                 std::to_string(quality) + ", method " + std::to_string(method),
                             uniformLossyWebP(w, h, 0xFF8040A0u, quality, method, partitions), w, h, 0x80, 0x40, 0xA0,
                             255, 6});
        }
    }
    cases.push_back({"lossy with alpha", uniformLossyWebP(2048, 1024, 0x80C03010u, 0, 6, 0), 2048, 1024, 0xC0, 0x30,
                     0x10, 0x80, 6});
    cases.push_back({"lossless", uniformLosslessWebP(2048, 1024, 0xFF8040A0u), 2048, 1024, 0x80, 0x40, 0xA0, 255, 0});
    cases.push_back({"lossless without bits per pixel", handWrittenLosslessWebP(3000, 2000, false), 3000, 2000, 0x20,
                     0x60, 0x90, 255, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what + " (" + std::to_string(c.bytes.size()) + " bytes)");
        ASSERT_FALSE(c.bytes.empty());
        const PictureDecoder::Decoded decoded = PictureDecoder::decode(c.bytes);
        ASSERT_TRUE(decoded.image);
        EXPECT_EQ(decoded.image->width(), c.w);
        EXPECT_EQ(decoded.image->height(), c.h);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{c.w - 1, c.h - 1}, std::pair{c.w / 2, c.h / 2}}) {
            const PremultipliedPixel p = decoded.image->pixel(x, y);
            EXPECT_EQ(p.a, c.a);
            EXPECT_NEAR(p.r, c.r * c.a / 255, c.tolerance);
            EXPECT_NEAR(p.g, c.g * c.a / 255, c.tolerance);
            EXPECT_NEAR(p.b, c.b * c.a / 255, c.tolerance);
        }
    }
}
