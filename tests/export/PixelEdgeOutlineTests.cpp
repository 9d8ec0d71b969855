#include "StencilCore/export/PixelEdgeOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "ExportTestSupport.h"
#include "StencilCore/export/StencilExporter.h"
#include "StencilCore/geometry/PolygonTracer.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/PaletteManager.h"

using namespace stencil;

namespace {

MaskBytes maskOf(int w, int h, const std::function<bool(int, int)>& set) {
    MaskBytes m(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (set(x, y)) m[size_t(y) * size_t(w) + size_t(x)] = 255;
    return m;
}

// The outline rasterised on the work-image grid (pixel (x, y) spans (x, y) to (x + 1, y + 1); the
// rasteriser samples pixel centres).
MaskBytes rasterisedOutline(const PathList& outline, int w, int h) { return exporttest::rasterise(outline, w, h); }

double intersectionOverUnion(const MaskBytes& a, const MaskBytes& b) {
    size_t both = 0, either = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        both += a[i] >= 128 && b[i] >= 128;
        either += a[i] >= 128 || b[i] >= 128;
    }
    return either == 0 ? 1.0 : double(both) / double(either);
}

std::vector<CutContour> contoursOf(const PathList& paths) {
    return CutGeometry::contoursFromPaths(paths, SheetMapping{});
}

}  // namespace

// The pixel-centre outline the polygon tracer gives a w × h block at (x, y) before any smoothing.
Path centreOutline(int x, int y, int w, int h) {
    PathBuilder b;
    b.moveTo({double(x), double(y)});
    b.lineTo({double(x + w - 1), double(y)});
    b.lineTo({double(x + w - 1), double(y + h - 1)});
    b.lineTo({double(x), double(y + h - 1)});
    b.closeSubpath();
    return b.build();
}

TEST(PixelEdgeOutline, BlockCutsExactlyItsPixels) {
    // A 7 × 4 block at (3, 2): outlined through the centres (3, 2) to (9, 5), cut along the pixel
    // edges (3, 2) to (10, 6).
    const MaskBytes m = maskOf(16, 10, [](int x, int y) { return x >= 3 && x < 10 && y >= 2 && y < 6; });
    const PathList cut = PixelEdgeOutline::outline({centreOutline(3, 2, 7, 4)});
    ASSERT_EQ(cut.size(), 1u);
    const Rect box = cut[0].boundingBox();
    EXPECT_DOUBLE_EQ(box.x, 3);
    EXPECT_DOUBLE_EQ(box.y, 2);
    EXPECT_DOUBLE_EQ(box.width, 7);
    EXPECT_DOUBLE_EQ(box.height, 4);
    EXPECT_DOUBLE_EQ(std::abs(contoursOf(cut)[0].signedArea()), 28);
    EXPECT_EQ(exporttest::differingPixels(rasterisedOutline(cut, 16, 10), m), 0u);
    // A hole: its border runs through the film pixels around it, (4, 4) to (7, 6) for the 2 × 1 unset
    // pixels (5, 5) and (6, 5) inside a 9 × 8 block; the cut shrinks it onto their edges.
    const PathList ring = PixelEdgeOutline::outline({centreOutline(1, 1, 9, 8), centreOutline(4, 4, 4, 3)});
    const MaskBytes ringMask = maskOf(12, 12, [](int x, int y) {
        return x >= 1 && x < 10 && y >= 1 && y < 9 && !(x >= 5 && x <= 6 && y == 5);
    });
    double area = 0;
    for (const CutContour& c : contoursOf(ring)) area += c.signedArea();  // outline and hole turn opposite ways
    EXPECT_DOUBLE_EQ(std::abs(area), 70);
    EXPECT_EQ(exporttest::differingPixels(rasterisedOutline(ring, 12, 12), ringMask), 0u);
}

TEST(PixelEdgeOutline, ThinFeaturesHolesAndBlobsMatchTheMaskWithCleanContours) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(-1, 1);
    struct Case {
        const char* name;
        int w, h;
        std::function<bool(int, int)> set;
        double minIoU;
    };
    const std::vector<Case> cases = {
        // The tracer's averaging pulls the ends of (2, 2) … (4, 2) in to 2.25 and 3.5: two of three pixels.
        {"three pixels in a row", 8, 5, [](int x, int y) { return y == 2 && x >= 2 && x <= 4; }, 0.66},
        {"ring with a one-pixel wall",
         20, 20, [](int x, int y) { return x >= 3 && x <= 15 && y >= 3 && y <= 15 && !(x > 3 && x < 15 && y > 3 && y < 15); },
         0.93},  // the averaging pulls its corners in
        {"block with a hole", 30, 30,
         [](int x, int y) { return x >= 4 && x < 26 && y >= 4 && y < 26 && !(x >= 10 && x < 20 && y >= 12 && y < 18); },
         0.99},
        {"diagonal line", 20, 20, [](int x, int y) { return x == y || x == y + 1; }, 0.8},
        {"blobs", 120, 90,
         [&](int x, int y) {
             const double a = std::sin(x * 0.11) + std::cos(y * 0.13) + 0.6 * std::sin((x + y) * 0.05);
             return a > 0.4;
         },
         0.97},
    };
    for (const Case& c : cases) {
        const MaskBytes m = maskOf(c.w, c.h, c.set);
        const PathList traced = tracePolygonContours(m, c.w, c.h, 1, 1);
        const PathList cut = PixelEdgeOutline::outline(traced);
        ASSERT_FALSE(cut.empty()) << c.name;
        EXPECT_GE(intersectionOverUnion(rasterisedOutline(cut, c.w, c.h), m), c.minIoU) << c.name;
        for (const CutContour& contour : contoursOf(cut)) {
            EXPECT_GT(std::abs(contour.signedArea()), 0.1) << c.name;
            EXPECT_FALSE(CutGeometry::selfCrossing(contour)) << c.name;
        }
    }
}

TEST(PixelEdgeOutline, DegenerateInputIsLeftOutOrCleaned) {
    EXPECT_TRUE(PixelEdgeOutline::outline({}).empty());
    PathBuilder bad;
    bad.moveTo({std::nan(""), 1});
    bad.lineTo({4, 4});
    bad.lineTo({4, 1});
    bad.closeSubpath();
    bad.moveTo({1e300, 0});
    bad.lineTo({0, 0});
    EXPECT_TRUE(PixelEdgeOutline::outline({bad.build()}).empty());
    // A single point is its pixel.
    PathBuilder point;
    point.moveTo({4, 7});
    point.closeSubpath();
    const PathList pixel = PixelEdgeOutline::outline({point.build()});
    ASSERT_EQ(pixel.size(), 1u);
    EXPECT_EQ(pixel[0].boundingBox(), (Rect{4, 7, 1, 1}));
    // A self-crossing bow tie and a slit: simple polygons that cover the pixels they pass.
    PathBuilder b;
    b.moveTo({0, 0});
    b.lineTo({10, 10});
    b.lineTo({10, 0});
    b.lineTo({0, 10});
    b.closeSubpath();
    b.moveTo({2.25, 20});
    b.lineTo({3.5, 20});
    b.lineTo({2.25, 20});
    b.closeSubpath();
    const std::vector<CutContour> contours = contoursOf(PixelEdgeOutline::outline({b.build()}));
    ASSERT_GE(contours.size(), 2u);
    for (const CutContour& contour : contours) {
        EXPECT_GT(std::abs(contour.signedArea()), 0.1);
        EXPECT_FALSE(CutGeometry::selfCrossing(contour));
    }
}

TEST(PixelEdgeOutline, PolygonFilmsAreCutOnPixelEdgesEverywhere) {
    // 40 × 20 pixels on a 40 × 20 mm motif: a 10 × 6 block must cut as 10 × 6 mm in every output.
    StencilLayer layer;
    layer.color = StencilColor(200, 30, 30);
    layer.pathsA = {centreOutline(5, 4, 10, 6)};
    layer.pathsB = layer.pathsA;
    InMemoryPreferencesStore store;
    PaletteManager palette{store};
    StencilExporter::FilmListOptions options;
    options.tracingEngine = TracingEngine::visionPoly;
    const auto films = StencilExporter::filmList("T", {layer}, options, palette);
    ASSERT_EQ(films.size(), 1u);
    StencilExporter::SheetSettings settings;
    settings.imageWidthPx = 40;
    settings.imageHeightPx = 20;
    settings.motifWidthMM = 40;
    settings.motifHeightMM = 20;
    settings.marginMM = 10;
    const CutSheet sheet = StencilExporter::sheetFor(films[0], "T", settings);
    ASSERT_EQ(sheet.cut.size(), 1u);
    const Rect box = sheet.cut[0].bounds();
    EXPECT_NEAR(box.width, 10, 1e-9);
    EXPECT_NEAR(box.height, 6, 1e-9);
    EXPECT_NEAR(box.x, 10 + 5, 1e-9);
    EXPECT_NEAR(box.y, 10 + 4, 1e-9);
    EXPECT_NEAR(sheet.cutLengthMM(), 32, 1e-9);
    // The smooth-fit default passes contours through untouched.
    const auto smooth = StencilExporter::filmList("T", {layer}, StencilExporter::FilmListOptions{}, palette);
    ASSERT_EQ(smooth.size(), 1u);
    EXPECT_EQ(smooth[0].paths, layer.pathsA);
}
