// Bridging every colour layer of a generated 1600 x 1200 picture separated into K = 6 colours, as the
// separation run does once per layer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "StencilCore/engine/ColorSeparation.h"
#include "StencilCore/geometry/IslandBridging.h"

using namespace stencil;

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

// A picture of six flat colours: a background, scattered discs and rings (which leave islands in the
// layers around them), bars and speckles, with a little noise.
ImageRef makePicture() {
    const uint8_t colours[6][3] = {{240, 235, 225}, {30, 30, 40}, {200, 60, 50},
                                   {50, 120, 200}, {230, 200, 40}, {60, 160, 80}};
    std::vector<uint8_t> label(size_t(kWidth) * kHeight, 0);
    // A fixed seed gives repeated runs of one build the same picture, so their times can be
    // compared.
    std::mt19937 rng(1600);
    std::uniform_real_distribution<double> unit(0, 1);
    // Bounds are inclusive and clipped to the picture, so a shape may hang over an edge. Later
    // calls overwrite earlier labels, which lets a bar cut through a disc.
    const auto paint = [&](auto inside, int x0, int y0, int x1, int y1, uint8_t colour) {
        for (int y = std::max(0, y0); y <= std::min(kHeight - 1, y1); ++y) {
            for (int x = std::max(0, x0); x <= std::min(kWidth - 1, x1); ++x) {
                if (inside(x, y)) label[size_t(y) * kWidth + size_t(x)] = colour;
            }
        }
    };
    for (int i = 0; i < 400; ++i) {
        const double cx = unit(rng) * kWidth;
        const double cy = unit(rng) * kHeight;
        const double outer = 6 + unit(rng) * 60;
        // About half the shapes are rings with a hole of 30 to 70 % of the outer radius: outer 50
        // gives inner between 15 and 35. An inner radius of 0 makes the lower test below true
        // everywhere and leaves a full disc.
        const double inner = unit(rng) < 0.5 ? outer * (0.3 + 0.4 * unit(rng)) : 0;
        const uint8_t colour = uint8_t(1 + rng() % 5);
        paint([&](int x, int y) {
                  const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
                  return d2 <= outer * outer && d2 >= inner * inner;
              },
              int(cx - outer), int(cy - outer), int(cx + outer) + 1, int(cy + outer) + 1, colour);
    }
    for (int i = 0; i < 60; ++i) {
        const int x0 = int(rng() % kWidth);
        const int y0 = int(rng() % kHeight);
        // Discs and rings take labels 1 to 5; a bar may also take 0 and so cut a background gap
        // into them.
        const uint8_t colour = uint8_t(rng() % 6);
        paint([](int, int) { return true; }, x0, y0, x0 + 8 + int(rng() % 200), y0 + 3 + int(rng() % 12), colour);
    }
    std::vector<uint8_t> bytes(size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < label.size(); ++i) {
        const uint8_t* c = colours[label[i]];
        // One offset from -4 to 4 is shared by the three channels. With these colours the results
        // stay within 26 to 244, so the clamp matters only once a colour closer to 0 or 255 is
        // added.
        const int noise = int(rng() % 9) - 4;
        bytes[i * 4 + 0] = uint8_t(std::clamp(c[2] + noise, 0, 255));  // blue
        bytes[i * 4 + 1] = uint8_t(std::clamp(c[1] + noise, 0, 255));  // green
        bytes[i * 4 + 2] = uint8_t(std::clamp(c[0] + noise, 0, 255));  // red
        bytes[i * 4 + 3] = 255;
    }
    return Image::make(kWidth, kHeight, PixelLayout::BGRAPremultipliedFirst, std::move(bytes));
}

const std::vector<MaskBytes>& layerMasks() {
    // The static runs the separation once, on the first call; later argument sets reuse its masks.
    // The benchmark calls this before its loop, which keeps the separation out of the timing.
    static const std::vector<MaskBytes> masks = [] {
        ProcessLayersOptions options;
        options.k = 6;
        return ColorSeparation::processLayers(makePicture(), options).masks;
    }();
    return masks;
}

// Arguments: style, split mode, stable bridges.
void BM_BridgeAllLayers(benchmark::State& state) {
    const std::vector<MaskBytes>& masks = layerMasks();
    IslandBridging::BridgeOptions options;
    options.bridgeWidth = 6;
    options.minIslandArea = 30;
    options.scale = 1;
    // The raw number becomes the enum value, so renumbering `BridgeStyle` changes what the
    // registered Args measure.
    options.style = static_cast<BridgeStyle>(state.range(0));
    options.splitMode = state.range(1) != 0;
    options.stability = {state.range(2) != 0, 60};
    for (auto _ : state) {
        for (const MaskBytes& mask : masks) {
            IslandBridging::BridgeResult result = IslandBridging::applyBridges(mask, kWidth, kHeight, options);
            benchmark::DoNotOptimize(result.maskA.data());
        }
    }
    state.counters["layers"] = double(masks.size());
}
BENCHMARK(BM_BridgeAllLayers)
    ->Args({0, 0, 0})
    ->Args({2, 0, 0})
    ->Args({3, 1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
