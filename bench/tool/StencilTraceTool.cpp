// Traces one PBM mask with one of our tracers, like potrace does on the same file, for bench/compare-peers:
// the calls the engine's trace dispatch makes for epsilon 2 at 0.25 mm per pixel (both tracers at level
// 2, as in the benchmark separation). It calls the tracers directly and so links only what tracing needs,
// like a small tracer program. Prints the number of contours and the time of the tracing itself (with
// --repeat, the median of that many traces in the one process, the worker pool then running).
//
//   StencilTraceTool IN.pbm smooth|polygon [--threads N] [--repeat N]
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "Pbm.h"
#include "StencilCore/geometry/PolygonTracer.h"
#include "StencilCore/geometry/SmoothFitTracer.h"
#include "StencilCore/graphics/ParallelWork.h"

using namespace stencil;

int main(int argc, char** argv) {
    const auto usage = [] {
        std::cerr << "usage: StencilTraceTool IN.pbm smooth|polygon [--threads N] [--repeat N]\n";
        return 2;
    };
    if (argc < 3) return usage();
    const std::string name = argv[2];
    if (name != "smooth" && name != "polygon") return usage();
    int repeat = 1;
    for (int i = 3; i < argc; i += 2) {
        const std::string opt = argv[i];
        if (i + 1 >= argc) return usage();
        if (opt == "--threads") ParallelWork::setThreadCount(std::atoi(argv[i + 1]));
        else if (opt == "--repeat") repeat = std::clamp(std::atoi(argv[i + 1]), 1, 10000);
        else return usage();
    }
    LargeBuffer mask;
    int w = 0, h = 0;
    if (!bench::readPBM(argv[1], mask, w, h)) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::span<const uint8_t> pixels = mask.bytes();
    std::vector<double> times;
    size_t count = 0;
    for (int r = 0; r < repeat; ++r) {
        const auto start = std::chrono::steady_clock::now();
        const PathList paths = name == "smooth" ? SmoothFitTracer::traceContours(pixels, w, h, 2, 0.25, std::nullopt)
                                                : tracePolygonContours(pixels, w, h, 2, 1.0);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        count = paths.size();
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    std::cout << "paths " << count << " trace_ms " << times[times.size() / 2] << "\n";
    return 0;
}
