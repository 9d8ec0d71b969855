// Fuzz target: any bytes as a small graph for GridMaxFlow (a grid of up to 8 × 8 vertices with links to
// all eight neighbours and to both terminals) and up to three later rounds of its terminal links. Each
// round is solved going on from the last round's flow and once more from scratch, and checked against a
// textbook maximum flow (tests/engine/MaxFlowReference.h): a flow other than the maximum, or labels whose
// cut costs more, aborts.
//
// Bytes: width − 1, height − 1, rounds − 1 (each mod its range); then a byte per link (row by row, each
// vertex's links to its up-left, up, up-right and left neighbours) and two per vertex (from the source,
// to the sink); then per later round and vertex a byte that keeps the last terminal links when ≥ 128,
// else two new ones. A capacity byte b stands for (b mod 16) / 2, so every sum is exact. Missing bytes
// are 0.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../tests/engine/MaxFlowReference.h"

namespace ref = stencil::maxflowreference;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t at = 0;
    const auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    const auto capacity = [&] { return 0.5 * double(next() % 16); };
    const int w = 1 + next() % 8, h = 1 + next() % 8, rounds = 1 + next() % 4;
    std::vector<ref::Grid> grids{ref::makeGrid(w, h, capacity, capacity)};
    for (int r = 1; r < rounds; ++r) {
        ref::Grid changed = grids.back();
        for (size_t v = 0; v < changed.fromSource.size(); ++v) {
            if (next() >= 128) continue;
            changed.fromSource[v] = capacity();
            changed.toSink[v] = capacity();
        }
        grids.push_back(changed);
    }
    const std::string fault = ref::differences(grids);
    if (!fault.empty()) {
        std::fprintf(stderr, "GridMaxFlow: %s\n", fault.c_str());
        std::abort();
    }
    return 0;
}
