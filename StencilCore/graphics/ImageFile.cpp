#include "StencilCore/graphics/ImageFile.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "StencilCore/graphics/Bitmap.h"

namespace stencil::ImageFile {

namespace {
constexpr long long kMaxPixels = 200'000'000;  // refuse pictures that could not be held sensibly
}

ImageRef decode(const std::vector<uint8_t>& bytes, std::optional<int> maxDimension) {
    if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return nullptr;
    int w = 0, h = 0, channels = 0;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    if (!stbi_info_from_memory(data, len, &w, &h, &channels)) return nullptr;
    if (w <= 0 || h <= 0 || static_cast<long long>(w) * h > kMaxPixels) return nullptr;
    stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
    if (!pixels) return nullptr;
    std::vector<uint8_t> rgba(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    ImageRef image = Image::make(w, h, PixelLayout::RGBAStraightLast, std::move(rgba));
    if (!image || !maxDimension || *maxDimension <= 0 || std::max(w, h) <= *maxDimension) return image;

    const double s = static_cast<double>(*maxDimension) / std::max(w, h);
    const int tw = std::max(1, static_cast<int>(std::floor(w * s)));
    const int th = std::max(1, static_cast<int>(std::floor(h * s)));
    auto bitmap = Bitmap::create(tw, th, PixelLayout::RGBAPremultipliedLast);
    if (!bitmap) return nullptr;
    bitmap->drawImage(*image, Rect{0, 0, double(tw), double(th)}, Interpolation::High);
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
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target(path);
    fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::random_device rd;
    fs::path temp = dir / ("." + target.filename().string() + ".tmp-" + std::to_string(rd()));
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

bool writePNG(const Image& image, const std::string& path) {
    auto bytes = encodePNG(image);
    return bytes && writeFileAtomically(path, *bytes);
}

}  // namespace stencil::ImageFile
