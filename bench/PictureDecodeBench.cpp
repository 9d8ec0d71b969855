// Opening a 12-megapixel photo-sized picture reduced to the largest work size, as loading a picture does:
// JPEG decodes at a reduced scale, PNG once at full size. Peak memory per case is reported as a counter
// (resident set growth, so the full picture held twice would show as about 96 MB instead of 48 MB).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include "../tests/graphics/PictureFixtures.h"
#include "StencilCore/graphics/ImageFile.h"

using namespace stencil;

namespace {

long peakResidentKB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_DecodeToWorkSize(benchmark::State& state) {
    const bool jpeg = state.range(0) == 0;
    const std::vector<uint8_t> bytes = jpeg ? picturefixtures::jpeg(4000, 3000) : picturefixtures::png(4000, 3000);
    const long before = peakResidentKB();
    for (auto _ : state) {
        ImageRef picture = ImageFile::decode(bytes, 1600);
        benchmark::DoNotOptimize(picture);
    }
    state.counters["peakGrowthMB"] = double(peakResidentKB() - before) / 1024.0;
    state.SetLabel(jpeg ? "jpeg" : "png");
}
BENCHMARK(BM_DecodeToWorkSize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
