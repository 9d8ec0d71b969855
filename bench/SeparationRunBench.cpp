// The separation run on a work-size logo, the subject mask (grabCut plus refinement) and the area-edit
// replay: the background tasks a user waits for after loading a picture.
#include <benchmark/benchmark.h>

#include <cmath>

#include "BenchPictures.h"
#include "StencilCore/engine/ForegroundMasker.h"
#include "StencilCore/engine/ImageEditing.h"
#include "StencilCore/engine/StencilComputation.h"
#include "StencilCore/engine/StencilEngine.h"

using namespace stencil;

namespace {

// A 1000 × 800 flat-colour logo from the shared benchmark pictures.
ImageRef benchLogo() { return bench::makePicture(bench::PictureKind::FlatLogo, 1000, 800); }

void BM_RunSeparationLogo(benchmark::State& state) {
    const ImageRef pic = benchLogo();
    StencilEngine engine;
    StencilComputation::SeparationSettings s;
    s.k = 3;
    s.bleedPx = 1;
    s.bridgeWidth = 3;
    // 250 mm across 1000 pixels is 4 pixels per millimetre; changing the logo's width changes this
    // ratio, and the size passed to the run below must follow it.
    s.motifWidthMM = 250;
    s.splitMode = state.range(0) != 0;
    for (auto _ : state) {
        auto r = StencilComputation::runSeparation(engine, pic, 1000, 800, s);
        // Only the layer count is handed over, but the result is built and destroyed inside the
        // loop, so both are timed.
        benchmark::DoNotOptimize(r.layers.size());
    }
}
BENCHMARK(BM_RunSeparationLogo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_GrabCutSubjectMask(benchmark::State& state) {
    const ImageRef pic = benchLogo();
    // One segmenter serves all iterations, so its construction is not timed.
    GrabCutSegmenter seg;
    for (auto _ : state) {
        auto map = seg.foreground(pic);
        benchmark::DoNotOptimize(map.has_value());
    }
}
BENCHMARK(BM_GrabCutSubjectMask)->Unit(benchmark::kMillisecond);

void BM_AreaEditReplay(benchmark::State& state) {
    const ImageRef pic = benchLogo();
    // The three edits differ in which optional values they carry: a brush with a colour and a list
    // of positions, a replacement with a colour alone, and one with none of them.
    const std::vector<AreaEdit> edits = {
        AreaEdit(0.3, 0.1, 0, 0, std::vector<int64_t>{0, 0, 0}, "brush",
                 std::vector<double>{0.1, 0.1, 0.9, 0.9, 0.1, 0.9}, 0.01),
        AreaEdit(0.75, 0.4, 10, 0, std::vector<int64_t>{255, 255, 0}, "replace", std::nullopt, std::nullopt),
        AreaEdit(0.05, 0.05, 3, 10, std::nullopt, std::nullopt, std::nullopt, std::nullopt),
    };
    for (auto _ : state) {
        // Each iteration starts again from `pic` and not from the last output, so the whole list
        // is replayed and edits do not pile up.
        auto out = ImageEditing::apply(edits, pic);
        benchmark::DoNotOptimize(out.get());
    }
}
BENCHMARK(BM_AreaEditReplay)->Unit(benchmark::kMillisecond);

}  // namespace
