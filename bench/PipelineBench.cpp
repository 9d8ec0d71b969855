// Speed of the stages after the colour separation, and of the whole separation run, on the generated
// benchmark pictures: bridging, both tracers, the part-film split, the run itself (work image to
// bridged and traced layers, all cores and one thread) and the bundle export of its layers.
// These stages are slow, so they run on every kind at 800 and 1600 px with K = 6, plus the photo-like
// picture at 1600 px with K = 2 and 12 (bench::slowStageMatrix).

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "BenchPictures.h"
#include "StencilCore/engine/StencilComputation.h"
#include "StencilCore/engine/StencilEngine.h"
#include "StencilCore/export/StencilExporter.h"
#include "StencilCore/geometry/IslandBridging.h"
#include "StencilCore/geometry/SubFoilSplitter.h"
#include "StencilCore/graphics/ParallelWork.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/PaletteManager.h"

namespace {

using namespace stencil;
using bench::PictureKind;

struct Case {
    PictureKind kind;
    int width, height, k;
};

Case caseOf(const benchmark::State& state) {
    const int px = int(state.range(1));
    return {PictureKind(state.range(0)), px, bench::heightFor(px), int(state.range(2))};
}

const std::vector<MaskBytes>& masksOf(const Case& c) { return bench::cachedSeparation(c.kind, c.width, c.k).masks; }

// The run's bridging values for the benchmark settings at this work width.
IslandBridging::BridgeOptions bridgeOptions(int width) {
    const auto settings = bench::separationSettings(6, TracingEngine::smoothFit);
    const double s = StencilEngine::pxScale(settings.motifWidthMM, width);
    IslandBridging::BridgeOptions o;
    o.bridgeWidth = std::max(2, int(std::round(settings.bridgeWidth * s)));
    o.minIslandArea = std::max(1, int(std::round(30.0 * s * s)));
    o.scale = s;
    return o;
}

const StencilComputation::SeparationResult& cachedRun(const Case& c, TracingEngine tracer) {
    static std::map<std::tuple<int, int, int, int>, StencilComputation::SeparationResult> cache;
    const auto key = std::make_tuple(int(c.kind), c.width, c.k, int(tracer));
    auto it = cache.find(key);
    if (it == cache.end()) {
        StencilEngine engine;
        it = cache.emplace(key, StencilComputation::runSeparation(engine, bench::cachedPicture(c.kind, c.width), c.width,
                                                                  c.height, bench::separationSettings(c.k, tracer)))
                 .first;
    }
    return it->second;
}

// Every colour mask bridged on its own, one after another (the run bridges layers side by side).
void BM_Bridging(benchmark::State& state) {
    const Case c = caseOf(state);
    const auto& masks = masksOf(c);
    const auto options = bridgeOptions(c.width);
    for (auto _ : state) {
        for (const MaskBytes& m : masks) {
            auto r = IslandBridging::applyBridges(m, c.width, c.height, options);
            benchmark::DoNotOptimize(r.maskA.data());
        }
    }
    state.counters["layers"] = double(masks.size());
}
BENCHMARK(BM_Bridging)->Apply(bench::slowStageMatrix<benchmark::internal::Benchmark>)->Unit(benchmark::kMillisecond);

// Every colour mask traced on its own through the engine's dispatch (epsilon 2, as the run).
void traceAll(benchmark::State& state, TracingEngine tracer) {
    const Case c = caseOf(state);
    const auto& masks = masksOf(c);
    StencilEngine engine;
    size_t paths = 0;
    for (auto _ : state) {
        paths = 0;
        for (const MaskBytes& m : masks) paths += engine.traceContours(m, c.width, c.height, tracer, 2.0).size();
        benchmark::DoNotOptimize(paths);
    }
    state.counters["masks"] = double(masks.size());
    state.counters["paths"] = double(paths);
}
void BM_SmoothFitTracer(benchmark::State& state) { traceAll(state, TracingEngine::smoothFit); }
void BM_PolygonTracer(benchmark::State& state) { traceAll(state, TracingEngine::visionPoly); }
BENCHMARK(BM_SmoothFitTracer)->Apply(bench::slowStageMatrix<benchmark::internal::Benchmark>)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PolygonTracer)->Apply(bench::slowStageMatrix<benchmark::internal::Benchmark>)->Unit(benchmark::kMillisecond);

// Three part-films per layer: the layer masks divided by openings, and the traced contours grouped.
void BM_PartFilmSplitMasks(benchmark::State& state) {
    const Case c = caseOf(state);
    const auto& masks = masksOf(c);
    for (auto _ : state)
        for (const MaskBytes& m : masks) benchmark::DoNotOptimize(SubFoilSplitter::split(m, c.width, c.height, 3));
}
BENCHMARK(BM_PartFilmSplitMasks)->Apply(bench::slowStageMatrix<benchmark::internal::Benchmark>)->Unit(benchmark::kMillisecond);

void BM_PartFilmSplitPaths(benchmark::State& state) {
    const auto& run = cachedRun(caseOf(state), TracingEngine::smoothFit);
    for (auto _ : state)
        for (const StencilLayer& layer : run.layers) benchmark::DoNotOptimize(SubFoilSplitter::foilParts(layer, false, 3));
}
BENCHMARK(BM_PartFilmSplitPaths)->Apply(bench::slowStageMatrix<benchmark::internal::Benchmark>)->Unit(benchmark::kMillisecond);

// The whole separation run (work image to bridged, traced layers); the fourth argument picks the
// tracer (0 smooth-fit, 1 polygon).
void BM_SeparationRun(benchmark::State& state) {
    const Case c = caseOf(state);
    const TracingEngine tracer = state.range(3) == 0 ? TracingEngine::smoothFit : TracingEngine::visionPoly;
    const ImageRef& picture = bench::cachedPicture(c.kind, c.width);
    const auto settings = bench::separationSettings(c.k, tracer);
    StencilEngine engine;
    size_t layers = 0;
    for (auto _ : state) {
        auto r = StencilComputation::runSeparation(engine, picture, c.width, c.height, settings);
        layers = r.layers.size();
        benchmark::DoNotOptimize(r.layers.data());
    }
    state.counters["layers"] = double(layers);
}
void runMatrix(benchmark::internal::Benchmark* b) {
    b->ArgNames({"kind", "px", "K", "polygon"});
    for (int tracer : {0, 1}) {
        for (int kind : {0, 1, 2})
            for (int px : {800, 1600}) b->Args({kind, px, 6, tracer});
        b->Args({0, 1600, 2, tracer});
        b->Args({0, 1600, 12, tracer});
    }
}
BENCHMARK(BM_SeparationRun)->Apply(runMatrix)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same run on one thread, for the gain of the worker pool.
void BM_SeparationRunOneThread(benchmark::State& state) {
    const int before = ParallelWork::threadCount();
    ParallelWork::setThreadCount(1);
    BM_SeparationRun(state);
    ParallelWork::setThreadCount(before);
}
BENCHMARK(BM_SeparationRunOneThread)
    ->ArgNames({"kind", "px", "K", "polygon"})
    ->Args({0, 1600, 6, 0})
    ->Args({0, 800, 6, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The production bundle (SVG and DXF per film, job sheet PDF) of the run's layers, written to a
// temporary folder that is removed outside the timing.
void BM_BundleExport(benchmark::State& state) {
    const Case c = caseOf(state);
    const auto& run = cachedRun(c, TracingEngine::smoothFit);
    InMemoryPreferencesStore store;
    PaletteManager palette(store);
    const auto folder = std::filesystem::temp_directory_path() / "pellmor-bundle-bench";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    StencilExporter::BundleParameters p;
    p.targetFolder = folder;
    p.baseName = "Bench";
    p.imageWidthPx = c.width;
    p.imageHeightPx = c.height;
    p.layers = run.layers;
    p.motifWidthMM = 400;
    p.motifHeightMM = 300;
    p.dateText = "2026-12-16";
    for (auto _ : state) {
        auto files = StencilExporter::exportBundle(p, palette);
        benchmark::DoNotOptimize(files.data());
        state.PauseTiming();
        for (const auto& e : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(e.path());
        state.ResumeTiming();
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BundleExport)
    ->ArgNames({"kind", "px", "K"})
    ->Args({0, 1600, 6})
    ->Args({1, 1600, 6})
    ->Args({0, 800, 6})
    ->Unit(benchmark::kMillisecond);

}  // namespace
