#pragma once
// Separable maximum / minimum filters on 8-bit planar buffers (masks and grey pictures).
//
// The window is a rectangle centred on each pixel and clipped to the picture: positions outside the
// picture are ignored. For a maximum or a minimum that is the same as extending the edge pixels, so these
// filters give the results of the platform's planar max filter and of flat-kernel (all-zero kernel)
// dilation and erosion with edge extension. The cost per pixel does not depend on the window size
// (van Herk / Gil-Werman running extrema, one horizontal and one vertical pass).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace stencil::MaxMinFilter {

enum class Operation { Max, Min };

// Core filter over a window of (2 * radiusX + 1) x (2 * radiusY + 1) pixels centred on each pixel,
// clipped to the picture. Reads `width` bytes of each of `height` rows from `src` (rows `srcRowBytes`
// apart) and writes the same geometry to `dst` (rows `dstRowBytes` apart); `src` and `dst` may be the
// same buffer. Radii larger than the picture act as the whole picture. Returns false, writing nothing,
// when a side is not positive, a radius is negative, a row stride is shorter than the width or a pointer
// is null.
bool filter(Operation op, const uint8_t* src, size_t srcRowBytes, uint8_t* dst, size_t dstRowBytes, int width,
            int height, int radiusX, int radiusY);

// Maximum of `src` (width x height bytes, tightly packed) over a window of radiusX / radiusY around each
// pixel. Empty optional on bad geometry (see `filter`) or when `src` is shorter than width * height.
std::optional<std::vector<uint8_t>> maxOverRadius(const std::vector<uint8_t>& src, int width, int height,
                                                  int radiusX, int radiusY);
// Minimum counterpart of `maxOverRadius`.
std::optional<std::vector<uint8_t>> minOverRadius(const std::vector<uint8_t>& src, int width, int height,
                                                  int radiusX, int radiusY);

// Maximum over a kernelWidth x kernelHeight window centred on each pixel (the planar max filter with
// edge extension). Kernel sides must be odd and at least 1, as the platform filter demands; an even or
// non-positive side, bad geometry or a short buffer gives an empty optional.
std::optional<std::vector<uint8_t>> maxFilter(const std::vector<uint8_t>& src, int width, int height, int kernelWidth,
                                              int kernelHeight);
// Minimum counterpart of `maxFilter`.
std::optional<std::vector<uint8_t>> minFilter(const std::vector<uint8_t>& src, int width, int height, int kernelWidth,
                                              int kernelHeight);

// Morphological dilation / erosion with a flat (all-zero) kernel of kernelWidth x kernelHeight: the same
// as `maxFilter` / `minFilter`, under the names the morphology code uses. Same failure rules.
inline std::optional<std::vector<uint8_t>> dilateFlat(const std::vector<uint8_t>& src, int width, int height,
                                                      int kernelWidth, int kernelHeight) {
    return maxFilter(src, width, height, kernelWidth, kernelHeight);
}
inline std::optional<std::vector<uint8_t>> erodeFlat(const std::vector<uint8_t>& src, int width, int height,
                                                     int kernelWidth, int kernelHeight) {
    return minFilter(src, width, height, kernelWidth, kernelHeight);
}

}  // namespace stencil::MaxMinFilter
