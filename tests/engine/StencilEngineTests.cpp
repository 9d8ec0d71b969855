/*
 * Checks StencilEngine on small masks and pictures built in memory. The first half works on engine
 * objects: setters fill the boxes (scale, outside tracer, guide, guide switch), and traceContours
 * combines them with its own arguments. Its result is mostly compared with a direct call to the
 * built-in tracer that should have run, so these tests pin the arguments passed on rather than the
 * shape of the outlines. The second half calls static functions that need no engine: work image,
 * adhesive mask, scales, colour distance and layer separation. Each test that needs an engine
 * makes its own, so no box content carries over from one test to another.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "StencilCore/engine/StencilEngine.h"
#include "StencilCore/geometry/PolygonTracer.h"

using namespace stencil;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kIntMax = std::numeric_limits<int>::max();

// A mask with a blob and a notch so that every tracer and level gives a distinct, non-empty result.
struct Blob {
    // Must stay declared before bytes: members are initialised in declaration order, and the
    // constructor sizes bytes from these two.
    int width = 40, height = 36;
    std::vector<uint8_t> bytes;
    Blob() : bytes(static_cast<size_t>(width) * height, 0) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double dx = x - 19.5, dy = y - 17.5;
                // A disc around (19.5, 17.5) with squared radius 180, covering columns 7 to 32 and
                // rows 5 to 30, so it never touches the mask's border. The notch cuts rows 16 to
                // 19 from column 23 out to the right rim.
                if (dx * dx + dy * dy < 180 && !(x > 22 && y > 15 && y < 20)) bytes[y * width + x] = 255;
            }
    }
};

// A picture of one straight (unpremultiplied) RGBA colour per pixel from a function.
template <typename F>
ImageRef picture(int w, int h, F colour) {
    // Widened before multiplying, so that the byte count is not computed in int.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::array<uint8_t, 4> c = colour(x, y);
            std::copy(c.begin(), c.end(), px.begin() + (static_cast<size_t>(y) * w + x) * 4);
        }
    return Image::make(w, h, PixelLayout::RGBAStraightLast, std::move(px));
}

ImageRef uniformPicture(int w, int h, std::array<uint8_t, 4> c) {
    return picture(w, h, [c](int, int) { return c; });
}

}  // namespace

// ---- Boxes ----

TEST(StencilEngineTest, FreshEngineHasInitialBoxContents) {
    StencilEngine engine;
    EXPECT_EQ(engine.traceMMPerPx(), 0.25);
    EXPECT_FALSE(static_cast<bool>(engine.externalTracer()));
    EXPECT_FALSE(engine.traceGuide().has_value());
    EXPECT_FALSE(engine.softGuideEnabled());
}

TEST(StencilEngineTest, TraceScaleHasAFloorOfAHundredthMillimetre) {
    // Pairs of value set and value read back. NaN and minus infinity must land on the floor too,
    // and 0.01 itself passes unchanged.
    const std::vector<std::pair<double, double>> cases = {
        {0.001, 0.01}, {0, 0.01}, {-3, 0.01}, {kNaN, 0.01}, {-kInf, 0.01}, {0.01, 0.01}, {0.3, 0.3}, {2.5, 2.5},
    };
    StencilEngine engine;
    for (const auto& [in, stored] : cases) {
        engine.setTraceMMPerPx(in);
        EXPECT_EQ(engine.traceMMPerPx(), stored) << in;
    }
}

TEST(StencilEngineTest, GuideAndSwitchAreStoredSeparately) {
    StencilEngine engine;
    const auto guide = TraceGuide::fromImage(uniformPicture(6, 6, {1, 2, 3, 255}));
    ASSERT_TRUE(guide.has_value());
    engine.setTraceGuide(guide);
    EXPECT_TRUE(engine.traceGuide().has_value());
    EXPECT_FALSE(engine.softGuideEnabled());
    engine.setSoftGuideEnabled(true);
    EXPECT_TRUE(engine.softGuideEnabled());
    // Clearing the guide must leave the switch on, so a guide set later takes effect without
    // switching again.
    engine.setTraceGuide(std::nullopt);
    EXPECT_FALSE(engine.traceGuide().has_value());
    EXPECT_TRUE(engine.softGuideEnabled());
}

// ---- Trace dispatch ----

TEST(StencilEngineTest, LevelsFollowTheDispatchRule) {
    struct Case {
        double epsilon;
        int smooth;
        int polygon;
    };
    // Both levels drop the fraction and are at least 1, so 2.9 gives 2 and 0.3 gives 1. They
    // differ at the top: 7 is capped at 5 for the smooth fit but stays 7 for polygons, where only
    // values beyond the int range saturate (3e9 gives the largest int). NaN also splits them, to 5
    // and to 1.
    const std::vector<Case> cases = {
        {2.9, 2, 2}, {0.3, 1, 1}, {7, 5, 7}, {1, 1, 1}, {4.999, 4, 4}, {5, 5, 5}, {-2, 1, 1},
        {kNaN, 5, 1}, {kInf, 5, kIntMax}, {-kInf, 1, 1}, {1e300, 5, kIntMax}, {3e9, 5, kIntMax},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StencilEngine::smoothFitLevel(c.epsilon), c.smooth) << c.epsilon;
        EXPECT_EQ(StencilEngine::polygonLevel(c.epsilon), c.polygon) << c.epsilon;
    }
}

TEST(StencilEngineTest, BuiltInTracersGetTheLevelAndTheStoredScale) {
    StencilEngine engine;
    engine.setTraceMMPerPx(0.2);
    const Blob blob;
    // Epsilon 2.9 must arrive as level 2 and the scale as the stored 0.2. The last argument, 7,
    // has no counterpart in the direct call below, so it may not influence the outcome here.
    const PathList smooth = engine.traceContours(blob.bytes, blob.width, blob.height, TracingEngine::smoothFit, 2.9, 7);
    ASSERT_FALSE(smooth.empty());
    EXPECT_EQ(smooth, SmoothFitTracer::traceContours(blob.bytes, blob.width, blob.height, 2, 0.2));

    // The polygon tracer gets the scale as a ratio to 0.25 mm, here 0.25 / 0.2 = 1.25. Level 7
    // lies above the smooth fit's cap of 5, and the comparison with level 5 shows that this cap is
    // not applied to polygons.
    const PathList poly = engine.traceContours(blob.bytes, blob.width, blob.height, TracingEngine::visionPoly, 7.5);
    ASSERT_FALSE(poly.empty());
    EXPECT_EQ(poly, tracePolygonContours(blob.bytes, blob.width, blob.height, 7, 0.25 / 0.2));
    EXPECT_NE(poly, tracePolygonContours(blob.bytes, blob.width, blob.height, 5, 0.25 / 0.2));
}

TEST(StencilEngineTest, AbsurdEpsilonsDoNotOverflowTheLevel) {
    StencilEngine engine;
    const Blob blob;
    for (double epsilon : {kInf, -kInf, kNaN, 1e300, -1e300}) {
        for (TracingEngine which : {TracingEngine::smoothFit, TracingEngine::visionPoly}) {
            // The exact outlines do not matter here: the call has to return, with no more than two
            // paths for the single blob, even when the polygon level saturates at the largest int.
            const PathList paths = engine.traceContours(blob.bytes, blob.width, blob.height, which, epsilon);
            EXPECT_LE(paths.size(), 2u) << epsilon;
        }
    }
}

TEST(StencilEngineTest, OutsideTracerGoesFirstUnlessItDeclines) {
    StencilEngine engine;
    const Blob blob;
    const PathList builtIn = engine.traceContours(blob.bytes, blob.width, blob.height, TracingEngine::smoothFit, 3);

    int calls = 0;
    double seenEpsilon = 0;
    engine.setExternalTracer([&](std::span<const uint8_t> mask, int w, int h, double epsilon) -> std::optional<PathList> {
        ++calls;
        seenEpsilon = epsilon;
        EXPECT_EQ(mask.size(), static_cast<size_t>(w) * h);
        return std::nullopt;  // declines
    });
    // The outside tracer sees the raw 3.5, while the built-in one that takes over truncates it to
    // level 3. That is why the result equals the baseline traced with epsilon 3.
    EXPECT_EQ(engine.traceContours(blob.bytes, blob.width, blob.height, TracingEngine::smoothFit, 3.5), builtIn);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenEpsilon, 3.5);

    // An engaged optional holding no paths counts as an answer. Only nullopt hands the mask on to
    // the built-in tracer.
    engine.setExternalTracer([](std::span<const uint8_t>, int, int, double) -> std::optional<PathList> {
        return PathList{};  // an empty list is a valid answer
    });
    EXPECT_TRUE(engine.traceContours(blob.bytes, blob.width, blob.height, TracingEngine::smoothFit, 3).empty());

    // Setting a null tracer uninstalls it, and the built-in result comes back.
    engine.setExternalTracer(nullptr);
    EXPECT_EQ(engine.traceContours(blob.bytes, blob.width, blob.height, TracingEngine::smoothFit, 3), builtIn);
}

TEST(StencilEngineTest, OutsideTracerIsCalledWithoutAnyBoxLocked) {
    StencilEngine engine;
    const Blob blob;
    // The closure touches every box; with a box still locked this would deadlock.
    engine.setExternalTracer([&engine](std::span<const uint8_t>, int, int, double) -> std::optional<PathList> {
        const bool installed = static_cast<bool>(engine.externalTracer());
        // Writing back the value just read takes both the read and the write path of the box
        // without changing its content.
        engine.setTraceMMPerPx(engine.traceMMPerPx());
        engine.setSoftGuideEnabled(engine.softGuideEnabled());
        if (!installed) return std::nullopt;
        return PathList{Path()};
    });
    EXPECT_EQ(engine.traceContours(blob.bytes, blob.width, blob.height, TracingEngine::visionPoly, 2).size(), 1u);
}

TEST(StencilEngineTest, GuideIsPassedOnlyWhenTheSwitchIsOn) {
    StencilEngine engine;
    const Blob blob;
    const PathList plain = engine.traceContours(blob.bytes, blob.width, blob.height, TracingEngine::smoothFit, 3);
    // A uniform guide of the mask's size changes no pixel but lowers the blur, so its use is visible.
    engine.setTraceGuide(TraceGuide::fromImage(uniformPicture(blob.width, blob.height, {90, 90, 90, 255})));
    // The guide is stored but the switch is still off, so the result must equal the one traced
    // without a guide.
    EXPECT_EQ(engine.traceContours(blob.bytes, blob.width, blob.height, TracingEngine::smoothFit, 3), plain);
    engine.setSoftGuideEnabled(true);
    const PathList guided = engine.traceContours(blob.bytes, blob.width, blob.height, TracingEngine::smoothFit, 3);
    EXPECT_NE(guided, plain);
    // The engine still has its initial scale of 0.25, which is the value passed here and makes the
    // polygon ratio below 0.25 / 0.25 = 1.
    EXPECT_EQ(guided, SmoothFitTracer::traceContours(blob.bytes, blob.width, blob.height, 3, 0.25, engine.traceGuide()));
    // The polygon tracer never reads the guide.
    EXPECT_EQ(engine.traceContours(blob.bytes, blob.width, blob.height, TracingEngine::visionPoly, 3),
              tracePolygonContours(blob.bytes, blob.width, blob.height, 3, 1));
}

TEST(StencilEngineTest, ConcurrentTracesAndBoxWritesAreSafe) {
    StencilEngine engine;
    const Blob blob;
    // Traced before any thread starts, so the reference result cannot be touched by concurrent
    // writes.
    const PathList expected = engine.traceContours(blob.bytes, blob.width, blob.height, TracingEngine::visionPoly, 2);
    // Atomic because three tracing threads may set it at the same time.
    std::atomic<bool> mismatch{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                if (engine.traceContours(blob.bytes, blob.width, blob.height, TracingEngine::visionPoly, 2) != expected)
                    mismatch = true;
            }
        });
    }
    // The writer only stores values that cannot alter a polygon trace: the switch is not read by
    // that tracer, 0.25 is already the scale, and no outside tracer is installed. A differing
    // result would therefore point to a disturbed read.
    threads.emplace_back([&] {
        for (int i = 0; i < 200; ++i) {
            engine.setSoftGuideEnabled(i % 2 == 0);
            engine.setTraceMMPerPx(0.25);
            engine.setExternalTracer(nullptr);
        }
    });
    // All threads refer to engine, blob and mismatch by reference, so they must end before the
    // flag is read and the locals are destroyed.
    for (auto& t : threads) t.join();
    EXPECT_FALSE(mismatch);
}

// ---- Work image ----

TEST(StencilEngineTest, WorkImageSizeShrinksButNeverGrows) {
    struct Case {
        int w, h;
        double maxDimension;
        int workW, workH;
    };
    // The longer side is brought down to the limit and the other side follows, truncated: 2000 x
    // 1600 / 3000 = 1066.7 gives 1066. No side falls below 1, as with 10000 x 1, where the height
    // would be 0.08. A NaN limit means no shrinking, and a limit of 0 gives a single pixel.
    const std::vector<Case> cases = {
        {3000, 2000, 1600, 1600, 1066}, {500, 400, 1600, 500, 400}, {10000, 1, 800, 800, 1},
        {1200, 1800, 1600, 1066, 1600}, {100, 50, kNaN, 100, 50},   {100, 50, 0, 1, 1},
    };
    for (const Case& c : cases) {
        const auto work = StencilEngine::prepareWorkImage(uniformPicture(c.w, c.h, {10, 20, 30, 255}), c.maxDimension);
        ASSERT_TRUE(work.has_value()) << c.w << "x" << c.h;
        EXPECT_EQ(work->workWidth, c.workW) << c.w << "x" << c.h;
        EXPECT_EQ(work->workHeight, c.workH) << c.w << "x" << c.h;
        ASSERT_TRUE(work->cgImage);
        EXPECT_EQ(work->cgImage->width(), c.workW);
        EXPECT_EQ(work->cgImage->height(), c.workH);
        EXPECT_EQ(work->cgImage->layout(), PixelLayout::BGRAPremultipliedFirst);
    }
    EXPECT_FALSE(StencilEngine::prepareWorkImage(nullptr, 1600).has_value());
}

TEST(StencilEngineTest, WorkImageBlendsTransparencyOverWhiteInBGRAOrder) {
    // Left half opaque red, right half black at half opacity.
    const ImageRef pic = picture(8, 4, [](int x, int) -> std::array<uint8_t, 4> {
        return x < 4 ? std::array<uint8_t, 4>{255, 0, 0, 255} : std::array<uint8_t, 4>{0, 0, 0, 128};
    });
    const auto work = StencilEngine::prepareWorkImage(pic, 1600);
    ASSERT_TRUE(work.has_value());
    const uint8_t* row = work->cgImage->row(2);
    EXPECT_EQ(row[0], 0);      // blue
    EXPECT_EQ(row[1], 0);      // green
    EXPECT_EQ(row[2], 255);    // red
    EXPECT_EQ(row[3], 255);    // opaque
    // Pixel 6 at four bytes each, well inside the right half. Black at alpha 128 over white leaves
    // 255 - 128 = 127, with one step of tolerance for rounding.
    const uint8_t* right = row + 6 * 4;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(right[c], 127, 1);
    EXPECT_EQ(right[3], 255);
}

// ---- Adhesive master mask ----

TEST(StencilEngineTest, AdhesiveMaskMarksBothSidesOfAStep) {
    const int w = 10, h = 6;
    const ImageRef step = picture(w, h, [](int x, int) -> std::array<uint8_t, 4> {
        const uint8_t v = x < 5 ? 0 : 255;
        return {v, v, v, 255};
    });
    const MaskBytes mask = StencilEngine::generateAdhesiveMasterMask(step);
    ASSERT_EQ(mask.size(), static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The step lies between columns 4 and 5, and only these two have a neighbour on its
            // other side. The first and last row stay blank because the outermost pixels have no
            // full neighbourhood.
            const bool edge = y >= 1 && y <= h - 2 && (x == 4 || x == 5);
            EXPECT_EQ(mask[y * w + x], edge ? 255 : 0) << x << "," << y;
        }
}

TEST(StencilEngineTest, AdhesiveMaskOfFlatOrThinPicturesIsBlank) {
    const MaskBytes flat = StencilEngine::generateAdhesiveMasterMask(uniformPicture(12, 9, {200, 30, 90, 255}));
    EXPECT_EQ(flat, MaskBytes(12 * 9, 0));
    // The step is as strong as can be, but a picture two pixels wide has no inner pixel, so
    // nothing may be marked.
    const ImageRef thin = picture(2, 100, [](int x, int) -> std::array<uint8_t, 4> {
        return x == 0 ? std::array<uint8_t, 4>{0, 0, 0, 255} : std::array<uint8_t, 4>{255, 255, 255, 255};
    });
    EXPECT_EQ(StencilEngine::generateAdhesiveMasterMask(thin), MaskBytes(200, 0));
    EXPECT_TRUE(StencilEngine::generateAdhesiveMasterMask(nullptr).empty());
    // A weak step (grey 0 to 20: |Gx| = 80) stays below the threshold of 100.
    const ImageRef weak = picture(8, 5, [](int x, int) -> std::array<uint8_t, 4> {
        // The neighbour rows weigh 1, 2 and 1, hence 4 x 20 = 80.
        const uint8_t v = x < 4 ? 0 : 20;
        return {v, v, v, 255};
    });
    EXPECT_EQ(StencilEngine::generateAdhesiveMasterMask(weak), MaskBytes(40, 0));
}

// ---- Static helpers ----

TEST(StencilEngineTest, WorkDimensionRoundsAndClamps) {
    // About 0.2 mm per work pixel on the longer side, at least 800 and at most 1600 pixels.
    struct Case {
        double motif, aspect, expected;
    };
    // A 200 mm motif gives 200 / 0.2 = 1000. An aspect above 1 multiplies this (1.5 gives 1500),
    // while 0.5 or NaN leaves it as it is. Rounding shows in 200.5, where 1002.5 becomes 1003. The
    // limits catch 100 mm (500 raised to 800) and 400 mm (2000 cut to 1600); a NaN motif falls to
    // the lower limit, an infinite one to the upper.
    const std::vector<Case> cases = {
        {200, 1, 1000}, {100, 1, 800},   {400, 1, 1600}, {200, 0.5, 1000}, {200, 1.5, 1500},
        {200.5, 1, 1003}, {200.4, 1, 1002}, {kNaN, 1, 800}, {200, kNaN, 1000}, {kInf, 1, 1600},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StencilEngine::workDimension(c.motif, c.aspect), c.expected) << c.motif << " " << c.aspect;
    }
}

TEST(StencilEngineTest, PixelScale) {
    // Settings are given in reference pixels of 0.25 mm: at that scale they are taken as they are.
    EXPECT_DOUBLE_EQ(StencilEngine::pxScale(250, 1000), 1);
    // 100 mm over 1000 pixels is 0.1 mm per pixel, so one reference pixel spans 0.25 / 0.1 = 2.5
    // work pixels.
    EXPECT_DOUBLE_EQ(StencilEngine::pxScale(100, 1000), 2.5);
    // A size or pixel count that gives no usable scale falls back to the neutral factor 1 instead
    // of yielding zero, infinity or NaN.
    EXPECT_EQ(StencilEngine::pxScale(100, 0), 1);
    EXPECT_EQ(StencilEngine::pxScale(0, 1000), 1);
    EXPECT_EQ(StencilEngine::pxScale(-5, 1000), 1);
    EXPECT_EQ(StencilEngine::pxScale(kNaN, 1000), 1);
}

TEST(StencilEngineTest, DeltaEIsTheCIE76Distance) {
    EXPECT_EQ(StencilEngine::deltaE(12, 200, 77, 12, 200, 77), 0);
    // Black and white differ only in lightness, which runs from 0 to 100; the tolerance absorbs
    // the tiny a and b left over for white.
    EXPECT_NEAR(StencilEngine::deltaE(0, 0, 0, 255, 255, 255), 100, 0.01);
    EXPECT_DOUBLE_EQ(StencilEngine::deltaE(255, 0, 0, 0, 0, 255), StencilEngine::deltaE(0, 0, 255, 255, 0, 0));
    const Lab red = StencilEngine::labFromSRGB(255, 0, 0);
    EXPECT_NEAR(red.L, 53.24, 0.05);
    EXPECT_NEAR(red.a, 80.09, 0.1);
}

TEST(StencilEngineTest, ProcessLayersSeparatesATwoColourPicture) {
    const ImageRef pic = picture(16, 16, [](int x, int) -> std::array<uint8_t, 4> {
        return x < 8 ? std::array<uint8_t, 4>{250, 250, 250, 255} : std::array<uint8_t, 4>{20, 20, 120, 255};
    });
    ProcessLayersOptions options;
    options.k = 2;
    const ProcessLayersResult result = StencilEngine::processLayers(pic, options);
    ASSERT_EQ(result.centers.size(), 2u);
    ASSERT_EQ(result.masks.size(), 2u);
    EXPECT_EQ(result.centers[0], (std::array<uint8_t, 3>{250, 250, 250}));  // lightest first, b g r
    // Masks come in the order of the centres. Index 0 is the top left pixel, in the light half,
    // and index 15 ends the same row, in the dark half.
    EXPECT_EQ(result.masks[0][0], 255);
    EXPECT_EQ(result.masks[1][15], 255);
    EXPECT_TRUE(StencilEngine::processLayers(nullptr, options).centers.empty());
}
