// Separation runs that share one engine: each traces at its own scale, whatever the other stores.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "RunnerTestPictures.h"
#include "StencilCore/engine/StencilComputation.h"
#include "StencilCore/engine/StencilEngine.h"

using namespace stencil;

namespace {

// Rings and discs of flat colour on a soft ground: curves whose smoothing depends on the trace scale.
ImageRef ringsPicture(int w, int h) {
    // The first matching shape wins. The rings are centred on (80, 60), the middle of a 160 by 120
    // picture, and the ground fades from red 230 at x = 0 to 211 at x = 159, since 159 / 8 is 19.
    return testpics::picture(w, h, [](int x, int y) {
        const double dx = x - 80.0, dy = y - 60.0;
        const double r = std::sqrt(dx * dx + dy * dy);
        if (r < 18) return testpics::RGB{200, 40, 40};
        if (r > 30 && r < 42) return testpics::RGB{30, 60, 170};
        if (std::abs(x - 130) + std::abs(y - 30) < 15) return testpics::RGB{25, 25, 25};
        return testpics::RGB{uint8_t(230 - x / 8), 225, 215};
    });
}

// Only the motif width and the tracer vary between runs. On a picture 160 pixels wide, 40 mm gives
// 0.25 mm per pixel and 4000 mm gives 25.
StencilComputation::SeparationSettings settingsFor(double motifWidthMM, TracingEngine tracer) {
    StencilComputation::SeparationSettings s;
    s.k = 4;
    s.bridgeWidth = 3;
    s.epsilon = 3;
    s.motifWidthMM = motifWidthMM;
    s.tracingEngine = tracer;
    return s;
}

// Adds two entries per layer, A then B, even if one is empty, so that equal positions in two runs
// refer to the same side of the same layer.
std::vector<PathList> pathsOf(const StencilComputation::SeparationResult& run) {
    std::vector<PathList> paths;
    for (const StencilLayer& layer : run.layers) {
        paths.push_back(layer.pathsA);
        paths.push_back(layer.pathsB);
    }
    return paths;
}

}  // namespace

TEST(SharedEngineRunsTest, TwoRunsAtOnceGiveThePathsOfEachAlone) {
    const int w = 160, h = 120;
    const ImageRef picture = ringsPicture(w, h);
    for (const TracingEngine tracer : {TracingEngine::smoothFit, TracingEngine::visionPoly}) {
        const auto small = settingsFor(40, tracer), large = settingsFor(4000, tracer);
        std::vector<PathList> alone[2];
        {
            // The reference runs use separate engines, so neither can pick up a scale stored by
            // the other.
            StencilEngine a, b;
            alone[0] = pathsOf(StencilComputation::runSeparation(a, picture, w, h, small));
            alone[1] = pathsOf(StencilComputation::runSeparation(b, picture, w, h, large));
        }
        ASSERT_FALSE(alone[0].empty());
        // Without this difference the test would prove nothing: a run that used the other's scale
        // would still produce the expected paths.
        ASSERT_NE(alone[0], alone[1]) << "the two scales should trace differently";

        StencilEngine shared;
        // Whether the two runs really overlap depends on thread timing, so the same engine goes
        // through several rounds; it also carries its state from one round to the next.
        for (int round = 0; round < 4; ++round) {
            std::vector<PathList> together[2];
            // Each thread writes only its own slot of the array, and the results are read after
            // join, so the test itself needs no lock.
            std::thread other([&] { together[1] = pathsOf(StencilComputation::runSeparation(shared, picture, w, h, large)); });
            together[0] = pathsOf(StencilComputation::runSeparation(shared, picture, w, h, small));
            other.join();
            EXPECT_EQ(together[0], alone[0]) << "40 mm run, round " << round;
            EXPECT_EQ(together[1], alone[1]) << "4000 mm run, round " << round;
        }
    }
}

TEST(SharedEngineRunsTest, AnExplicitScaleIgnoresAndKeepsTheStoredOne) {
    const int w = 160, h = 120;
    const auto sep = StencilEngine::processLayers(ringsPicture(w, h), ProcessLayersOptions{});
    ASSERT_FALSE(sep.masks.empty());
    // Both tracers work on the same mask, the last one produced, so scale is the only thing that
    // differs between the calls compared below.
    const MaskBytes& mask = sep.masks.back();
    for (const TracingEngine tracer : {TracingEngine::smoothFit, TracingEngine::visionPoly}) {
        StencilEngine reference;
        reference.setTraceMMPerPx(0.05);
        const PathList expected = reference.traceContours(mask, w, h, tracer, 3);

        StencilEngine engine;
        engine.setTraceMMPerPx(25);
        // The stored scale is 25 but the call passes 0.05, so the result must match the reference
        // engine, which had 0.05 stored.
        EXPECT_EQ(engine.traceContours(mask, w, h, tracer, 3, 0, 0.05), expected);
        EXPECT_EQ(engine.traceMMPerPx(), 25);
        // Leaving out the scale falls back to the stored 25. This also shows that the match above
        // came from the argument and not from a mask that traces alike at any scale.
        EXPECT_NE(engine.traceContours(mask, w, h, tracer, 3), expected) << "the stored scale traces differently";
    }
}

TEST(SharedEngineRunsTest, ARunLeavesItsScaleForLaterRetraces) {
    StencilEngine engine;
    StencilComputation::runSeparation(engine, ringsPicture(160, 120), 160, 120, settingsFor(40, TracingEngine::smoothFit));
    // The run stores motif width over picture width, 40 / 160 = 0.25 mm per pixel, and a later
    // traceContours call without a scale uses it.
    EXPECT_DOUBLE_EQ(engine.traceMMPerPx(), 40.0 / 160);
}
