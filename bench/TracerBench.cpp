// Both tracers on the colour masks of a generated 1600 × 1200 picture (separated by the engine).
// With PELLMOR_TRACER_PBM_DIR set, the masks are also written there as mask-<n>.pbm (set pixels black)
// so that bench/compare-potrace can run potrace on exactly the same input.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "StencilCore/engine/StencilEngine.h"
#include "StencilCore/geometry/PolygonTracer.h"
#include "StencilCore/geometry/SmoothFitTracer.h"
#include "StencilCore/graphics/Bitmap.h"

using namespace stencil;

namespace {

// The masks are read as y * kWidth + x and handed to the tracers with these two sizes, so the code
// relies on the separation keeping the size of the generated picture.
constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

// A deterministic motif: a gradient-free background with blobs, rings, bars and thin strokes in five
// colours, drawn with antialiasing so the separation sees soft edges.
ImageRef generatePicture() {
    auto bm = Bitmap::create(kWidth, kHeight, PixelLayout::BGRAPremultipliedFirst);
    if (!bm) return nullptr;
    // Together the shift and the negative scale put the origin at the top left: y = 0 lands on
    // 1200 and y = 1200 on 0. The shift has to come first.
    bm->translate(0, kHeight);
    bm->scale(1, -1);
    bm->setFillColor(0.96, 0.94, 0.90);
    bm->fillRect({0, 0, kWidth, kHeight});
    const Color colours[4] = {{0.10, 0.10, 0.12, 1}, {0.80, 0.15, 0.10, 1}, {0.15, 0.45, 0.75, 1}, {0.95, 0.75, 0.20, 1}};
    // The fixed seed repeats the sequence on each run. All shapes draw from this one sequence, so
    // adding or moving a single draw changes every shape after it.
    uint32_t seed = 12345;
    auto next = [&seed](double lo, double hi) {
        // The product wraps at 32 bits. Only the upper 24 bits are used, because the low bits of
        // such a generator repeat quickly; divided by 2^24 they give a fraction from 0 to just
        // under 1.
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * ((seed >> 8) / 16777216.0);
    };
    for (int i = 0; i < 90; ++i) {
        bm->setFillColor(colours[i % 4]);
        const double cx = next(0, kWidth), cy = next(0, kHeight), r = next(8, 140);
        PathBuilder b;
        // Gives 3 to 11, so the outline has 12 to 44 points.
        const int spikes = 3 + i % 9;
        for (int k = 0; k < 4 * spikes; ++k) {
            const double angle = 2 * M_PI * k / (4 * spikes);
            // Odd points are pulled in to 55–80 % of the radius while even ones keep it, which
            // makes the outline jagged. Only odd points draw a number here.
            const double rr = r * (k % 2 ? next(0.55, 0.8) : 1.0);
            const Point p{cx + rr * std::cos(angle), cy + rr * next(0.6, 1.0) * std::sin(angle)};
            if (k == 0) b.moveTo(p); else b.lineTo(p);
        }
        b.closeSubpath();
        // The box is centred on the blob: for r = 60 it starts 20 left of and 15 beside the centre
        // in y, and measures 40 × 30.
        if (i % 5 == 0) b.addEllipse({cx - r / 3, cy - r / 4, r / 1.5, r / 2});  // a hole (even-odd)
        bm->fillPath(b.build());
    }
    bm->setStrokeColor(colours[0]);
    for (int i = 0; i < 40; ++i) {
        bm->setLineWidth(next(1.5, 6));
        PathBuilder b;
        b.moveTo({next(0, kWidth), next(0, kHeight)});
        b.curveTo({next(0, kWidth), next(0, kHeight)}, {next(0, kWidth), next(0, kHeight)},
                  {next(0, kWidth), next(0, kHeight)});
        bm->strokePath(b.build());
    }
    return bm->makeImage();
}

// Packs eight pixels into a byte, leftmost pixel in the highest bit: x = 10 sets 0x20 in byte 1. A
// row takes 200 bytes here, and values from 128 up count as set.
void writePBM(const std::string& path, const MaskBytes& mask) {
    std::ofstream out(path, std::ios::binary);
    out << "P4\n" << kWidth << " " << kHeight << "\n";
    const int rowBytes = (kWidth + 7) / 8;
    std::vector<uint8_t> row(rowBytes);
    for (int y = 0; y < kHeight; ++y) {
        // Bits are only ever switched on below, so the previous row has to be cleared first.
        std::fill(row.begin(), row.end(), 0);
        for (int x = 0; x < kWidth; ++x) {
            if (mask[static_cast<size_t>(y) * kWidth + x] >= 128) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
        out.write(reinterpret_cast<const char*>(row.data()), rowBytes);
    }
}

// The static is filled on the first call and shared by both benchmarks, so they trace identical
// masks. They call this before their timed loops, which keeps separation and file writing out of
// the measurements.
const std::vector<MaskBytes>& benchMasks() {
    static const std::vector<MaskBytes> masks = [] {
        ProcessLayersOptions options;
        options.k = 5;
        ProcessLayersResult result = StencilEngine::processLayers(generatePicture(), options);
        // The stream creates no directories, so the named one must already exist.
        if (const char* dir = std::getenv("PELLMOR_TRACER_PBM_DIR")) {
            for (size_t i = 0; i < result.masks.size(); ++i) {
                writePBM(std::string(dir) + "/mask-" + std::to_string(i) + ".pbm", result.masks[i]);
            }
        }
        return result.masks;
    }();
    return masks;
}

void BM_SmoothFitTracer(benchmark::State& state) {
    const auto& masks = benchMasks();
    const int level = static_cast<int>(state.range(0));
    size_t paths = 0;
    for (auto _ : state) {
        // Restarting at zero makes the counter show the paths of one pass over the masks, however
        // many iterations the library chooses.
        paths = 0;
        for (const MaskBytes& m : masks) paths += SmoothFitTracer::traceContours(m, kWidth, kHeight, level, 0.25).size();
        benchmark::DoNotOptimize(paths);
    }
    state.counters["masks"] = static_cast<double>(masks.size());
    state.counters["paths"] = static_cast<double>(paths);
}
// The minimum over repetitions is what compare-potrace reads on a shared, busy machine.
double minimum(const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_SmoothFitTracer)->Arg(3)->Arg(5)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);

// Runs the same loop as the other benchmark. Only level 3 is registered for both tracers, so the
// remaining levels have no direct counterpart.
void BM_PolygonTracer(benchmark::State& state) {
    const auto& masks = benchMasks();
    const int level = static_cast<int>(state.range(0));
    size_t paths = 0;
    for (auto _ : state) {
        paths = 0;
        for (const MaskBytes& m : masks) paths += tracePolygonContours(m, kWidth, kHeight, level, 1.0).size();
        benchmark::DoNotOptimize(paths);
    }
    state.counters["masks"] = static_cast<double>(masks.size());
    state.counters["paths"] = static_cast<double>(paths);
}
BENCHMARK(BM_PolygonTracer)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);

}  // namespace
