/*
 * Estimates which way lines and edges run at each pixel of a grey picture and scores how far a
 * segment departs from them. Sobel gradients are turned into three product planes, each plane is
 * box-averaged by a horizontal and then a vertical running-sum pass, and the averages yield one
 * angle and one coherence per pixel. Scoring a segment then only reads those two planes, so they
 * must be filled first. No state is shared between calls.
 */
#include "StencilCore/engine/OrientationField.h"

#include <algorithm>
#include <new>
#include <cmath>

namespace stencil {

namespace {

// One running-sum box-mean pass over `count` lines of `length` samples (`stride` apart within a
// line, `lineStep` apart between lines), clamp-to-edge.
void meanLines(const float* src, float* dst, int length, int count, std::size_t stride, std::size_t lineStep, int r,
               float factor) {
    const int last = length - 1;
    for (int line = 0; line < count; ++line) {
        const float* in = src + static_cast<std::size_t>(line) * lineStep;
        float* out = dst + static_cast<std::size_t>(line) * lineStep;
        auto at = [&](long long i) { return in[static_cast<std::size_t>(i) * stride]; };
        float sum = 0;
        if (static_cast<long long>(r) <= 2LL * length) {
            // The starting window is centred on sample 0, so indices left of the line repeat the
            // first sample and those beyond it the last.
            for (int j = -r; j <= r; ++j) sum += at(std::clamp(j, 0, last));
        } else {
            // A window far wider than the line: count the clamped edge samples, keeping the cost
            // bounded by the line length.
            sum = at(0) * static_cast<float>(static_cast<double>(r) + 1);
            // The weights still add up to 2r + 1: with length 3 and r = 7, sample 0 counts 8
            // times, sample 1 once and sample 2 six times, 15 in all.
            for (int j = 1; j <= last; ++j) sum += at(j);
            sum += at(last) * static_cast<float>(r - last);
        }
        for (int k = 0; k < length; ++k) {
            out[static_cast<std::size_t>(k) * stride] = sum * factor;
            // Slides the window from k to k + 1. The samples leaving it are read again after
            // earlier outputs were written, so `src` and `dst` must not overlap.
            sum += at(std::min<long long>(static_cast<long long>(k) + r + 1, last));
            sum -= at(std::max(k - r, 0));
        }
    }
}

}  // namespace

std::vector<float> smoothTensorField(const std::vector<float>& field, int w, int h, int r) {
    if (w < 1 || h < 1 || r < 0 || field.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
        return field;
    }
    const float factor = 1.0f / static_cast<float>(2.0 * r + 1.0);
    std::vector<float> horizontal(field.size());
    meanLines(field.data(), horizontal.data(), w, h, 1, static_cast<std::size_t>(w), r, factor);
    std::vector<float> result(field.size());
    // The second pass swaps the roles: a line is now a column, its samples w apart. Each pass
    // divides by 2r + 1, so the result is the mean over the whole square window.
    meanLines(horizontal.data(), result.data(), h, w, static_cast<std::size_t>(w), 1, r, factor);
    return result;
}

std::optional<OrientationField> OrientationField::compute(const std::vector<uint8_t>& luminance, int width,
                                                          int height, int radius) try {
    if (width <= 2 || height <= 2) return std::nullopt;
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (luminance.size() != n) return std::nullopt;

    // The outermost rows and columns keep zeros, as the 3 x 3 kernel does not fit there.
    std::vector<float> jxx(n, 0.0f), jyy(n, 0.0f), jxy(n, 0.0f);
    auto L = [&](int x, int y) { return static_cast<int>(luminance[static_cast<std::size_t>(y) * width + x]); };
    for (int y = 1; y <= height - 2; ++y) {
        for (int x = 1; x <= width - 2; ++x) {
            const int gx = (L(x + 1, y - 1) + 2 * L(x + 1, y) + L(x + 1, y + 1)) -
                           (L(x - 1, y - 1) + 2 * L(x - 1, y) + L(x - 1, y + 1));
            const int gy = (L(x - 1, y + 1) + 2 * L(x, y + 1) + L(x + 1, y + 1)) -
                           (L(x - 1, y - 1) + 2 * L(x, y - 1) + L(x + 1, y - 1));
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            // Products are averaged rather than gradients because opposite gradients, as on the
            // two sides of a thin line, would cancel, while their products agree. A gradient is at
            // most 4 * 255 = 1020, so its square fits an int and is exact in float.
            jxx[i] = static_cast<float>(gx * gx);
            jyy[i] = static_cast<float>(gy * gy);
            jxy[i] = static_cast<float>(gx * gy);
        }
    }
    const int r = std::max(radius, 1);
    jxx = smoothTensorField(jxx, width, height, r);
    jyy = smoothTensorField(jyy, width, height, r);
    jxy = smoothTensorField(jxy, width, height, r);

    OrientationField field;
    field.width = width;
    field.height = height;
    field.angle.assign(n, 0.0f);
    field.coherence.assign(n, 0.0f);
    for (std::size_t i = 0; i < n; ++i) {
        const float a = jxx[i], b = jyy[i], c = jxy[i];
        // Flat areas keep angle and coherence 0, which also avoids dividing by zero.
        if (a + b > 0.001f) {
            // Half the double angle is the gradient's direction; the quarter turn makes it run
            // along the edge. With a > 0 and b = c = 0 (brightness changing only in x) the angle
            // is π/2, vertical, and the coherence 1.
            field.angle[i] = 0.5f * std::atan2(2.0f * c, a - b) + 1.5707963f;
            field.coherence[i] = std::sqrt(4.0f * c * c + (a - b) * (a - b)) / (a + b);
        }
    }
    return field;
} catch (const std::bad_alloc&) {
    return std::nullopt;  // a size too large for memory
}

double OrientationField::misalignment(Point from, Point to) const {
    const double vx = to.x - from.x;
    const double vy = to.y - from.y;
    // The negated test also sends non-finite points to 0.
    if (!(std::hypot(vx, vy) > 0.5)) return 0;
    const double dir = std::atan2(vy, vx);
    double sum = 0;
    int count = 0;
    for (int i = 0; i < 7; ++i) {
        // Samples sit at the middles of seven equal parts, from 1/14 to 13/14, so the end points
        // themselves are not read.
        const double f = (i + 0.5) / 7.0;
        const double px = std::round(from.x + f * vx);
        const double py = std::round(from.y + f * vy);
        // Compare in double: no out-of-range conversion for far-away points.
        if (!(px >= 0 && px <= width - 1 && py >= 0 && py <= height - 1)) continue;
        const std::size_t idx = static_cast<std::size_t>(py) * width + static_cast<std::size_t>(px);
        if (idx >= angle.size() || idx >= coherence.size()) continue;
        // The squared sine ignores which way the segment is drawn: at coherence 1, a parallel
        // sample adds 0, one at 45° adds 0.5 and a perpendicular one 1.
        const double s = std::sin(dir - angle[idx]);
        sum += coherence[idx] * s * s;
        ++count;
    }
    return count > 0 ? sum / count : 0;
}

}  // namespace stencil

