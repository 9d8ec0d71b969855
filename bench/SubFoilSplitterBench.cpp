// Part-film splitting of a mask with many openings, and grouping of traced contours.
#include <benchmark/benchmark.h>

#include "StencilCore/geometry/SubFoilSplitter.h"

using namespace stencil;

namespace {

// A grid of square openings of `side` pixels with `gap` pixels of film between them.
MaskBytes dottedMask(int width, int height, int side, int gap) {
    MaskBytes mask(static_cast<size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x % (side + gap) < side && y % (side + gap) < side) mask[static_cast<size_t>(y) * width + x] = 255;
    return mask;
}

void BM_SplitMask(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const MaskBytes mask = dottedMask(size, size, 12, 6);
    for (auto _ : state) benchmark::DoNotOptimize(SubFoilSplitter::split(mask, size, size, 4));
}
BENCHMARK(BM_SplitMask)->Arg(400)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_GroupPaths(benchmark::State& state) {
    const int perSide = static_cast<int>(state.range(0));
    PathList paths;
    for (int y = 0; y < perSide; ++y) {
        for (int x = 0; x < perSide; ++x) {
            PathBuilder b;
            b.addEllipse({x * 20.0, y * 20.0, 14, 14});
            paths.push_back(b.build());
        }
    }
    for (auto _ : state) benchmark::DoNotOptimize(SubFoilSplitter::groupPaths(paths, 4));
}
BENCHMARK(BM_GroupPaths)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
