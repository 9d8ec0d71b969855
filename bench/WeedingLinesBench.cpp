// Weeding lines of an A3 film with a few hundred round openings.
#include <benchmark/benchmark.h>

#include "StencilCore/geometry/WeedingLines.h"

using namespace stencil;

namespace {

void BM_WeedingSegmentsA3(benchmark::State& state) {
    PathList paths;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 14; ++x) {
            PathBuilder b;
            b.addEllipse({x * 80.0 + 10, y * 80.0 + 10, 40, 40});
            paths.push_back(b.build());
        }
    }
    // 0.25 mm per pixel: the openings are 10 mm wide, 20 mm apart.
    for (auto _ : state)
        benchmark::DoNotOptimize(StencilExporter::weedingSegments(paths, 0.25, 0.25, 0, 0, 297, 420, 10, 25, 1, 5));
}
BENCHMARK(BM_WeedingSegmentsA3)->Unit(benchmark::kMillisecond);

}  // namespace
