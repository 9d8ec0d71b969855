// Filling and stroking paths into a 1600 × 1600 bitmap, the rasteriser's hot paths.
#include <benchmark/benchmark.h>

#include <cmath>

#include "StencilCore/graphics/Bitmap.h"

using namespace stencil;

namespace {

Path starPath(int points, double cx, double cy, double outer, double inner) {
    PathBuilder b;
    for (int i = 0; i < 2 * points; ++i) {
        // Even steps use the outer radius and odd ones the inner, so 64 points give 128 vertices,
        // about 2.8 degrees apart.
        double angle = M_PI * i / points;
        double r = i % 2 ? inner : outer;
        Point p{cx + r * std::cos(angle), cy + r * std::sin(angle)};
        if (i == 0) b.moveTo(p); else b.lineTo(p);
    }
    b.closeSubpath();
    // A circle of diameter `inner` around the same centre: with inner 400 its radius is 200, well
    // inside the star's inner vertices, so the path gains a separate curved subpath.
    b.addEllipse({cx - inner / 2, cy - inner / 2, inner, inner});
    return b.build();
}

void BM_FillPath1600(benchmark::State& state) {
    auto bm = Bitmap::create(1600, 1600, PixelLayout::Gray);
    bm->setShouldAntialias(state.range(0) != 0);
    // The outer radius of 780 around 800 leaves 20 pixels to each edge, so the fill is not
    // clipped.
    Path star = starPath(64, 800, 800, 780, 400);
    for (auto _ : state) {
        bm->setFillGray(1);
        // The bitmap is not cleared between iterations; later ones paint over the same star.
        bm->fillPath(star);
        benchmark::DoNotOptimize(bm->data());
    }
}
BENCHMARK(BM_FillPath1600)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_StrokePath1600(benchmark::State& state) {
    auto bm = Bitmap::create(1600, 1600, PixelLayout::Gray);
    bm->setShouldAntialias(false);
    bm->setLineWidth(static_cast<double>(state.range(0)));
    Path star = starPath(64, 800, 800, 780, 400);
    for (auto _ : state) {
        bm->setStrokeGray(1);
        bm->strokePath(star);
        benchmark::DoNotOptimize(bm->data());
    }
}
BENCHMARK(BM_StrokePath1600)->Arg(2)->Arg(12)->Unit(benchmark::kMillisecond);

void BM_DrawImageScaled(benchmark::State& state) {
    std::vector<uint8_t> px(3200 * 2400 * 4, 128);
    // Alpha is 128 too, so drawing has to turn straight RGBA into premultiplied BGRA besides
    // halving each side.
    auto img = Image::make(3200, 2400, PixelLayout::RGBAStraightLast, px);
    auto bm = Bitmap::create(1600, 1200, PixelLayout::BGRAPremultipliedFirst);
    for (auto _ : state) {
        bm->drawImage(*img, {0, 0, 1600, 1200}, Interpolation::High);
        benchmark::DoNotOptimize(bm->data());
    }
}
BENCHMARK(BM_DrawImageScaled)->Unit(benchmark::kMillisecond);

}  // namespace
