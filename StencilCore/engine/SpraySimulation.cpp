/*
 * Paints stencil layers one after another onto a single float canvas and takes a picture after
 * each one, so a later stage contains the paint of those before it. Randomness comes from hashing
 * seed, layer position and pixel position instead of a running generator, so no state passes
 * between pixels or calls. A second path turns a picture into a grey grid and the grid into three
 * figures, so a photo and a simulated stage can be measured the same way.
 */
#include "StencilCore/engine/SpraySimulation.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "StencilCore/engine/WorkshopAnalysis.h"
#include "StencilCore/graphics/Bitmap.h"

namespace stencil::StencilAnalysis {

namespace {

// Multipliers that spread seed, layer number and pixel number over 64 bits before they are added
// into one key. Changing one changes the noise that a given seed produces.
constexpr uint64_t kSeedMul = 0xbf58476d1ce4e5b9ULL;
constexpr uint64_t kLayerMul = 0x5718c1e6aae94465ULL;
constexpr uint64_t kPixelMul = 0x9e3779b97f4a7c15ULL;
// Offsets added to a pixel's key, so that grain, the spatter decision and the speck strength use
// different draws for the same pixel.
constexpr uint64_t kSpatterStream = 0x94d049bb133111ebULL;
constexpr uint64_t kSpeckStream = 0x29a09376266223d6ULL;  // 2 x kSpatterStream mod 2^64

// Widens before multiplying, so large sizes do not overflow int; 0 marks a size that the callers
// reject.
std::size_t pixelCount(int w, int h) {
    return (w >= 1 && h >= 1) ? static_cast<std::size_t>(w) * static_cast<std::size_t>(h) : 0;
}

// A null image is left out, so the list of stages holds no null entries.
void appendStage(std::vector<ImageRef>& stages, const std::vector<float>& canvas, int w, int h) {
    if (ImageRef image = sprayImage(canvas, w, h)) stages.push_back(std::move(image));
}

// Blur radius from the softness: round half away from zero, at least 1; capped so that four
// times it still fits an int.
int blurRadius(double softness) {
    const double r = std::round(softness);
    // Written as a negated comparison so that NaN also ends up at 1.
    if (!(r >= 1)) return 1;
    return static_cast<int>(std::min(r, 100000000.0));
}

}  // namespace

float sprayNoise(uint64_t key) {
    const uint64_t z = (key ^ (key >> 31)) * 0xd6e8feb86659fd93ULL;
    // Keeps 24 bits, which a float holds exactly; dividing by 2^24 - 1 makes both 0 and 1
    // reachable.
    const uint64_t v = (z ^ (z >> 29)) & 0xFFFFFFULL;
    return static_cast<float>(v) / 16777215.0f;
}

std::vector<ImageRef> renderSprayStages(const std::vector<StencilLayer>& layers, int width, int height,
                                        std::array<float, 3> base, bool bleach, double softness, double grain,
                                        double spatter, double flow, uint64_t seed, const CancellationToken& cancel) {
    std::vector<ImageRef> stages;
    const std::size_t n = pixelCount(width, height);
    if (n == 0) return stages;
    try {
        std::vector<float> canvas(3 * n);
        for (std::size_t p = 0; p < n; ++p) {
            canvas[3 * p] = base[0];
            canvas[3 * p + 1] = base[1];
            canvas[3 * p + 2] = base[2];
        }
        appendStage(stages, canvas, width, height);

        const int r = blurRadius(softness);
        // Full grain (1) removes at most 55 % of a pixel's coverage.
        const float g = static_cast<float>(grain) * 0.55f;
        const float s = static_cast<float>(spatter);
        const float f = static_cast<float>(flow);
        const bool useGrain = grain > 0;
        const bool useSpatter = spatter > 0;
        const uint64_t seedKey = seed * kSeedMul;

        for (std::size_t i = 0; i < layers.size(); ++i) {
            if (cancel.isCancelled()) return stages;
            const StencilLayer& layer = layers[i];
            if (!layer.maskA || layer.maskA->size() != n) continue;

            const FlagGrid open = openGrid(layer, n);
            std::vector<float> coverage(n);
            for (std::size_t p = 0; p < n; ++p) coverage[p] = open[p] ? 1.0f : 0.0f;
            const std::vector<float> cover = boxBlur(coverage, width, height, r, 3);
            std::vector<float> halo;
            // Four times the radius makes the halo reach further than the soft edge, so specks can
            // land outside it.
            if (useSpatter) halo = boxBlur(coverage, width, height, 4 * r, 2);

            std::array<float, 3> paint = {228, 208, 172};
            if (!bleach) paint = {static_cast<float>(layer.color.r), static_cast<float>(layer.color.g),
                                  static_cast<float>(layer.color.b)};

            const uint64_t layerKey = seedKey + static_cast<uint64_t>(i + 1) * kLayerMul;
            for (std::size_t p = 0; p < n; ++p) {
                const uint64_t key = layerKey + static_cast<uint64_t>(p) * kPixelMul;
                float a = cover[p];
                if (useGrain) a = a * (1 - sprayNoise(key) * g);
                if (useSpatter && coverage[p] == 0) {
                    // The chance of a speck grows with the nearby open area: a halo of 0.4 with
                    // spatter 1 gives 0.4 * 0.05 = 0.02, about 2 % of such pixels.
                    if (halo[p] * s * 0.05f > sprayNoise(key + kSpatterStream)) {
                        // The maximum keeps a speck from thinning paint that the soft edge already
                        // put here.
                        a = std::max(a, 0.5f + 0.5f * sprayNoise(key + kSpeckStream));
                    }
                }
                // The factor 1.1 lets paint become opaque before coverage is complete: at flow 1,
                // a coverage of 0.95 gives 1.045, which is cut to 1.
                float alpha = a * f * 1.1f;
                if (alpha >= 1) alpha = 1;
                if (!(alpha > 0.002f)) continue;
                float* c = &canvas[3 * p];
                // Moves the channel towards the paint by alpha: ground 200, paint 100 and alpha
                // 0.25 give 175. Since the result stays on the canvas, layer order matters.
                for (int k = 0; k < 3; ++k) c[k] = c[k] + (paint[k] - c[k]) * alpha;
            }
            appendStage(stages, canvas, width, height);
        }
    } catch (const std::bad_alloc&) {
        // A work size too large for memory: return what was made.
    }
    return stages;
}

ImageRef sprayImage(const std::vector<float>& canvas, int w, int h) {
    const std::size_t n = pixelCount(w, h);
    if (n == 0 || canvas.size() < 3 * n) return nullptr;
    // Filling with 255 sets the fourth byte of each pixel; the loop writes only the first three.
    std::vector<uint8_t> bytes(4 * n, 255);
    for (std::size_t p = 0; p < n; ++p) {
        for (int k = 0; k < 3; ++k) {
            const float v = canvas[3 * p + k];
            // Clamp in float before converting; NaN becomes 0.
            bytes[4 * p + k] = !(v > 0) ? 0 : v >= 255 ? 255 : static_cast<uint8_t>(v);
        }
    }
    return Image::make(w, h, PixelLayout::RGBNoneSkipLast, std::move(bytes));
}

std::vector<float> lumaGrid(const ImageRef& image, int w, int h) {
    if (!image) return {};
    std::optional<Bitmap> bitmap = Bitmap::create(w, h, PixelLayout::Gray);
    if (!bitmap) return {};
    bitmap->drawImage(*image, Rect{0, 0, static_cast<double>(w), static_cast<double>(h)}, Interpolation::High);
    std::vector<float> grid(pixelCount(w, h));
    for (int y = 0; y < h; ++y) {
        // Rows are addressed through bytesPerRow because a bitmap row may be longer than w bytes.
        const uint8_t* row = bitmap->data() + static_cast<std::size_t>(y) * bitmap->bytesPerRow();
        for (int x = 0; x < w; ++x) grid[static_cast<std::size_t>(y) * w + x] = row[x];
    }
    return grid;
}

SprayMetrics sprayMetrics(const std::vector<float>& luma, int w, int h) {
    SprayMetrics m;
    const std::size_t n = pixelCount(w, h);
    if (n == 0 || luma.size() != n) return m;
    auto idx = [w](int x, int y) { return static_cast<std::size_t>(y) * w + x; };

    // Smoothing first keeps single-pixel grain from counting as edges.
    const std::vector<float> P = boxBlur(luma, w, h, 1, 2);
    double gradSum = 0;
    for (int y = 1; y <= h - 2; ++y) {
        for (int x = 1; x <= w - 2; ++x) {
            const float term = std::fabs(P[idx(x, y + 1)] - P[idx(x, y - 1)]) + std::fabs(P[idx(x + 1, y)] - P[idx(x - 1, y)]);
            gradSum += term;
        }
    }
    m.grad = gradSum / static_cast<double>(std::max<long long>(1, static_cast<long long>(w - 2) * (h - 2)));

    const std::vector<float> Q = boxBlur(luma, w, h, 3, 1);
    double flatSum = 0;
    long long flatCount = 0, specks = 0;
    // The margin of 4 keeps the reads 3 pixels away inside the grid. A 9 x 9 grid leaves exactly
    // one pixel, (4, 4).
    for (int y = 4; y <= h - 5; ++y) {
        for (int x = 4; x <= w - 5; ++x) {
            const float d = std::fabs(luma[idx(x, y)] - Q[idx(x, y)]);
            const float slope = std::fabs(Q[idx(x, y + 3)] - Q[idx(x, y - 3)]) + std::fabs(Q[idx(x + 3, y)] - Q[idx(x - 3, y)]);
            // Only places where the blurred grid is nearly level count as flat, so real edges do
            // not raise the noise figure. Specks are counted on any slope.
            if (slope < 6) {
                flatSum += d;
                ++flatCount;
            }
            if (d > 40) ++specks;
        }
    }
    m.noise = flatCount > 0 ? flatSum / static_cast<double>(flatCount) : 0;
    m.speckle = static_cast<double>(specks) / static_cast<double>(std::max<long long>(1, static_cast<long long>(w - 8) * (h - 8)));
    return m;
}

}  // namespace stencil::StencilAnalysis
