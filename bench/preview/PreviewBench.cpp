// Repaints of the preview into an image: a 1600 × 1200 work image under 12 layers of contours in the
// cumulative view, with bridge markers, weak spots, tile grid, format frame, the thin-web image and the
// bridge-tool points on, at zoom 1 and zoom 4: right after the layers changed (the new layers are asked
// for in the background) and while panning (the rendered layers are reused) — goal: under 16 ms, one
// 60 Hz frame — and, for the record, the time until the new layers are on screen.
// Needs a QApplication (widgets), so it has its own main.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <random>

#include "../BenchPictures.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/PreviewCanvas.h"
#include "window/ContentViewState.h"
#include "window/ZoomPanController.h"

using namespace stencil;

namespace {
constexpr int workW = 1600, workH = 1200, layerCount = 12;

// A wobbly closed outline of `points` points around (cx, cy).
Path blob(std::mt19937& rng, double cx, double cy, double radius, int points)
{
    std::uniform_real_distribution<double> wobble(0.75, 1.25);
    PathBuilder b;
    for (int i = 0; i < points; ++i) {
        const double a = 2 * M_PI * i / points;
        const double r = radius * wobble(rng);
        const Point p{cx + r * std::cos(a), cy + r * std::sin(a)};
        if (i == 0)
            b.moveTo(p);
        else
            b.lineTo(p);
    }
    b.closeSubpath();
    return b.build();
}

// 12 layers of 60 outlines (some with holes) of 80 points each, 30 bridge ends per layer.
std::vector<StencilLayer> benchLayers()
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> x(60, workW - 60), y(60, workH - 60), radius(15, 70);
    std::vector<StencilLayer> layers;
    for (int l = 0; l < layerCount; ++l) {
        StencilLayer layer;
        layer.layerIndex = l;
        layer.color = StencilColor(uint8_t(20 * l), uint8_t(255 - 20 * l), uint8_t(60 + 15 * l));
        for (int i = 0; i < 60; ++i) {
            const double cx = x(rng), cy = y(rng), r = radius(rng);
            layer.pathsA.push_back(blob(rng, cx, cy, r, 80));
            if (i % 3 == 0) layer.pathsA.push_back(blob(rng, cx, cy, r * 0.4, 40));
        }
        layer.pathsB = layer.pathsA;
        MaskBytes film(size_t(workW) * workH, 255);
        for (int yy = 0; yy < workH; ++yy)
            for (int xx = 0; xx < workW; xx += 40) film[size_t(yy) * workW + xx] = 0;
        layer.maskA = makeMask(std::move(film));
        for (int i = 0; i < 30; ++i) layer.computedBridges.push_back({x(rng), y(rng)});
        layers.push_back(std::move(layer));
    }
    return layers;
}

struct Scene {
    InMemoryPreferencesStore preferences;
    StencilProjectViewModel vm{preferences};
    ContentViewState state;
    std::unique_ptr<PreviewCanvas> canvas;

    Scene()
    {
        vm.setCurrentWorkCGImage(bench::makePicture(bench::PictureKind::PhotoLike, workW, workH));
        vm.setWorkWidth(workW);
        vm.setWorkHeight(workH);
        vm.setLayers(benchLayers());
        vm.setActiveLayerIndex(layerCount - 1);
        WorkshopAnalysis workshop;
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> x(0, workW), y(0, workH);
        for (int i = 0; i < 400; ++i) workshop.hotspots.push_back({x(rng), y(rng)});
        vm.setWorkshop(workshop);
        vm.setShowThinOverlay(true);
        vm.setShowTilesOverlay(true);
        vm.setTileBedW(200);
        vm.setTileBedH(200);
        vm.setBridgeStartPoint(Point{400, 400});
        vm.setCurrentHoverPoint(Point{470, 430});
        state.setIsCumulativeMode(true);
        state.bound.setBridgeToolActive(true);
        state.bound.setMotifWidthMM(400);
        state.setThinWarning(true);
        state.setMaskBrushMode(1);
        canvas = std::make_unique<PreviewCanvas>(vm, state);
        // The thin-web image as the background work leaves it: the active film with thin stripes.
        canvas->overlays().refreshThinOverlay();
        while (canvas->overlays().thinImage().isNull()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
};

void paintOnce(Scene& scene, QImage& target, const QDateTime& now)
{
    QPainter painter(&target);
    scene.canvas->paintPreview(painter, QSizeF(target.size()), now);
    painter.end();
    benchmark::DoNotOptimize(target.constBits());
}

// Until the layer image the last paint asked for has arrived.
void waitForLayers(Scene& scene)
{
    while (scene.canvas->layerRenderPending()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The scene at the case's zoom and contour switch, painted once with its layers rendered.
struct Case {
    Scene& scene;
    QImage target{1600, 1000, QImage::Format_ARGB32_Premultiplied};
    QDateTime now = QDateTime::currentDateTime();

    Case(Scene& s, const benchmark::State& st) : scene(s)
    {
        scene.state.setZoomScale(static_cast<double>(st.range(0)));
        scene.state.setPanOffset(QSizeF(0, 0));
        scene.state.bound.setShowContourPreview(st.range(1) != 0);
        paint();
        waitForLayers(scene);
    }
    void paint() { paintOnce(scene, target, now); }
};

// The repaint right after the layers changed, on the GUI thread: it asks for the new layers to be
// rendered in the background and shows the previous ones meanwhile.
void BM_PreviewFullRepaint(benchmark::State& st)
{
    static Scene scene;
    Case c(scene, st);
    for (auto _ : st) {
        st.PauseTiming();
        waitForLayers(scene);
        scene.vm.setLayers(scene.vm.layers());  // a new layers revision, same content
        st.ResumeTiming();
        c.paint();
    }
    waitForLayers(scene);
}

// From the change of the layers to the first repaint that shows them: the background render included.
void BM_PreviewNewLayersShown(benchmark::State& st)
{
    static Scene scene;
    Case c(scene, st);
    for (auto _ : st) {
        scene.vm.setLayers(scene.vm.layers());
        c.paint();
        // The visible part comes first; the room around it follows and is not waited for.
        while (scene.canvas->shownLayersRevision() != scene.vm.layersRevision()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            c.paint();
        }
        st.PauseTiming();
        waitForLayers(scene);
        st.ResumeTiming();
    }
}

// A repaint while the user pans by a few points: the rendered layers are reused (the pans stay within
// the room rendered around the visible part).
void BM_PreviewPanRepaint(benchmark::State& st)
{
    static Scene scene;
    Case c(scene, st);
    int step = 0;
    for (auto _ : st) {
        ++step;
        scene.state.setPanOffset(QSizeF(3 * (step % 20), 2 * (step % 20)));
        c.paint();
    }
    if (scene.canvas->shownLayersRevision() != scene.vm.layersRevision())
        st.SkipWithError("the pans were painted without the rendered layers");
}

// Second argument: the contour layers on (1) or off (0), to tell their share from the rest.
BENCHMARK(BM_PreviewFullRepaint)->ArgNames({"zoom", "contours"})->ArgsProduct({{1, 4}, {1, 0}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewNewLayersShown)->ArgNames({"zoom", "contours"})->ArgsProduct({{1, 4}, {1}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PreviewPanRepaint)->ArgNames({"zoom", "contours"})->ArgsProduct({{1, 4}, {1, 0}})->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
