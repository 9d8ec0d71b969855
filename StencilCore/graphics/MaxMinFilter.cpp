#include "StencilCore/graphics/MaxMinFilter.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace stencil::MaxMinFilter {

namespace {

template <Operation Op>
constexpr uint8_t identityValue() {
    return Op == Operation::Max ? uint8_t{0} : uint8_t{255};
}

// dst[i] = max (or min) of a[i] and b[i] for i < n. Each 16-byte block is read before it is written, so
// dst may equal a, and b may point a little ahead into the same buffer (the doubling steps below).
template <Operation Op>
inline void pickSpan(uint8_t* dst, const uint8_t* a, const uint8_t* b, size_t n) {
    size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i v = Op == Operation::Max ? _mm_max_epu8(va, vb) : _mm_min_epu8(va, vb);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), v);
    }
#endif
    for (; i < n; ++i) {
        const uint8_t x = a[i], y = b[i];
        dst[i] = Op == Operation::Max ? (x > y ? x : y) : (x < y ? x : y);
    }
}

// Sliding-window extrema by doubling. `buf` holds `len` units of `unit` bytes (pixels of a row, or rows
// of a picture), with at least the window `w` <= len. Afterwards unit u (u <= len - span) holds the
// extremum of units u ..< u + span, where span is the largest power of two not above w; returns span.
// In place: each step reads unit u + s before unit u + s itself is rewritten.
template <Operation Op>
size_t doubleUp(uint8_t* buf, size_t len, size_t unit, size_t w) {
    size_t span = 1;
    while (2 * span <= w) {
        const size_t count = len - 2 * span + 1;  // units u with u + 2 span <= len
        pickSpan<Op>(buf, buf, buf + span * unit, count * unit);
        span *= 2;
    }
    return span;
}

template <Operation Op>
void runFilter(const uint8_t* src, size_t srcRowBytes, uint8_t* dst, size_t dstRowBytes, int width, int height,
               int rx, int ry) {
    const size_t W = static_cast<size_t>(width);
    const size_t H = static_cast<size_t>(height);
    const size_t RX = static_cast<size_t>(rx);
    const size_t RY = static_cast<size_t>(ry);
    const uint8_t id = identityValue<Op>();
    // Positions outside the picture hold the identity value, which never wins: that is the clipping.
    // The horizontal pass writes rows ry ..< ry + H of a vertically padded buffer.
    std::vector<uint8_t> rows((H + 2 * RY) * W);
    std::fill(rows.begin(), rows.begin() + RY * W, id);
    std::fill(rows.end() - RY * W, rows.end(), id);
    if (rx == 0) {
        for (size_t y = 0; y < H; ++y) std::memcpy(rows.data() + (RY + y) * W, src + y * srcRowBytes, W);
    } else {
        const size_t wx = 2 * RX + 1;
        const size_t len = W + 2 * RX;
        std::vector<uint8_t> pad(len);
        std::fill(pad.begin(), pad.begin() + RX, id);
        std::fill(pad.end() - RX, pad.end(), id);
        for (size_t y = 0; y < H; ++y) {
            std::memcpy(pad.data() + RX, src + y * srcRowBytes, W);
            const size_t span = doubleUp<Op>(pad.data(), len, 1, wx);
            // The window of output x covers padded positions x ..< x + wx: two overlapping spans.
            pickSpan<Op>(rows.data() + (RY + y) * W, pad.data(), pad.data() + (wx - span), W);
            std::fill(pad.begin(), pad.begin() + RX, id);
            std::fill(pad.end() - RX, pad.end(), id);
        }
    }
    if (ry == 0) {
        for (size_t y = 0; y < H; ++y) std::memcpy(dst + y * dstRowBytes, rows.data() + y * W, W);
        return;
    }
    const size_t wy = 2 * RY + 1;
    const size_t span = doubleUp<Op>(rows.data(), H + 2 * RY, W, wy);
    for (size_t y = 0; y < H; ++y)
        pickSpan<Op>(dst + y * dstRowBytes, rows.data() + y * W, rows.data() + (y + wy - span) * W, W);
}

bool packedGeometryOk(const std::vector<uint8_t>& src, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    return src.size() / static_cast<size_t>(width) >= static_cast<size_t>(height);
}

std::optional<std::vector<uint8_t>> packed(Operation op, const std::vector<uint8_t>& src, int width, int height,
                                           int radiusX, int radiusY) {
    if (!packedGeometryOk(src, width, height)) return std::nullopt;
    std::vector<uint8_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (!filter(op, src.data(), static_cast<size_t>(width), out.data(), static_cast<size_t>(width), width, height,
                radiusX, radiusY)) {
        return std::nullopt;
    }
    return out;
}

bool kernelOk(int side) { return side >= 1 && side % 2 == 1; }

}  // namespace

bool filter(Operation op, const uint8_t* src, size_t srcRowBytes, uint8_t* dst, size_t dstRowBytes, int width,
            int height, int radiusX, int radiusY) {
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0 || radiusX < 0 || radiusY < 0) return false;
    if (srcRowBytes < static_cast<size_t>(width) || dstRowBytes < static_cast<size_t>(width)) return false;
    // A window wider than the picture already covers all of it.
    const int rx = std::min(radiusX, width);
    const int ry = std::min(radiusY, height);
    if (op == Operation::Max) {
        runFilter<Operation::Max>(src, srcRowBytes, dst, dstRowBytes, width, height, rx, ry);
    } else {
        runFilter<Operation::Min>(src, srcRowBytes, dst, dstRowBytes, width, height, rx, ry);
    }
    return true;
}

std::optional<std::vector<uint8_t>> maxOverRadius(const std::vector<uint8_t>& src, int width, int height,
                                                  int radiusX, int radiusY) {
    return packed(Operation::Max, src, width, height, radiusX, radiusY);
}

std::optional<std::vector<uint8_t>> minOverRadius(const std::vector<uint8_t>& src, int width, int height,
                                                  int radiusX, int radiusY) {
    return packed(Operation::Min, src, width, height, radiusX, radiusY);
}

std::optional<std::vector<uint8_t>> maxFilter(const std::vector<uint8_t>& src, int width, int height, int kernelWidth,
                                              int kernelHeight) {
    if (!kernelOk(kernelWidth) || !kernelOk(kernelHeight)) return std::nullopt;
    return packed(Operation::Max, src, width, height, kernelWidth / 2, kernelHeight / 2);
}

std::optional<std::vector<uint8_t>> minFilter(const std::vector<uint8_t>& src, int width, int height, int kernelWidth,
                                              int kernelHeight) {
    if (!kernelOk(kernelWidth) || !kernelOk(kernelHeight)) return std::nullopt;
    return packed(Operation::Min, src, width, height, kernelWidth / 2, kernelHeight / 2);
}

}  // namespace stencil::MaxMinFilter
