// A separation gives the same layers, byte for byte, on one thread and on many; copying its layer list
// shares every mask and path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "RunnerTestPictures.h"
#include "StencilCore/engine/ColorSeparation.h"
#include "StencilCore/engine/StencilComputation.h"
#include "StencilCore/engine/StencilEngine.h"
#include "StencilCore/graphics/ParallelWork.h"

using namespace stencil;

namespace {

// Restores the thread count a test changed.
struct ThreadCountScope {
    // The destructor passes 0 instead of the count found on entry, so these scopes must not be
    // nested: the inner one would end the outer one's setting too early.
    explicit ThreadCountScope(int count) { ParallelWork::setThreadCount(count); }
    ~ThreadCountScope() { ParallelWork::setThreadCount(0); }
};

// Soft waves with discs and rings of flat colour on top and a little noise: several colours, islands to
// bridge, soft edges to classify.
ImageRef generatedPicture(int w, int h) {
    // The fixed seed makes each call with the same size draw the same discs and noise. The numbers
    // come straight from the generator by remainder, as the results of the standard distributions
    // may differ between libraries.
    std::mt19937 rng(99);
    struct Disc {
        double x, y, outer, inner;
        testpics::RGB colour;
    };
    std::vector<Disc> discs;
    const testpics::RGB colours[] = {{200, 40, 40}, {30, 60, 170}, {240, 200, 30}, {25, 25, 25}};
    for (int i = 0; i < 30; ++i) {
        const double outer = 6 + double(rng() % 30);
        // The braces evaluate left to right, so x is drawn before y. Every third disc is a ring
        // whose hole has half the outer radius. As 3 and 4 share no factor, the rings come in all
        // four colours.
        discs.push_back({double(rng() % w), double(rng() % h), outer, i % 3 == 0 ? outer / 2 : 0, colours[i % 4]});
    }
    // The noise is drawn before the picture is made and looked up by position, so a pixel's value
    // does not depend on the order in which the pixels are asked for.
    std::vector<int> noise(size_t(w) * size_t(h));
    for (int& n : noise) n = int(rng() % 13) - 6;
    return testpics::picture(w, h, [&](int x, int y) {
        // The waves stay within 70 to 230 and 110 to 230, so the conversion to a byte cannot wrap.
        testpics::RGB c{uint8_t(150 + 80 * std::sin(x * 0.03)), uint8_t(170 + 60 * std::cos(y * 0.05)), 140};
        for (const Disc& d : discs) {
            const double r2 = (x - d.x) * (x - d.x) + (y - d.y) * (y - d.y);
            // The loop runs on after a hit, so where discs overlap the last one wins. A full disc
            // has an inner radius of 0, which makes the second test true everywhere.
            if (r2 <= d.outer * d.outer && r2 >= d.inner * d.inner) c = d.colour;
        }
        const int n = noise[size_t(y) * size_t(w) + size_t(x)];
        for (auto& v : c) v = uint8_t(std::clamp(int(v) + n, 0, 255));
        return c;
    });
}

void expectSameMask(const Mask& a, const Mask& b, const char* what, size_t layer) {
    // Two null masks count as equal. If just one is null, the assertion leaves this helper before
    // the dereference below, but the calling test carries on.
    ASSERT_EQ(a == nullptr, b == nullptr) << what << " of layer " << layer;
    if (a) {
        EXPECT_TRUE(*a == *b) << what << " of layer " << layer;
    }
}

void expectSamePaths(const PathList& a, const PathList& b, const char* what, size_t layer) {
    // Equal lengths must be settled first, because the loop indexes b with positions from a.
    ASSERT_EQ(a.size(), b.size()) << what << " of layer " << layer;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i].elements() == b[i].elements()) << what << " " << i;
}

}  // namespace

TEST(ParallelSeparationTest, OneThreadAndManyGiveIdenticalLayers) {
    const int w = 240, h = 180;
    const ImageRef picture = generatedPicture(w, h);
    struct Case {
        TracingEngine tracer;
        bool split;
        int k;
    };
    // The two cases differ in tracer, split mode and colour count together, so both tracers and
    // both split modes are run.
    for (const Case c : {Case{TracingEngine::smoothFit, false, 6}, Case{TracingEngine::visionPoly, true, 5}}) {
        StencilComputation::SeparationSettings s;
        s.k = c.k;
        s.cleanVal = 1;
        s.bleedPx = 1;
        s.bridgeWidth = 3;
        s.motifWidthMM = 60;
        s.splitMode = c.split;
        s.tracingEngine = c.tracer;
        StencilComputation::SeparationResult runs[2];
        ProcessLayersResult separations[2];
        for (int t = 0; t < 2; ++t) {
            // The scope must be created before the work and lives to the end of the iteration: run
            // 0 uses one thread, run 1 uses six. The engine is also new for each run, so the
            // second cannot reuse anything the first left in it.
            ThreadCountScope scope(t == 0 ? 1 : 6);
            StencilEngine engine;
            runs[t] = StencilComputation::runSeparation(engine, picture, w, h, s);
            ProcessLayersOptions o;
            o.k = c.k;
            o.cleanVal = 1;
            o.bleedPx = 2;
            o.substrateRef = std::array<int, 3>{255, 255, 255};
            separations[t] = StencilEngine::processLayers(picture, o);
        }
        // Centres and masks are compared exactly, without a tolerance, so even a difference in
        // rounding between the runs fails.
        EXPECT_EQ(separations[0].centers, separations[1].centers);
        EXPECT_EQ(separations[0].masks, separations[1].masks);

        const auto& one = runs[0].layers;
        const auto& many = runs[1].layers;
        // This keeps the loop below from passing on an empty or trivial result; the next assertion
        // makes indexing the second run valid.
        ASSERT_GE(one.size(), 3u) << "the picture should give several layers";
        ASSERT_EQ(one.size(), many.size());
        size_t bridged = 0;
        for (size_t i = 0; i < one.size(); ++i) {
            EXPECT_EQ(one[i].layerIndex, many[i].layerIndex);
            EXPECT_EQ(one[i].color, many[i].color);
            expectSameMask(one[i].rawMaskA, many[i].rawMaskA, "rawMaskA", i);
            expectSameMask(one[i].rawMaskB, many[i].rawMaskB, "rawMaskB", i);
            expectSameMask(one[i].maskA, many[i].maskA, "maskA", i);
            expectSameMask(one[i].maskB, many[i].maskB, "maskB", i);
            expectSamePaths(one[i].pathsA, many[i].pathsA, "pathsA", i);
            expectSamePaths(one[i].pathsB, many[i].pathsB, "pathsB", i);
            EXPECT_EQ(one[i].computedBridges, many[i].computedBridges);
            EXPECT_EQ(one[i].weakIslands, many[i].weakIslands);
            EXPECT_EQ(one[i].shadowBridges, many[i].shadowBridges);
            bridged += one[i].computedBridges.size();
        }
        // Without at least one bridge, the comparisons of bridge lists above would only have
        // compared empty lists.
        EXPECT_GT(bridged, 0u) << "the rings should have needed bridges";
    }
}

TEST(ParallelSeparationTest, CopyingTheLayerListSharesEveryMaskAndPath) {
    const ImageRef picture = generatedPicture(160, 120);
    StencilComputation::SeparationSettings s;
    s.k = 4;
    s.bridgeWidth = 3;
    s.motifWidthMM = 40;
    s.splitMode = true;
    StencilEngine engine;
    const auto result = StencilComputation::runSeparation(engine, picture, 160, 120, s);
    ASSERT_FALSE(result.layers.empty());
    const std::vector<StencilLayer> copy = result.layers;
    size_t paths = 0;
    for (size_t i = 0; i < copy.size(); ++i) {
        const StencilLayer& a = result.layers[i];
        const StencilLayer& b = copy[i];
        // The raw pointers are compared, not the contents, so a copy with equal pixels in its own
        // buffer fails. Two null pointers would pass, which is why maskA is also asserted to be
        // set.
        EXPECT_EQ(a.rawMaskA.get(), b.rawMaskA.get());
        EXPECT_EQ(a.rawMaskB.get(), b.rawMaskB.get());
        EXPECT_EQ(a.maskA.get(), b.maskA.get());
        EXPECT_EQ(a.maskB.get(), b.maskB.get());
        ASSERT_TRUE(a.maskA);
        for (const auto* list : {&a.pathsA, &a.pathsB}) {
            // The address of the list tells which of the two is being visited, so that A is
            // matched with A and B with B.
            const PathList& other = list == &a.pathsA ? b.pathsA : b.pathsB;
            ASSERT_EQ(list->size(), other.size());
            for (size_t p = 0; p < list->size(); ++p) EXPECT_TRUE((*list)[p].sharesStorageWith(other[p]));
            paths += list->size();
        }
    }
    // A result without paths would pass the sharing checks without testing them.
    EXPECT_GT(paths, 0u);
}

TEST(ParallelSeparationTest, TracingOneMaskGivesTheSamePathsOnOneThreadAndMany) {
    // Outside a separation run a single trace fits its contours side by side.
    const int w = 240, h = 180;
    ProcessLayersOptions o;
    o.k = 5;
    const auto separation = StencilEngine::processLayers(generatedPicture(w, h), o);
    ASSERT_FALSE(separation.masks.empty());
    size_t traced = 0;
    for (const MaskBytes& mask : separation.masks) {
        for (const TracingEngine tracer : {TracingEngine::smoothFit, TracingEngine::visionPoly}) {
            PathList paths[2];
            for (int t = 0; t < 2; ++t) {
                ThreadCountScope scope(t == 0 ? 1 : 6);
                StencilEngine engine;
                engine.setTraceMMPerPx(0.25);
                paths[t] = engine.traceContours(mask, w, h, tracer, 2.0);
            }
            // The running path count serves as the layer number in failure messages, so it names
            // how many paths came before this trace, not a mask.
            expectSamePaths(paths[0], paths[1], "trace", traced);
            traced += paths[0].size();
        }
    }
    EXPECT_GT(traced, 10u);
}
