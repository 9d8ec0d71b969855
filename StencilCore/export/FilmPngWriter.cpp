#include "StencilCore/export/FilmPngWriter.h"

#include <array>
#include <cmath>

#include "StencilCore/graphics/Bitmap.h"
#include "StencilCore/graphics/ImageFile.h"

namespace stencil {
namespace FilmPngWriter {

namespace {

uint32_t crc32(const uint8_t* data, size_t length) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < length; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

Path contourPath(const std::vector<CutContour>& contours) {
    PathBuilder b;
    for (const CutContour& c : contours) {
        b.moveTo(c.start);
        for (const CutSegment& s : c.segments) {
            if (s.cubic)
                b.curveTo(s.c1, s.c2, s.end);
            else
                b.lineTo(s.end);
        }
        if (c.closed) b.closeSubpath();
    }
    return b.build();
}

Color toColor(const StencilColor& c) { return Color{c.r / 255.0, c.g / 255.0, c.b / 255.0, 1}; }

}  // namespace

StencilColor filmColor(const StencilColor& paint) {
    const double luma = 0.299 * paint.r + 0.587 * paint.g + 0.114 * paint.b;
    return luma > 150 ? StencilColor(70, 70, 70) : StencilColor(225, 225, 225);
}

double effectiveDPI(const CutSheet& sheet, double dpi) {
    if (!(dpi > 0) || !std::isfinite(dpi) || !(sheet.widthMM > 0) || !(sheet.heightMM > 0)) return 0;
    const double pixels = (sheet.widthMM * dpi / 25.4) * (sheet.heightMM * dpi / 25.4);
    if (pixels > kMaxPixels) dpi *= std::sqrt(kMaxPixels / pixels);
    return dpi;
}

ImageRef render(const CutSheet& sheet, double dpi) {
    const double used = effectiveDPI(sheet, dpi);
    if (used <= 0) return nullptr;
    const double ppmm = used / 25.4;
    const int w = std::max(1, static_cast<int>(std::lround(sheet.widthMM * ppmm)));
    const int h = std::max(1, static_cast<int>(std::lround(sheet.heightMM * ppmm)));
    auto bitmap = Bitmap::create(w, h, PixelLayout::RGBNoneSkipLast);
    if (!bitmap) return nullptr;
    bitmap->setFillColor(toColor(filmColor(sheet.color)));
    bitmap->fillRect(Rect{0, 0, static_cast<double>(w), static_cast<double>(h)});
    // Sheet millimetres, y down.
    bitmap->translate(0, h);
    bitmap->scale(ppmm, -ppmm);
    bitmap->setFillColor(toColor(sheet.color));
    if (!sheet.cut.empty()) bitmap->fillPath(contourPath(sheet.cut));
    if (!sheet.marks.empty()) bitmap->fillPath(contourPath(sheet.marks));
    if (!sheet.holes.empty()) {
        PathBuilder b;
        for (const SheetCircle& c : sheet.holes) {
            const double r = c.diameterMM / 2;
            b.addEllipse(Rect{c.center.x - r, c.center.y - r, 2 * r, 2 * r});
        }
        bitmap->fillPath(b.build());
    }
    if (!sheet.weed.empty()) {
        PathBuilder b;
        for (const SheetLine& l : sheet.weed) {
            b.moveTo(l.a);
            b.lineTo(l.b);
        }
        bitmap->setStrokeColor(0.2, 0.2, 0.2);
        bitmap->setLineWidth(0.2);
        bitmap->strokePath(b.build());
    }
    return bitmap->makeImage();
}

ImageRef renderComposite(const std::vector<CutSheet>& sheets, double dpi) {
    if (sheets.empty()) return nullptr;
    const CutSheet& first = sheets.front();
    const double used = effectiveDPI(first, dpi);
    if (used <= 0) return nullptr;
    const double ppmm = used / 25.4;
    const int w = std::max(1, static_cast<int>(std::lround(first.widthMM * ppmm)));
    const int h = std::max(1, static_cast<int>(std::lround(first.heightMM * ppmm)));
    auto bitmap = Bitmap::create(w, h, PixelLayout::RGBNoneSkipLast);
    if (!bitmap) return nullptr;
    bitmap->setFillColor(1, 1, 1);
    bitmap->fillRect(Rect{0, 0, static_cast<double>(w), static_cast<double>(h)});
    bitmap->translate(0, h);
    bitmap->scale(ppmm, -ppmm);
    for (const CutSheet& sheet : sheets) {
        if (sheet.cut.empty()) continue;
        bitmap->setFillColor(toColor(sheet.color));
        bitmap->fillPath(contourPath(sheet.cut));
    }
    bitmap->setStrokeColor(0.3, 0.3, 0.3);
    bitmap->setLineWidth(0.3);
    if (!first.frame.empty()) bitmap->strokePath(contourPath(first.frame));
    if (!first.marks.empty()) bitmap->strokePath(contourPath(first.marks));
    for (const SheetCircle& c : first.holes) {
        PathBuilder b;
        const double r = c.diameterMM / 2;
        b.addEllipse(Rect{c.center.x - r, c.center.y - r, 2 * r, 2 * r});
        bitmap->strokePath(b.build());
    }
    return bitmap->makeImage();
}

bool writeComposite(const std::vector<CutSheet>& sheets, const std::filesystem::path& file, double dpi) {
    const ImageRef image = renderComposite(sheets, dpi);
    if (!image) return false;
    const std::vector<uint8_t> bytes = encodeWithResolution(*image, effectiveDPI(sheets.front(), dpi));
    if (bytes.empty()) return false;
    return ImageFile::writeFileAtomically(file.string(), bytes);
}

std::vector<uint8_t> encodeWithResolution(const Image& image, double dpi) {
    auto png = ImageFile::encodePNG(image);
    if (!png) return {};
    std::vector<uint8_t> bytes = std::move(*png);
    // Signature (8) + IHDR chunk (4 + 4 + 13 + 4): the pHYs chunk must come before the image data.
    constexpr size_t kAfterHeader = 33;
    if (bytes.size() < kAfterHeader || !(dpi > 0) || !std::isfinite(dpi)) return bytes;
    const auto perMetre = static_cast<uint32_t>(std::lround(std::min(dpi, 1e6) / 0.0254));
    std::vector<uint8_t> chunk;
    putU32(chunk, 9);
    const size_t typeStart = chunk.size();
    chunk.insert(chunk.end(), {'p', 'H', 'Y', 's'});
    putU32(chunk, perMetre);
    putU32(chunk, perMetre);
    chunk.push_back(1);  // unit: metre
    putU32(chunk, crc32(chunk.data() + typeStart, chunk.size() - typeStart));
    bytes.insert(bytes.begin() + kAfterHeader, chunk.begin(), chunk.end());
    return bytes;
}

bool write(const CutSheet& sheet, const std::filesystem::path& file, double dpi) {
    const ImageRef image = render(sheet, dpi);
    if (!image) return false;
    const std::vector<uint8_t> bytes = encodeWithResolution(*image, effectiveDPI(sheet, dpi));
    if (bytes.empty()) return false;
    return ImageFile::writeFileAtomically(file.string(), bytes);
}

}  // namespace FilmPngWriter
}  // namespace stencil
