#include "StencilCore/graphics/ImageFile.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "StencilCore/graphics/AtomicFileWriter.h"
#include "StencilCore/graphics/Bitmap.h"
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

std::optional<std::vector<uint8_t>> encodePNG(const Image& image) {
    const int w = image.width(), h = image.height();
    const bool gray = image.layout() == PixelLayout::Gray;
    const int comps = gray ? 1 : 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * comps);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint8_t* out = &pixels[(static_cast<size_t>(y) * w + x) * comps];
            if (gray) {
                out[0] = image.row(y)[x];
                continue;
            }
            if (image.layout() == PixelLayout::RGBAStraightLast) {
                std::copy_n(image.row(y) + x * 4, 4, out);
                continue;
            }
            PremultipliedPixel p = image.pixel(x, y);
            auto un = [&](uint8_t c) {
                if (p.a == 0) return uint8_t(0);
                return static_cast<uint8_t>(std::min(255, (c * 255 + p.a / 2) / p.a));
            };
            out[0] = un(p.r);
            out[1] = un(p.g);
            out[2] = un(p.b);
            out[3] = p.a;
        }
    }
    std::vector<uint8_t> encoded;
    auto sink = [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        auto* d = static_cast<uint8_t*>(data);
        v->insert(v->end(), d, d + size);
    };
    if (!stbi_write_png_to_func(sink, &encoded, w, h, comps, pixels.data(), w * comps)) return std::nullopt;
    return encoded;
}

bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    return AtomicFileWriter::write(path, std::span<const uint8_t>(bytes));
}

bool writePNG(const Image& image, const std::string& path) {
    auto bytes = encodePNG(image);
    return bytes && writeFileAtomically(path, *bytes);
}

}  // namespace stencil::ImageFile
