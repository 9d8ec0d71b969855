/*
 * Replaces each pixel of an 8-bit plane by the largest or smallest value in a rectangle around it.
 * The rectangle is split into a horizontal and a vertical pass, and each pass uses running extrema
 * over blocks, so the work per pixel does not grow with the radius. The public functions check
 * their arguments and end in filter(), which picks the template instance for the operation; the
 * vector versions get there through packed(). Pixels outside the picture never affect the result.
 */
#include "StencilCore/graphics/MaxMinFilter.h"

#include <algorithm>
#include <cstring>

namespace stencil::MaxMinFilter {

namespace {

template <Operation Op>
inline uint8_t pick(uint8_t a, uint8_t b) {
    if constexpr (Op == Operation::Max) {
        return a > b ? a : b;
    } else {
        return a < b ? a : b;
    }
}

// The value that loses against every other one. Padding with it clips the window at the borders: 0
// cannot raise a maximum, 255 cannot lower a minimum.
template <Operation Op>
constexpr uint8_t identityValue() {
    return Op == Operation::Max ? uint8_t{0} : uint8_t{255};
}

// Running extrema along one line of `n` values with window radius `r` (window 2r + 1, clipped).
// `pad` must hold n + 2r values, `g` and `h` as many; the result goes to `out` (n values).
template <Operation Op>
void filterLine(const uint8_t* in, uint8_t* out, int n, int r, std::vector<uint8_t>& pad, std::vector<uint8_t>& g,
                std::vector<uint8_t>& h) {
    const int w = 2 * r + 1;
    const int len = n + 2 * r;
    const uint8_t id = identityValue<Op>();
    std::fill(pad.begin(), pad.begin() + r, id);
    std::memcpy(pad.data() + r, in, static_cast<size_t>(n));
    std::fill(pad.begin() + r + n, pad.begin() + len, id);
    // The padded line is cut into blocks of w values. g[p] is the extremum from the start of p's
    // block up to p.
    for (int p = 0; p < len; ++p) {
        g[p] = (p % w == 0) ? pad[p] : pick<Op>(g[p - 1], pad[p]);
    }
    // h[p] is the extremum from p to the end of its block. The last block may be short, so len - 1
    // starts a run as well; otherwise h[len] would be read.
    for (int p = len - 1; p >= 0; --p) {
        h[p] = (p % w == w - 1 || p == len - 1) ? pad[p] : pick<Op>(h[p + 1], pad[p]);
    }
    // The window of output x covers padded positions x ... x + 2r.
    for (int x = 0; x < n; ++x) {
        // A window of w values touches at most two blocks: h[x] covers the part in the first, g[x
        // + w - 1] the part in the second. For Max, r = 1 and input 4 1 7 2 5, the padded line is
        // 0 4 1 7 2 5 0; at x = 1, h[1] = 4 and g[3] = 7 give 7, the maximum of 4, 1 and 7.
        out[x] = pick<Op>(h[x], g[x + w - 1]);
    }
}

template <Operation Op>
void runFilter(const uint8_t* src, size_t srcRowBytes, uint8_t* dst, size_t dstRowBytes, int width, int height,
               int rx, int ry) {
    const size_t W = static_cast<size_t>(width);
    const size_t H = static_cast<size_t>(height);
    // Horizontal pass into a packed temporary.
    std::vector<uint8_t> tmp(W * H);
    {
        // Scratch lines shared by all rows; filterLine overwrites them fully each time.
        std::vector<uint8_t> pad(W + 2 * static_cast<size_t>(rx));
        std::vector<uint8_t> g(pad.size()), h(pad.size());
        for (size_t y = 0; y < H; ++y) {
            if (rx == 0) {
                std::memcpy(tmp.data() + y * W, src + y * srcRowBytes, W);
            } else {
                filterLine<Op>(src + y * srcRowBytes, tmp.data() + y * W, width, rx, pad, g, h);
            }
        }
    }
    // dst is written only from here on, after the horizontal pass has read all of src.
    if (ry == 0) {
        for (size_t y = 0; y < H; ++y) std::memcpy(dst + y * dstRowBytes, tmp.data() + y * W, W);
        return;
    }
    // Vertical pass, whole rows at a time so memory is read in order. Padded row p is picture row p - ry.
    const size_t w = 2 * static_cast<size_t>(ry) + 1;
    // Rows including ry virtual ones above and below the picture.
    const size_t len = H + 2 * static_cast<size_t>(ry);
    const std::vector<uint8_t> idRow(W, identityValue<Op>());
    // Gives the padding rows without storing them; they all share idRow.
    auto rowAt = [&](size_t p) -> const uint8_t* {
        if (p < static_cast<size_t>(ry) || p >= static_cast<size_t>(ry) + H) return idRow.data();
        return tmp.data() + (p - static_cast<size_t>(ry)) * W;
    };
    // Same block scheme as in filterLine, with a whole row in place of each value. Both arrays
    // hold len rows, up to three times the picture height.
    std::vector<uint8_t> g(len * W), h(len * W);
    for (size_t p = 0; p < len; ++p) {
        const uint8_t* in = rowAt(p);
        uint8_t* gp = g.data() + p * W;
        if (p % w == 0) {
            std::memcpy(gp, in, W);
        } else {
            const uint8_t* prev = gp - W;
            for (size_t x = 0; x < W; ++x) gp[x] = pick<Op>(prev[x], in[x]);
        }
    }
    // Counts down from len - 1 to 0; testing before the decrement keeps the unsigned index from
    // wrapping.
    for (size_t q = len; q-- > 0;) {
        const uint8_t* in = rowAt(q);
        uint8_t* hp = h.data() + q * W;
        if (q % w == w - 1 || q == len - 1) {
            std::memcpy(hp, in, W);
        } else {
            const uint8_t* next = hp + W;
            for (size_t x = 0; x < W; ++x) hp[x] = pick<Op>(next[x], in[x]);
        }
    }
    // Output row y joins h row y with g row y + 2 * ry. For the last row that is H - 1 + 2 * ry =
    // len - 1, the last row of g.
    for (size_t y = 0; y < H; ++y) {
        const uint8_t* hp = h.data() + y * W;
        const uint8_t* gp = g.data() + (y + w - 1) * W;
        uint8_t* out = dst + y * dstRowBytes;
        for (size_t x = 0; x < W; ++x) out[x] = pick<Op>(hp[x], gp[x]);
    }
}

// Divides instead of multiplying, so large sides cannot overflow. With width 4 and height 4, 15
// bytes fail (15 / 4 = 3) and 17 pass; surplus bytes are ignored.
bool packedGeometryOk(const std::vector<uint8_t>& src, int width, int height) {
    if (width <= 0 || height <= 0) return false;
    return src.size() / static_cast<size_t>(width) >= static_cast<size_t>(height);
}

// Runs filter() on rows without gaps. The length of src is checked here because filter() sees only
// a pointer; a negative radius is refused there and also comes back as nothing.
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

// An odd side has a centre pixel and matches a whole radius: 5 / 2 = 2, and 2 * 2 + 1 = 5. A side
// of 1 means radius 0, which leaves that direction unchanged.
bool kernelOk(int side) { return side >= 1 && side % 2 == 1; }

}  // namespace

// Both buffers must hold `height` rows at their own row distance; only the distances are checked
// here, not the buffer lengths. On false, dst is untouched.
bool filter(Operation op, const uint8_t* src, size_t srcRowBytes, uint8_t* dst, size_t dstRowBytes, int width,
            int height, int radiusX, int radiusY) {
    if (src == nullptr || dst == nullptr || width <= 0 || height <= 0 || radiusX < 0 || radiusY < 0) return false;
    if (srcRowBytes < static_cast<size_t>(width) || dstRowBytes < static_cast<size_t>(width)) return false;
    // A window wider than the picture already covers all of it.
    const int rx = std::min(radiusX, width);
    // The limit also bounds the scratch memory: for height 10 and radius 1000, ry becomes 10 and
    // the vertical pass pads to 30 rows instead of 2010.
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

// Takes full window sides where maxOverRadius takes radii; an even or non-positive side gives
// nothing.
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
