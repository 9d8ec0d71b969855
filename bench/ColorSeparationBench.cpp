// Speed of the colour separation steps on the generated benchmark pictures (photo-like, flat logo, noisy;
// 800 and 1600 px wide; K = 2, 6, 12): the palette (sampling + k-means), the pixel classifier, clean-up
// with bleed of every colour mask, and the whole separation.

#include <benchmark/benchmark.h>

#include "BenchPictures.h"
#include "StencilCore/engine/ColorSeparation.h"
#include "StencilCore/engine/MaskCleanup.h"
#include "StencilCore/engine/PixelClassifier.h"

namespace {

using namespace stencil;
using bench::PictureKind;

const ImageRef& pictureOf(const benchmark::State& state) {
    return bench::cachedPicture(PictureKind(state.range(0)), int(state.range(1)));
}

ColorSeparation::Samples samplesOf(const ImageRef& img) {
    return ColorSeparation::samplePixels(img->data().data(), img->data().size(), img->width(), img->height(),
                                         img->bytesPerRow(), 4);
}

std::vector<ColorSeparation::RGBCenter> paletteCenters(const ImageRef& img, int k) {
    const auto s = samplesOf(img);
    const auto pal = ColorSeparation::kMeansPalette(s.b, s.g, s.r, k, ColorSeparation::kMeansIterations);
    std::vector<ColorSeparation::RGBCenter> centers;
    for (const auto& p : pal) centers.push_back({float(p[2]), float(p[1]), float(p[0])});
    return centers;
}

PixelClassifier::PixelClassification classify(const ImageRef& img, const std::vector<ColorSeparation::RGBCenter>& c) {
    return PixelClassifier::classifyPixels(img->data().data(), img->data().size(), img->width(), img->height(),
                                           img->bytesPerRow(), 4, c, 10.0, std::array<int, 3>{255, 255, 255},
                                           PixelClassifier::modeFilterScale(img->width(), img->height()));
}

void BM_Palette(benchmark::State& state) {
    const ImageRef& img = pictureOf(state);
    const int k = static_cast<int>(state.range(2));
    for (auto _ : state) {
        const auto s = samplesOf(img);
        auto pal = ColorSeparation::kMeansPalette(s.b, s.g, s.r, k, ColorSeparation::kMeansIterations);
        benchmark::DoNotOptimize(pal);
    }
}
BENCHMARK(BM_Palette)->Apply(bench::fullMatrix<benchmark::internal::Benchmark>)->Unit(benchmark::kMillisecond);

void BM_Classifier(benchmark::State& state) {
    const ImageRef& img = pictureOf(state);
    const auto centers = paletteCenters(img, static_cast<int>(state.range(2)));
    for (auto _ : state) {
        auto cls = classify(img, centers);
        benchmark::DoNotOptimize(cls);
    }
}
BENCHMARK(BM_Classifier)->Apply(bench::fullMatrix<benchmark::internal::Benchmark>)->Unit(benchmark::kMillisecond);

// Clean-up (cleanVal 2, minimum area 25) and bleed (2 px) of every colour mask but the first, one
// mask after another (the separation runs them side by side; this is the cost of the stage itself).
void BM_CleanupAndBleed(benchmark::State& state) {
    const ImageRef& img = pictureOf(state);
    const int W = img->width(), H = img->height();
    const auto cls = classify(img, paletteCenters(img, static_cast<int>(state.range(2))));
    std::vector<MaskBytes> masks;
    for (int index : cls.indices) {
        MaskBytes m(cls.labels.size(), 0);
        for (size_t i = 0; i < m.size(); ++i) m[i] = cls.labels[i] == index ? 255 : 0;
        masks.push_back(std::move(m));
    }
    state.counters["masks"] = static_cast<double>(masks.size());
    for (auto _ : state) {
        for (size_t i = 0; i < masks.size(); ++i) {
            MaskBytes m = MaskCleanup::cleanMask(masks[i], W, H, 25);
            if (i > 0) m = MaskCleanup::bleedMask(m, W, H, 2);
            benchmark::DoNotOptimize(m);
        }
    }
}
BENCHMARK(BM_CleanupAndBleed)->Apply(bench::fullMatrix<benchmark::internal::Benchmark>)->Unit(benchmark::kMillisecond);

// The whole separation as the separation run calls it (palette, classification, clean-up, bleed).
void BM_ProcessLayers(benchmark::State& state) {
    const ImageRef& img = pictureOf(state);
    const auto options = bench::separationOptions(static_cast<int>(state.range(2)));
    for (auto _ : state) {
        auto res = ColorSeparation::processLayers(img, options);
        benchmark::DoNotOptimize(res);
    }
}
BENCHMARK(BM_ProcessLayers)->Apply(bench::fullMatrix<benchmark::internal::Benchmark>)->Unit(benchmark::kMillisecond);

}  // namespace
