// The program as a user feels it, on the real main window (offscreen platform, own main):
// - BM_ChoiceToRepaintedPreview: from choosing a bleed in the sidebar's picker (the release of the
//   control) to the repainted preview with the new layers, 1600 px picture at K = 6, against the engine's
//   own separation of the same work image (counter "vsEngine"; goal at most 1.5);
// - BM_InputLatencyDuring*: while a separation, a PNG-series export or a batch runs, a thread posts an
//   event to a widget of the window every 10 ms that asks it to repaint; the time until that paint event
//   has been processed, median and worst (goal: worst under 50 ms);
// - BM_StartUpToShownWindow: a fresh process that sets up the application as main.cpp does, builds the
//   window and ends at its first paint, timed from fork to exit (goal: under 1 s);
// - BM_MemoryOfARunningProject: resident memory of the process with the window empty, then with a
//   1600 px picture at K = 17 (16 layers) and 40 recolours in the undo history (reported, no goal).
// - BM_GuiGapDuring*: the longest time the GUI thread did not get to a 10 ms timer of its own while the
//   background removal runs on a photograph, while a ~350 MB project (a large carried picture) opens and
//   while it is saved (goal: at most 100 ms, on two cores: taskset -c with two CPUs).
// Run headless: QT_QPA_PLATFORM=offscreen build/bench/WindowBench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../BenchPictures.h"
#include "StencilCore/engine/StencilComputation.h"
#include "kit/Preferences.h"
#include "kit/UniformMenuPicker.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControlsView.h"
#include "viewmodel/ProjectFileSession.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/MainWindow.h"
#include "window/PreviewCanvas.h"

using namespace stencil;

namespace {

constexpr double motifWidthMM = 400;  // 0.2 mm per pixel: the full 1600 px work size

QTemporaryDir& scratch()
{
    static QTemporaryDir folder;
    return folder;
}

QString benchPictureFile(const QString& name = QStringLiteral("photo1600.png"))
{
    const QString path = scratch().filePath(name);
    if (!QFile::exists(path)) {
        const ImageRef picture = bench::makePicture(bench::PictureKind::PhotoLike, 1600, 1200);
        QImage image(1600, 1200, QImage::Format_ARGB32);
        for (int y = 0; y < 1200; ++y) std::memcpy(image.scanLine(y), picture->row(y), size_t(1600) * 4);
        image.save(path);
    }
    return path;
}

double nowSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Notes the time of every paint event of a widget and its children.
class PaintWatch : public QObject {
public:
    void watch(QWidget* widget)
    {
        widget->installEventFilter(this);
        for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
    }
    double lastPaint = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) lastPaint = nowSeconds();
        return false;
    }
};

// A shown window with the bench picture loaded at K layers.
struct Window {
    explicit Window(int kLayers)
    {
        Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
        window = std::make_unique<MainWindow>();
        window->resize(1440, 900);
        window->state().bound.setMotifWidthMM(motifWidthMM);
        window->show();
        StencilProjectViewModel& vm = window->projectVM();
        vm.setKLayers(kLayers);
        window->openPicture(benchPictureFile());
        ready = QTest::qWaitForWindowExposed(window.get()) &&
                QTest::qWaitFor([&] { return !vm.isComputing() && !vm.layers().empty(); }, 120000);
        QTest::qWait(50);
    }
    ~Window()
    {
        window->projectVM().markSaved();
        window.reset();
    }
    StencilProjectViewModel& vm() { return window->projectVM(); }
    std::unique_ptr<MainWindow> window;
    bool ready = false;
};

double engineSeparationSeconds(StencilProjectViewModel& vm)
{
    StencilComputation::SeparationSettings settings;
    settings.k = vm.kLayers();
    settings.bleedPx = vm.bleedPx();
    settings.cleanVal = vm.cleanVal();
    settings.bridgeWidth = static_cast<int>(vm.bridgeWidth());
    settings.splitMode = vm.splitMode();
    settings.epsilon = vm.rdpEpsilon();
    settings.minContourPoints = StencilProjectViewModel::minContourPoints;
    settings.tracingEngine = vm.selectedEngine();
    settings.motifWidthMM = motifWidthMM;
    settings.stableBridges = vm.stableBridges();
    settings.bridgeMaxSpanMM = vm.bridgeMaxSpanMM();
    settings.substrate = vm.substrate();
    settings.substrateToleranceDE = vm.substrateToleranceDE();
    QElapsedTimer timer;
    timer.start();
    auto result = StencilComputation::runSeparation(*vm.engine(), vm.currentWorkCGImage(), vm.workWidth(), vm.workHeight(),
                                                    settings, [](const SeparationReport&) {});
    benchmark::DoNotOptimize(result.layers.size());
    return timer.nsecsElapsed() / 1e9;
}

void BM_ChoiceToRepaintedPreview1600K6(benchmark::State& state)
{
    Window w(6);
    if (!w.ready) return state.SkipWithError("the picture was not separated");
    StencilProjectViewModel& vm = w.vm();
    auto* bleed = w.window->sidebar()->findChild<UniformMenuPicker*>(QStringLiteral("bleedPicker"));
    if (!bleed) {
        state.SkipWithError("no bleed picker in the sidebar");
        return;
    }
    PaintWatch paints;
    paints.watch(w.window->previewSlot());

    double engine = 0;
    for (int i = 0; i < 3; ++i) engine += engineSeparationSeconds(vm);
    engine /= 3;

    double total = 0;
    double toPublished = 0;  // of it, until the view model published the new layers
    int choice = 0;
    for (auto _ : state) {
        // Alternate between two bleed entries so that every choice is a change.
        QMenu* menu = bleed->menu();
        const QList<QAction*> entries = menu->actions();
        choice = choice == 1 ? 2 : 1;
        const int64_t revision = vm.layersRevision();
        double published = 0;
        QMetaObject::Connection seen = QObject::connect(&vm, &StencilProjectViewModel::layersChanged, [&] {
            if (!published) published = nowSeconds();
        });
        const double start = nowSeconds();
        entries.at(choice)->trigger();
        if (!QTest::qWaitFor(
                [&] {
                    return vm.layersRevision() != revision && published && paints.lastPaint > published &&
                           w.window->previewCanvas()->shownLayersRevision() == vm.layersRevision();
                },
                120000)) {
            state.SkipWithError("no repainted preview with new layers");
            break;
        }
        const double seconds = paints.lastPaint - start;
        QObject::disconnect(seen);
        total += seconds;
        toPublished += published - start;
        state.SetIterationTime(seconds);
    }
    state.counters["engineMs"] = engine * 1000;
    state.counters["vsEngine"] = total / double(state.iterations()) / engine;
    state.counters["publishedMs"] = toPublished / double(state.iterations()) * 1000;
    state.counters["layers"] = double(vm.layers().size());
}
BENCHMARK(BM_ChoiceToRepaintedPreview1600K6)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Posts a "repaint me" event to `target` every 10 ms from its own thread, stamped with the time it was
// posted; the widget's paint records how long each waited. Stands in for input arriving while the GUI
// thread may be busy: a late timer on the GUI thread would hide the very delay it measures.
class LatencyProbe : public QObject {
public:
    static constexpr QEvent::Type pokeType = QEvent::Type(QEvent::User + 17);
    struct Poke : QEvent {
        explicit Poke(double at) : QEvent(pokeType), postedAt(at) {}
        double postedAt;
    };

    explicit LatencyProbe(QWidget* target) : target_(target)
    {
        target_->installEventFilter(this);
        poster_ = QThread::create([this] {
            while (!stop_) {
                QCoreApplication::postEvent(this, new Poke(nowSeconds()));
                QThread::msleep(10);
            }
        });
        poster_->start();
    }
    ~LatencyProbe() override
    {
        stop_ = true;
        poster_->wait();
        delete poster_;
        QCoreApplication::removePostedEvents(this, pokeType);
        if (target_) target_->removeEventFilter(this);
    }
    std::vector<double> latenciesMs;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() != pokeType) return QObject::event(event);
        const double postedAt = static_cast<Poke*>(event)->postedAt;
        if (!waitingSince_) waitingSince_ = postedAt;
        target_->update();
        return true;
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && waitingSince_) {
            latenciesMs.push_back((nowSeconds() - waitingSince_) * 1000);
            waitingSince_ = 0;
        }
        return false;
    }

private:
    QPointer<QWidget> target_;
    QThread* poster_ = nullptr;
    std::atomic<bool> stop_{false};
    double waitingSince_ = 0;
};

void reportLatencies(benchmark::State& state, std::vector<double> ms)
{
    if (ms.empty()) {
        state.SkipWithError("no paint event was processed");
        return;
    }
    std::sort(ms.begin(), ms.end());
    state.counters["medianMs"] = ms[ms.size() / 2];
    state.counters["p95Ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    state.counters["worstMs"] = ms.back();
    state.counters["paints"] = double(ms.size());
}

// The widget the probe repaints: the sidebar, always shown.
QWidget* probeTarget(MainWindow& window) { return window.sidebar(); }

void BM_InputLatencyDuringSeparation(benchmark::State& state)
{
    Window w(6);
    if (!w.ready) return state.SkipWithError("the picture was not separated");
    StencilProjectViewModel& vm = w.vm();
    std::vector<double> all;
    for (auto _ : state) {
        LatencyProbe probe(probeTarget(*w.window));
        const int64_t revision = vm.layersRevision();
        vm.setBleedPx(vm.bleedPx() == 1 ? 2 : 1);
        w.window->triggerRecalculate();
        if (!QTest::qWaitFor([&] { return vm.layersRevision() != revision && !vm.isComputing(); }, 120000)) {
            state.SkipWithError("the separation did not finish");
            break;
        }
        QTest::qWait(30);
        all.insert(all.end(), probe.latenciesMs.begin(), probe.latenciesMs.end());
    }
    reportLatencies(state, all);
}
BENCHMARK(BM_InputLatencyDuringSeparation)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_InputLatencyDuringPngSeriesExport(benchmark::State& state)
{
    Window w(6);
    if (!w.ready) return state.SkipWithError("the picture was not separated");
    std::vector<double> all;
    for (auto _ : state) {
        QTemporaryDir target(scratch().filePath(QStringLiteral("png-XXXXXX")));
        LatencyProbe probe(probeTarget(*w.window));
        QTest::qWait(30);
        // What the sidebar's "PNG-Serie" button runs (the folder chosen).
        StencilProjectViewModel& vm = w.vm();
        if (!w.window->sidebar()->hooks().exportPNGSeries(target.path())) {
            state.SkipWithError("the PNG series did not start");
            break;
        }
        if (!QTest::qWaitFor([&] { return !vm.isExportingPNGSeries(); }, 120000)) {
            state.SkipWithError("the PNG series did not end");
            break;
        }
        QTest::qWait(30);
        all.insert(all.end(), probe.latenciesMs.begin(), probe.latenciesMs.end());
    }
    reportLatencies(state, all);
}
BENCHMARK(BM_InputLatencyDuringPngSeriesExport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_InputLatencyDuringBatch(benchmark::State& state)
{
    Window w(6);
    if (!w.ready) return state.SkipWithError("the picture was not separated");
    StencilProjectViewModel& vm = w.vm();
    std::vector<QUrl> pictures;
    for (int i = 0; i < 3; ++i)
        pictures.push_back(QUrl::fromLocalFile(benchPictureFile(QStringLiteral("photo1600.png"))));
    std::vector<double> all;
    for (auto _ : state) {
        QTemporaryDir target(scratch().filePath(QStringLiteral("batch-XXXXXX")));
        LatencyProbe probe(probeTarget(*w.window));
        vm.runBatch(pictures, QUrl::fromLocalFile(target.path()), w.window->paletteMgr(), motifWidthMM, 20, 8, false,
                    5, QStringLiteral("Vinyl"), QStringLiteral("Weiß"));
        if (!vm.isBatchRunning()) {
            state.SkipWithError("the batch did not start");
            break;
        }
        // The batch's final text stays until it is dismissed: the run ends when the batch no longer runs.
        if (!QTest::qWaitFor([&] { return !vm.isBatchRunning(); }, 300000)) {
            state.SkipWithError("the batch did not finish");
            break;
        }
        all.insert(all.end(), probe.latenciesMs.begin(), probe.latenciesMs.end());
    }
    reportLatencies(state, all);
}
BENCHMARK(BM_InputLatencyDuringBatch)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The child of the start-up case: the application set up as main.cpp does, the window built and shown;
// ends as soon as the window has painted.
int startUpChild(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("PellmorStudio"));
    QApplication::setApplicationName(QStringLiteral("PellmorStudio"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    MainWindow window;
    PaintWatch paints;
    paints.watch(&window);
    window.show();
    std::_Exit(QTest::qWaitFor([&] { return paints.lastPaint > 0; }, 10000) ? 0 : 3);
}

void BM_StartUpToShownWindow(benchmark::State& state)
{
    char self[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        state.SkipWithError("own program not found");
        return;
    }
    for (auto _ : state) {
        const double start = nowSeconds();
        const pid_t child = fork();
        if (child == 0) {
            execl(self, self, "--start-up-child", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        state.SetIterationTime(nowSeconds() - start);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the window did not come up");
    }
}
BENCHMARK(BM_StartUpToShownWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The longest gap between two ticks of a 10 ms timer on the GUI thread while it lives: how long the
// window could not answer at worst (a free GUI thread shows about 10 ms).
class GuiGapProbe : public QObject {
public:
    GuiGapProbe()
    {
        clock_.start();
        last_ = clock_.nsecsElapsed();
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.nsecsElapsed();
            worstMs = std::max(worstMs, double(now - last_) / 1e6);
            last_ = now;
            ++ticks;
        });
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.start(10);
    }
    double worstMs = 0;
    int ticks = 0;

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
};

void reportGaps(benchmark::State& state, std::vector<double> worst)
{
    if (worst.empty()) return;
    std::sort(worst.begin(), worst.end());
    state.counters["worstGapMinMs"] = worst.front();
    state.counters["worstGapMedianMs"] = worst[worst.size() / 2];
    state.counters["worstGapMaxMs"] = worst.back();
}

void BM_GuiGapDuringBackgroundRemoval(benchmark::State& state)
{
    const QString photo = QStringLiteral("/usr/share/backgrounds/mate/nature/Garden.jpg");
    if (!QFile::exists(photo)) return state.SkipWithError("the photograph is missing (scripts/setup installs it)");
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    auto window = std::make_unique<MainWindow>();
    window->resize(1440, 900);
    window->state().bound.setMotifWidthMM(motifWidthMM);
    window->show();
    StencilProjectViewModel& vm = window->projectVM();
    vm.setKLayers(6);
    // Each round finds the subject afresh: no search ahead, and the picture opened anew.
    vm.setPrefetchesSubjectMask(false);
    std::vector<double> worst;
    for (auto _ : state) {
        state.PauseTiming();
        vm.setRemoveBackground(false);
        window->openPicture(photo);
        if (!QTest::qWaitFor([&] { return !vm.isComputing() && !vm.layers().empty(); }, 120000)) {
            state.SkipWithError("the photograph was not separated");
            break;
        }
        QTest::qWait(200);
        state.ResumeTiming();
        GuiGapProbe probe;
        const int64_t revision = vm.layersRevision();
        vm.setRemoveBackground(true);
        window->triggerRecalculate();
        if (!QTest::qWaitFor([&] { return vm.layersRevision() != revision && !vm.isComputing(); }, 180000)) {
            state.SkipWithError("the separation without background did not finish");
            break;
        }
        QTest::qWait(100);  // the panels and the preview have caught up
        worst.push_back(probe.worstMs);
    }
    vm.markSaved();
    window.reset();
    reportGaps(state, worst);
}
BENCHMARK(BM_GuiGapDuringBackgroundRemoval)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

uint32_t crc32Of(const uint8_t* data, size_t size, uint32_t crc = 0)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// A picture file of about `megabytes`: the bench picture (the photograph where it is installed) as PNG,
// made large by a private chunk every decoder skips, as a camera's or an editor's metadata may.
QString largePictureFile(int megabytes)
{
    const QString path = scratch().filePath(QStringLiteral("large-%1MB.png").arg(megabytes));
    if (QFile::exists(path)) return path;
    QImage image(QStringLiteral("/usr/share/backgrounds/mate/nature/Garden.jpg"));
    if (image.isNull()) image.load(benchPictureFile());
    image = image.scaledToWidth(1600, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    png.chop(12);  // IEND
    const auto appendChunk = [&png](const char* type, const QByteArray& data) {
        const auto be32 = [&png](uint32_t v) {
            for (int shift = 24; shift >= 0; shift -= 8) png.append(char((v >> shift) & 0xFF));
        };
        be32(uint32_t(data.size()));
        const qsizetype start = png.size();
        png.append(type, 4);
        png.append(data);
        be32(crc32Of(reinterpret_cast<const uint8_t*>(png.constData() + start), size_t(png.size() - start)));
    };
    QByteArray padding(qsizetype(megabytes) * (1 << 20) - png.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < padding.size(); ++i) padding[i] = char((i * 131) >> 3);
    appendChunk("prVt", padding);
    padding = QByteArray();
    appendChunk("IEND", QByteArray());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size()) return {};
    return path;
}

// The window with a ~350 MB project: a 250 MiB picture (a picture file may have 256 MiB) opened and
// separated, then saved as a project, which carries the picture as Base64. Each round saves the project
// again, then opens the file it wrote.
void BM_GuiGapSavingAndOpeningLargeProject(benchmark::State& state)
{
    const QString picture = largePictureFile(250);
    if (picture.isEmpty()) return state.SkipWithError("the large picture could not be written");
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    auto window = std::make_unique<MainWindow>();
    window->resize(1440, 900);
    window->state().bound.setMotifWidthMM(motifWidthMM);
    window->show();
    StencilProjectViewModel& vm = window->projectVM();
    vm.setKLayers(6);
    window->openPicture(picture);
    if (!QTest::qWaitFor([&] { return !vm.isComputing() && !vm.layers().empty(); }, 300000))
        return state.SkipWithError("the large picture was not separated");
    QTest::qWait(200);
    std::vector<double> saving, opening;
    double projectMB = 0;
    int round = 0;
    for (auto _ : state) {
        const QUrl project = QUrl::fromLocalFile(scratch().filePath(QStringLiteral("large-%1.pellmor").arg(round++)));
        std::optional<bool> written;
        {
            GuiGapProbe probe;
            const bool started = vm.fileSession().startSave(project, std::nullopt, std::nullopt, true,
                                                            [&written](ProjectFileSession::SaveResult result) {
                                                                written = result.written;
                                                            });
            if (!started || !QTest::qWaitFor([&] { return written.has_value(); }, 300000) || !*written) {
                state.SkipWithError("the project was not saved");
                break;
            }
            QTest::qWait(100);
            saving.push_back(probe.worstMs);
        }
        projectMB = double(QFileInfo(project.toLocalFile()).size()) / (1 << 20);
        QTest::qWait(200);
        {
            int restored = 0;
            const auto connection =
                QObject::connect(&vm, &StencilProjectViewModel::projectRestored, [&restored] { ++restored; });
            GuiGapProbe probe;
            QString refusal;
            const bool started = vm.openProject(project, &refusal);
            const bool opened =
                started && QTest::qWaitFor([&] { return restored > 0 && !vm.isOpeningProject() && !vm.isComputing() &&
                                                        !vm.layers().empty(); },
                                           300000);
            QObject::disconnect(connection);
            if (!opened) {
                state.SkipWithError(("the project was not opened: " + refusal).toStdString().c_str());
                break;
            }
            QTest::qWait(100);
            opening.push_back(probe.worstMs);
        }
        QFile::remove(project.toLocalFile());
        QTest::qWait(200);
    }
    vm.markSaved();
    window.reset();
    if (!saving.empty()) {
        std::sort(saving.begin(), saving.end());
        std::sort(opening.begin(), opening.end());
        state.counters["projectMB"] = projectMB;
        state.counters["saveWorstGapMinMs"] = saving.front();
        state.counters["saveWorstGapMedianMs"] = saving[saving.size() / 2];
        state.counters["saveWorstGapMaxMs"] = saving.back();
        state.counters["openWorstGapMinMs"] = opening.front();
        state.counters["openWorstGapMedianMs"] = opening[opening.size() / 2];
        state.counters["openWorstGapMaxMs"] = opening.back();
    }
}
BENCHMARK(BM_GuiGapSavingAndOpeningLargeProject)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

double residentMB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(int(std::strlen(field))).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

void BM_MemoryOfARunningProject(benchmark::State& state)
{
    for (auto _ : state) {
        auto empty = std::make_unique<MainWindow>();
        empty->show();
        if (!QTest::qWaitForWindowExposed(empty.get())) state.SkipWithError("the empty window did not come up");
        QTest::qWait(100);
        state.counters["emptyWindowMB"] = residentMB("VmRSS:");
        empty.reset();

        // 17 colours, of which the painting ground supplies one: 16 layers.
        Window w(17);
        if (!w.ready) return state.SkipWithError("the picture was not separated");
        StencilProjectViewModel& vm = w.vm();
        // 40 recolours, each its own undo step (more than 1.5 s apart as far as the history is concerned).
        for (int step = 0; step < int(StencilProjectViewModel::historyCapacity); ++step) {
            vm.setLastColorHistoryPush(std::nullopt);
            const StencilColor color = vm.layers()[size_t(step) % vm.layers().size()].color;
            vm.updateLayerColor(step % int(vm.layers().size()), uint8_t(color.r + 7), color.g, color.b);
        }
        QTest::qWait(1500);  // the preview and the panels have caught up
        state.counters["layers"] = double(vm.layers().size());
        state.counters["undoSteps"] = double(vm.undoStack().size());
        state.counters["projectMB"] = residentMB("VmRSS:");
        state.counters["peakMB"] = residentMB("VmHWM:");
    }
}
BENCHMARK(BM_MemoryOfARunningProject)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--start-up-child") == 0) return startUpChild(1, argv);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("PellmorStudioBench"));
    QApplication::setApplicationName(QStringLiteral("PellmorStudioBench"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
