// What the view model adds on top of the engine:
// - time from a setting change (recalculateLayers) to published layers on a 1600 px picture at K = 6,
//   against the engine's own separation of the same work image with the same settings (goal: under
//   10 % more);
// - memory retained by 16 layers plus a full undo history of 40 recolours, against one layer list
//   (goal: at most 1.2 times);
// - one edit on the GUI thread in a project whose file is nearly full (3.8 million JSON values in long brush
//   strokes and 45,000 mask-brush dabs): a dab, an area edit, a layer name, each with its check of the whole
//   file (goal: a few milliseconds, not the time it takes to encode the document).
// Needs a Qt event loop, so it has its own main.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <cstring>
#include <memory>
#include <set>

#include "../BenchPictures.h"
#include "../SubjectPicture.h"
#include "StencilCore/engine/StencilComputation.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "viewmodel/StencilProjectViewModel.h"

using namespace stencil;

namespace {

constexpr double motifWidthMM = 400;  // 400 mm at 0.2 mm per pixel: the full 1600 px work size

// The benchmark picture written as a PNG file, since the view model loads from files.
QUrl benchPictureFile(int width, int height)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bench_%1x%2.png").arg(width).arg(height));
    if (!QFile::exists(path)) {
        const ImageRef picture = bench::makePicture(bench::PictureKind::PhotoLike, width, height);
        QImage image(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y) std::memcpy(image.scanLine(y), picture->row(y), size_t(width) * 4);
        image.save(path);
    }
    return QUrl::fromLocalFile(path);
}

void waitForLayers(StencilProjectViewModel& model)
{
    QEventLoop loop;
    QObject::connect(&model, &StencilProjectViewModel::layersChanged, &loop, &QEventLoop::quit);
    loop.exec();
}

std::unique_ptr<StencilProjectViewModel> loadedModel(PreferencesStore& preferences, int kLayers)
{
    auto model = std::make_unique<StencilProjectViewModel>(preferences);
    model->loadImage(benchPictureFile(1600, 1200), kLayers, model->bridgeWidth(), motifWidthMM, model->splitMode(),
                     model->bleedPx(), model->cleanVal(), model->isAdhesive(), false);
    waitForLayers(*model);
    return model;
}

void BM_EngineSeparation1600K6(benchmark::State& state)
{
    InMemoryPreferencesStore preferences;
    const auto model = loadedModel(preferences, 6);
    // The settings the view model hands to the run for the same request.
    StencilComputation::SeparationSettings settings;
    settings.k = 6;
    settings.bleedPx = model->bleedPx();
    settings.cleanVal = model->cleanVal();
    settings.bridgeWidth = static_cast<int>(model->bridgeWidth());
    settings.splitMode = model->splitMode();
    settings.epsilon = model->rdpEpsilon();
    settings.minContourPoints = StencilProjectViewModel::minContourPoints;
    settings.tracingEngine = model->selectedEngine();
    settings.motifWidthMM = motifWidthMM;
    settings.stableBridges = model->stableBridges();
    settings.bridgeMaxSpanMM = model->bridgeMaxSpanMM();
    for (auto _ : state) {
        auto result = StencilComputation::runSeparation(*model->engine(), model->currentWorkCGImage(), model->workWidth(),
                                                        model->workHeight(), settings, [](const SeparationReport&) {});
        benchmark::DoNotOptimize(result.layers.size());
    }
    state.counters["workWidth"] = model->workWidth();
}
BENCHMARK(BM_EngineSeparation1600K6)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewModelRecalculation1600K6(benchmark::State& state)
{
    InMemoryPreferencesStore preferences;
    const auto model = loadedModel(preferences, 6);
    for (auto _ : state) {
        model->recalculateLayers(6, model->rdpEpsilon(), model->bridgeWidth(), motifWidthMM, model->splitMode(),
                                 model->bleedPx(), model->cleanVal(), model->isAdhesive());
        waitForLayers(*model);
    }
    state.counters["workWidth"] = model->workWidth();
    state.counters["layers"] = static_cast<double>(model->layers().size());
}
BENCHMARK(BM_ViewModelRecalculation1600K6)->Unit(benchmark::kMillisecond)->UseRealTime();

// Background removal switched on (the click on "Hintergrund entfernen": the setting, then the
// recalculation the sidebar asks for) to published layers, against the same recalculation with removal
// off, both through the view model on a 1600 × 1000 photo with a subject. The subject search ahead:
// - "cold": without it, and each round gets a copy of the work image under a new identity, so the
//   subject mask is computed afresh within the timed click (the cost of the search itself);
// - "ahead": as in the program, each round loads the picture anew (untimed), waits until the search
//   ahead has ended (the user looks at the new layers first), then times the click;
// - "rushed": as "ahead", but the click comes the moment the new layers are shown, while the search
//   ahead still runs (the worst case).
// Goal: removal on at most twice removal off, as the program runs ("ahead").
QUrl subjectPictureFile()
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("subject_1600x1000.png"));
    if (!QFile::exists(path)) {
        const ImageRef picture = bench::makeSubjectPicture(1600, 1000);
        QImage image(1600, 1000, QImage::Format_ARGB32);
        for (int y = 0; y < 1000; ++y) std::memcpy(image.scanLine(y), picture->row(y), size_t(1600) * 4);
        image.save(path);
    }
    return QUrl::fromLocalFile(path);
}

enum class SubjectSearch { cold, ahead, rushed };

void BM_ViewModelBackgroundRemoval1600K6(benchmark::State& state)
{
    const bool remove = state.range(0) != 0;
    const auto search = static_cast<SubjectSearch>(state.range(1));
    InMemoryPreferencesStore preferences;
    StencilProjectViewModel model(preferences);
    const auto load = [&model] {
        model.loadImage(subjectPictureFile(), 6, model.bridgeWidth(), motifWidthMM, model.splitMode(), model.bleedPx(),
                        model.cleanVal(), model.isAdhesive(), false);
        waitForLayers(model);
    };
    model.setPrefetchesSubjectMask(search != SubjectSearch::cold);
    load();
    for (auto _ : state) {
        state.PauseTiming();
        model.setRemoveBackground(false);
        if (search == SubjectSearch::cold) {
            const Image& work = *model.currentWorkCGImage();
            model.setCurrentWorkCGImage(Image::make(work.width(), work.height(), work.layout(), work.data(), work.bytesPerRow()));
        } else {
            load();
            while (search == SubjectSearch::ahead && model.isPrefetchingSubjectMask())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        state.ResumeTiming();
        model.setRemoveBackground(remove);
        model.recalculateLayers(6, model.rdpEpsilon(), model.bridgeWidth(), motifWidthMM, model.splitMode(), model.bleedPx(),
                                model.cleanVal(), model.isAdhesive());
        waitForLayers(model);
    }
    state.counters["workWidth"] = model.workWidth();
    state.counters["layers"] = static_cast<double>(model.layers().size());
}
BENCHMARK(BM_ViewModelBackgroundRemoval1600K6)
    ->ArgNames({"removeBackground", "search"})
    ->Args({0, int(SubjectSearch::cold)})
    ->Args({1, int(SubjectSearch::cold)})
    ->Args({1, int(SubjectSearch::ahead)})
    ->Args({1, int(SubjectSearch::rushed)})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Bytes held by layer lists, counting every shared mask and path buffer once.
class RetainedBytes {
public:
    void add(const StencilProjectViewModel::LayerList& layers)
    {
        bytes_ += layers.capacity() * sizeof(StencilLayer);
        for (const StencilLayer& layer : layers) {
            for (const Mask* mask : {&layer.rawMaskA, &layer.rawMaskB, &layer.maskA, &layer.maskB})
                if (*mask && seen_.insert((*mask).get()).second) bytes_ += (*mask)->capacity();
            for (const PathList* paths : {&layer.pathsA, &layer.pathsB}) {
                bytes_ += paths->capacity() * sizeof(Path);
                for (const Path& path : *paths)
                    if (seen_.insert(&path.elements()).second)
                        bytes_ += path.elements().capacity() * sizeof(PathElement);
            }
            bytes_ += layer.computedBridges.capacity() * sizeof(Point);
            bytes_ += layer.manualBridges.capacity() * sizeof(BridgeEnds);
        }
    }
    double total() const { return static_cast<double>(bytes_); }

private:
    std::set<const void*> seen_;
    size_t bytes_ = 0;
};

void BM_HistoryMemory16Layers40Recolours(benchmark::State& state)
{
    InMemoryPreferencesStore preferences;
    const auto model = loadedModel(preferences, 16);
    double ratio = 0;
    for (auto _ : state) {
        for (int step = 0; step < 40; ++step) {
            model->pushHistory();
            model->modifyLayers([step](StencilProjectViewModel::LayerList& layers) {
                StencilLayer& layer = layers[step % layers.size()];
                layer.color.r = static_cast<uint8_t>(layer.color.r + 7);
            });
        }
        RetainedBytes oneList;
        oneList.add(model->layers());
        RetainedBytes withHistory;
        withHistory.add(model->layers());
        for (const auto& entry : model->undoStack()) withHistory.add(entry.layers);
        ratio = withHistory.total() / oneList.total();
        state.counters["oneListMB"] = oneList.total() / 1e6;
        state.counters["withHistoryMB"] = withHistory.total() / 1e6;
    }
    state.counters["ratio"] = ratio;
    state.counters["layers"] = static_cast<double>(model->layers().size());
    state.counters["historySteps"] = static_cast<double>(model->undoStack().size());
    if (ratio > 1.2) state.SkipWithError("undo history holds more than 1.2 times one layer list");
}
BENCHMARK(BM_HistoryMemory16Layers40Recolours)->Unit(benchmark::kMillisecond)->Iterations(1);

// A project near the limits of its file, as the issue that asked for the running count had it: 19 brush strokes
// of 100,000 points (3.8 million JSON values) and 45,000 dabs of the mask brush. Each round makes one edit and
// takes it back untimed; a dab stays (the dabs are far from their limit), as a drag adds one after another.
void BM_EditNearTheFileLimits(benchmark::State& state)
{
    InMemoryPreferencesStore preferences;
    auto model = std::make_unique<StencilProjectViewModel>(preferences);
    model->loadImage(benchPictureFile(400, 300), 3, model->bridgeWidth(), 100, model->splitMode(), model->bleedPx(),
                     model->cleanVal(), model->isAdhesive(), false);
    waitForLayers(*model);
    // The edits are not replayed on the picture here: the replay runs on a pool thread, not in the edit.
    model->setAreaEditReplayer([](const std::vector<AreaEdit>&, const ImageRef& base) { return base; });
    AreaEdit longStroke(0.5, 0.5, 0, 0, std::nullopt, std::string("brush"), std::vector<double>(200000, 0.123456789),
                        0.01);
    model->setAreaEdits(std::vector<AreaEdit>(19, longStroke));
    model->setMaskStrokes(std::vector<MaskStroke>(45000, MaskStroke(123.25, 45.5, 12, true)));
    const QString hex = QString::fromStdString(model->layers().front().color.hex());
    const int kind = int(state.range(0));
    const auto edit = [&] {
        if (kind == 0) model->addMaskStroke(10.5, 20.25, 12, true);
        if (kind == 1) model->addBrushEdit({{4, 4}, {6, 6}}, 1, std::nullopt, std::nullopt);
        if (kind == 2) model->setLayerName(QStringLiteral("Signalrot"), hex);
    };
    const auto undo = [&] {
        if (kind == 1) model->undoLastAreaEdit();
        if (kind == 2) model->setLayerName(QString(), hex);
    };
    // The lists set whole above are counted once, at the first edit.
    edit();
    undo();
    for (auto _ : state) {
        edit();
        state.PauseTiming();
        undo();
        state.ResumeTiming();
    }
    state.SetLabel(kind == 0 ? "dab" : kind == 1 ? "area edit" : "layer name");
}
BENCHMARK(BM_EditNearTheFileLimits)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
