#include "StencilCore/graphics/ImageFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "StencilCore/graphics/AtomicFileWriter.h"
#include "StencilCore/graphics/Bitmap.h"
#include "StencilCore/graphics/PngEncoder.h"
#include "StencilCore/graphics/PictureDecoder.h"

namespace stencil::ImageFile {

ImageRef decode(const std::vector<uint8_t>& bytes, std::optional<int> maxDimension) {
    const int limit = maxDimension && *maxDimension > 0 ? *maxDimension : 0;
    // A decoder that can reduce while decoding (JPEG) does, so the full picture is never held.
    PictureDecoder::Decoded decoded = PictureDecoder::decode(bytes, limit);
    ImageRef image = std::move(decoded.image);
    const int w = decoded.originalWidth, h = decoded.originalHeight;
    if (!image || limit == 0 || std::max(w, h) <= limit) return image;

    const auto [tw, th] = PictureDecoder::reducedSize(w, h, limit);
    if (image->width() == tw && image->height() == th) return image;
    auto bitmap = Bitmap::create(tw, th, PixelLayout::RGBAPremultipliedLast);
    if (!bitmap) return nullptr;
    bitmap->drawImage(*image, Rect{0, 0, double(tw), double(th)}, Interpolation::High);
    image.reset();
    return bitmap->makeImage();
}

std::optional<std::vector<uint8_t>> readFile(const std::string& path, size_t maxBytes) {
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size > maxBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)))
        return std::nullopt;
    return bytes;
}

ImageRef load(const std::string& path, std::optional<int> maxDimension) {
    auto bytes = readFile(path);
    if (!bytes) return nullptr;
    return decode(*bytes, maxDimension);
}

std::optional<std::vector<uint8_t>> encodePNG(const Image& image) { return PngEncoder::encode(image); }

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    return AtomicFileWriter::write(path, std::span<const uint8_t>(bytes));
}

bool writePNG(const Image& image, const std::string& path) {
    auto bytes = encodePNG(image);
    return bytes && writeFileAtomically(path, *bytes);
}

}  // namespace stencil::ImageFile
