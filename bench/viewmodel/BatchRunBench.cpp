// The batch run's cost per picture: a batch of 10 pictures of 1600 px at K = 6 against a batch of the
// same single picture (its separation plus its bundle export). Goal: the ten cost at most 10.5 times
// the one, i.e. nothing per picture beyond the work itself. The counter "tenVsOne" is that factor.
// Needs a Qt event loop, so it has its own main.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

#include "../BenchPictures.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "StencilCore/model/PaletteManager.h"
#include "viewmodel/StencilProjectViewModel.h"

using namespace stencil;

namespace {

constexpr double motifWidthMM = 400;  // 0.2 mm per pixel: the full 1600 px work size

QTemporaryDir& scratch()
{
    static QTemporaryDir folder;
    return folder;
}

// The same photo-like picture written `count` times under different names.
std::vector<QUrl> pictureFiles(int count)
{
    const ImageRef picture = bench::makePicture(bench::PictureKind::PhotoLike, 1600, 1200);
    QImage image(1600, 1200, QImage::Format_ARGB32);
    for (int y = 0; y < 1200; ++y) std::memcpy(image.scanLine(y), picture->row(y), size_t(1600) * 4);
    std::vector<QUrl> urls;
    for (int i = 0; i < count; ++i) {
        const QString path = scratch().filePath(QStringLiteral("picture%1.png").arg(i));
        if (!QFile::exists(path)) image.save(path);
        urls.push_back(QUrl::fromLocalFile(path));
    }
    return urls;
}

// Runs one batch to its end and returns the wall time in seconds; nothing when it did not end within ten
// minutes or a picture was not exported. Its final text stays until it is dismissed, so the end is the
// batch's own signal.
std::optional<double> runBatch(StencilProjectViewModel& model, const PaletteManager& palette,
                               const std::vector<QUrl>& urls)
{
    QTemporaryDir target(scratch().filePath(QStringLiteral("out-XXXXXX")));
    QEventLoop loop;
    QObject::connect(&model, &StencilProjectViewModel::batchFinished, &loop, &QEventLoop::quit);
    QTimer::singleShot(std::chrono::minutes(10), &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    model.runBatch(urls, QUrl::fromLocalFile(target.path()), palette, motifWidthMM, 20, 8, false, 5,
                   QStringLiteral("Vinyl"), QStringLiteral("Weiß"));
    if (model.isBatchRunning()) loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (model.isBatchRunning() || !model.batchFailures().isEmpty()) return std::nullopt;
    return seconds;
}

struct BatchFixture {
    InMemoryPreferencesStore preferences;
    PaletteManager palette{preferences};
    StencilProjectViewModel model{preferences};
    BatchFixture() { model.setKLayers(6); }
};

void BM_BatchOnePicture1600K6(benchmark::State& state)
{
    BatchFixture fixture;
    const std::vector<QUrl> one = pictureFiles(1);
    for (auto _ : state) {
        const auto seconds = runBatch(fixture.model, fixture.palette, one);
        if (!seconds) return state.SkipWithError("the batch did not end or a picture failed");
        state.SetIterationTime(*seconds);
    }
}
BENCHMARK(BM_BatchOnePicture1600K6)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_BatchTenPictures1600K6(benchmark::State& state)
{
    BatchFixture fixture;
    const std::vector<QUrl> ten = pictureFiles(10);
    const std::vector<QUrl> one(ten.begin(), ten.begin() + 1);
    double single = 0;
    for (int i = 0; i < 2; ++i) {
        const auto seconds = runBatch(fixture.model, fixture.palette, one);
        if (!seconds) return state.SkipWithError("the batch of one did not end or its picture failed");
        single += *seconds;
    }
    single /= 2;
    double total = 0;
    for (auto _ : state) {
        const auto seconds = runBatch(fixture.model, fixture.palette, ten);
        if (!seconds) return state.SkipWithError("the batch of ten did not end or a picture failed");
        total += *seconds;
        state.SetIterationTime(*seconds);
    }
    state.counters["tenVsOne"] = total / double(state.iterations()) / single;
}
BENCHMARK(BM_BatchTenPictures1600K6)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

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
