#include "StencilCore/graphics/ImageFile.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "StencilCore/graphics/Bitmap.h"
#include "StencilCore/graphics/PngEncoder.h"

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

std::optional<std::vector<uint8_t>> encodePNG(const Image& image) { return PngEncoder::encode(image); }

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
