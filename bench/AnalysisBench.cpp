// Workshop analysis, box blur and spray rendering on a 1200 x 900 work image with four layers.
#include <benchmark/benchmark.h>

#include <cmath>

#include "StencilCore/engine/SpraySimulation.h"
#include "StencilCore/engine/WorkshopAnalysis.h"

using namespace stencil;

namespace {

constexpr int kW = 1200, kH = 900;

// Rings of different radii around shifted centres: openings with curved webs between them.
std::vector<StencilLayer> ringLayers() {
    std::vector<StencilLayer> layers;
    for (int k = 0; k < 4; ++k) {
        MaskBytes mask(static_cast<std::size_t>(kW) * kH, 0);
        // The centres lie at x = 300, 500, 700 and 900 on one row, so the ring patterns of the
        // four layers overlap.
        const double cx = 300 + 200 * k, cy = 450;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const double d = std::hypot(x - cx, y - cy);
                // The distance is cut to whole pixels and repeats with a period of 12 + 4k, of
                // which the first 8 + k pixels are open. Layer 0 has openings 8 wide and webs of
                // 4; layer 3 has openings 11 wide and webs of 13.
                if (static_cast<int>(d) % (12 + 4 * k) < 8 + k) mask[static_cast<std::size_t>(y) * kW + x] = 255;
            }
        Mask m = makeMask(std::move(mask));
        layers.emplace_back(Uuid::random(), k, StencilColor(static_cast<uint8_t>(40 * k), 90, 200), m, nullptr, m,
                            nullptr, PathList{}, PathList{}, std::vector<Point>{}, std::vector<BridgeEnds>{}, false);
    }
    return layers;
}

void BM_BoxBlur(benchmark::State& state) {
    std::vector<float> grid(static_cast<std::size_t>(kW) * kH);
    // Values run 0 to 6 and repeat. As 1200 leaves a remainder of 3 when divided by 7, each row
    // starts 3 steps further on, so the grid varies down the columns too.
    for (std::size_t i = 0; i < grid.size(); ++i) grid[i] = static_cast<float>(i % 7);
    const int radius = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(StencilAnalysis::boxBlur(grid, kW, kH, radius, 1));
}
BENCHMARK(BM_BoxBlur)->Arg(1)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_ComputeWorkshop(benchmark::State& state) {
    // Built before the loop, so making the masks is not part of the measured time.
    const auto layers = ringLayers();
    for (auto _ : state)
        benchmark::DoNotOptimize(StencilAnalysis::computeWorkshop(layers, kW, kH, 0.25, 1.2, 50, 0.35));
}
BENCHMARK(BM_ComputeWorkshop)->Unit(benchmark::kMillisecond);

void BM_RenderSprayStages(benchmark::State& state) {
    const auto layers = ringLayers();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            StencilAnalysis::renderSprayStages(layers, kW, kH, {255, 255, 255}, false, 4.9, 0.37, 0.44, 0.9, 42));
}
BENCHMARK(BM_RenderSprayStages)->Unit(benchmark::kMillisecond);

}  // namespace
