// Traces one PBM mask with one of our tracers, like potrace does on the same file, for bench/compare-peers:
// the calls the engine's trace dispatch makes for epsilon 2 at 0.25 mm per pixel (both tracers at level
// 2, as in the benchmark separation). It calls the tracers directly and so links only what tracing needs,
// like a small tracer program. Prints the number of contours and the time of the tracing itself.
//
//   StencilTraceTool IN.pbm smooth|polygon
#include <chrono>
#include <iostream>
#include <string>

#include "Pbm.h"
#include "StencilCore/geometry/PolygonTracer.h"
#include "StencilCore/geometry/SmoothFitTracer.h"

using namespace stencil;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: StencilTraceTool IN.pbm smooth|polygon\n";
        return 2;
    }
    const std::string name = argv[2];
    if (name != "smooth" && name != "polygon") {
        std::cerr << "usage: StencilTraceTool IN.pbm smooth|polygon\n";
        return 2;
    }
    LargeBuffer mask;
    int w = 0, h = 0;
    if (!bench::readPBM(argv[1], mask, w, h)) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::span<const uint8_t> pixels = mask.bytes();
    const PathList paths = name == "smooth" ? SmoothFitTracer::traceContours(pixels, w, h, 2, 0.25, std::nullopt)
                                            : tracePolygonContours(pixels, w, h, 2, 1.0);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::cout << "paths " << paths.size() << " trace_ms " << ms << "\n";
    return 0;
}
