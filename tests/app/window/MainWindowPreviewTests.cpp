// The preview inside the real window: the canvas and its options bar in their places, the layers of a real
// separation on screen, the reactions that keep the overlays and the spray simulation current, the zoom of
// a new picture, the sidebar's hooks and the unsaved-changes question the window asks.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QScrollArea>
#include <QSignalSpy>

#include <cmath>
#include <numbers>

#include "LayerFixtures.h"
#include "kit/LanguageService.h"
#include "preview/PreviewFixture.h"
#include "sidebar/SidebarControlsView.h"
#include "window/ImageConversion.h"
#include "window/MainWindowFixture.h"
#include "window/PreviewCanvas.h"
#include "window/PreviewOptionsBar.h"

using previewtest::near;

namespace {

// A window whose display settings start off, so the pixels under test show only what a test turns on.
struct PreviewWindowFixture : MainWindowFixture {
    PreviewWindowFixture()
    {
        previewtest::clearPreviewSettings();
        // A subject finder that always finds the centre quarter, so the background tint is certain.
        window = std::make_unique<MainWindow>(nullptr, std::make_shared<viewmodeltest::FakeSegmenter>());
        window->resize(1440, 900);
        window->state().setZoomScale(1);
    }
    ~PreviewWindowFixture() { Preferences::shared().remove(QStringLiteral("showFormatFrame")); }

    PreviewCanvas& canvas() { return *window->previewCanvas(); }
    // The canvas as shown once the layers its paint asked for are rendered.
    QImage grab()
    {
        QImage image = canvas().grab().toImage();
        if (!canvas().layerRenderPending()) return image;
        if (!QTest::qWaitFor([&] { return !canvas().layerRenderPending(); }, 10000))
            ADD_FAILURE() << "the layers were not rendered within 10 s";
        return canvas().grab().toImage();
    }

    // The canvas pixel over work pixel `p`.
    QColor at(const QImage& image, QPointF p)
    {
        const QPointF s = canvas().workToCanvas().map(p + QPointF(0.5, 0.5));
        return image.pixelColor(int(s.x()), int(s.y()));
    }

    // A work image of `w` × `h` and the given layers, set straight into the view model.
    void giveLayers(int w, int h, std::vector<stencil::StencilLayer> layers)
    {
        StencilProjectViewModel& vm = window->projectVM();
        vm.setCurrentWorkCGImage(fixtures::flatPicture(w, h, 120, 120, 120));
        vm.setWorkWidth(w);
        vm.setWorkHeight(h);
        vm.setLoadedImage(vm.currentWorkCGImage());
        vm.setLayers(std::move(layers));
        vm.setActiveLayerIndex(0);
        QCoreApplication::processEvents();
    }
};

// A point deep inside `paths` (all of its 5 × 5 neighbours inside as well), searched on a grid.
std::optional<QPointF> pointInside(const stencil::PathList& paths, int w, int h)
{
    QPainterPath path = toQPainterPath(paths);
    path.setFillRule(Qt::OddEvenFill);
    for (int y = 3; y < h - 3; ++y)
        for (int x = 3; x < w - 3; ++x) {
            bool all = true;
            for (int dy = -2; dy <= 2 && all; ++dy)
                for (int dx = -2; dx <= 2 && all; ++dx) all = path.contains(QPointF(x + dx + 0.5, y + dy + 0.5));
            if (all) return QPointF(x, y);
        }
    return std::nullopt;
}

int distance(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

}  // namespace

TEST(MainWindowPreview, CanvasAndOptionsBarSitInTheirSlots)
{
    PreviewWindowFixture f;
    f.show();
    ASSERT_NE(f.window->previewCanvas(), nullptr);
    ASSERT_NE(f.window->previewOptionsBar(), nullptr);
    EXPECT_TRUE(f.window->previewSlot()->isAncestorOf(f.window->previewCanvas()));
    EXPECT_TRUE(f.window->optionsBarSlot()->isAncestorOf(f.window->previewOptionsBar()));
    EXPECT_TRUE(f.window->previewCanvas()->isVisible());
    // The canvas takes the whole slot.
    EXPECT_EQ(f.window->previewCanvas()->size(), f.window->previewSlot()->size());

    // The options bar writes the window's state, which the canvas reads.
    auto* zoomIn = f.window->previewOptionsBar()->findChild<QAbstractButton*>(QStringLiteral("zoomInButton"));
    ASSERT_NE(zoomIn, nullptr);
    QTest::mouseClick(zoomIn, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(f.window->state().zoomScale(), 1.25);
}

TEST(MainWindowPreview, EmptyCanvasOpensThePictureDialog)
{
    PreviewWindowFixture f;
    f.show();
    int dialogs = 0;
    f.window->choosePictureFile = [&] {
        ++dialogs;
        return QString();
    };
    auto* load = f.canvas().findChild<QPushButton*>(QStringLiteral("previewLoadButton"));
    ASSERT_NE(load, nullptr);
    ASSERT_TRUE(load->isVisible());
    QTest::mouseClick(load, Qt::LeftButton);
    EXPECT_EQ(dialogs, 1);
}

TEST(MainWindowPreview, SeparatedPictureShowsItsLayersOnTheCanvas)
{
    PreviewWindowFixture f;
    f.show();
    ASSERT_TRUE(f.loadPicture());
    QTest::qWait(0);
    StencilProjectViewModel& vm = f.window->projectVM();
    ASSERT_FALSE(f.canvas().findChild<QPushButton*>(QStringLiteral("previewLoadButton"))->isVisible());
    ContentViewState& state = f.window->state();
    state.bound.setShowColorOverlay(false);  // the ground and the layers only

    // Every layer is drawn in its colour over its own area: with the cumulative view all of them at once.
    state.setIsCumulativeMode(true);
    vm.setActiveLayerIndex(int(vm.layers().size()) - 1);
    const QImage shown = f.grab();
    state.bound.setShowContourPreview(false);
    const QImage bare = f.grab();
    state.bound.setShowContourPreview(true);
    int checked = 0;
    for (size_t i = 0; i < vm.layers().size(); ++i) {
        const stencil::StencilLayer& layer = vm.layers()[i];
        // A point of this layer that no later layer covers.
        stencil::PathList later;
        for (size_t j = i + 1; j < vm.layers().size(); ++j)
            later.insert(later.end(), vm.layers()[j].pathsA.begin(), vm.layers()[j].pathsA.end());
        const std::optional<QPointF> p = pointInside(layer.pathsA, vm.workWidth(), vm.workHeight());
        if (!p || (!later.empty() && toQPainterPath(later).contains(*p))) continue;
        const QColor colour(layer.color.r, layer.color.g, layer.color.b);
        EXPECT_LT(distance(f.at(shown, *p), colour), distance(f.at(bare, *p), colour) - 30)
            << "layer " << i << " at " << p->x() << ", " << p->y();
        ++checked;
    }
    EXPECT_GE(checked, 1);
}

TEST(MainWindowPreview, PartBIsShownOnlyInSplitMode)
{
    PreviewWindowFixture f;
    f.show();
    // Film A: a ring at the left; film B: a block at the right.
    stencil::StencilLayer layer = previewtest::layerWith(
        250, 20, 20, {previewtest::ringPath(10, 10, 40, 10)}, {previewtest::ringPath(60, 10, 30, 14)},
        stencil::makeMask(stencil::MaskBytes(100 * 60, 255)));
    ASSERT_TRUE(layer.hasPartB());
    f.giveLayers(100, 60, {layer});
    ContentViewState& state = f.window->state();
    StencilProjectViewModel& vm = f.window->projectVM();
    state.bound.setShowColorOverlay(false);
    state.setIsPartBSelected(true);
    const QPointF onlyA(15, 30), onlyB(64, 25);
    const QColor red(250, 20, 20);

    vm.setSplitMode(false);
    QImage image = f.grab();
    EXPECT_LT(distance(f.at(image, onlyA), red), 100) << "without split mode film A stays";
    EXPECT_GT(distance(f.at(image, onlyB), red), 200);

    vm.setSplitMode(true);
    QTest::qWait(0);
    image = f.grab();
    EXPECT_GT(distance(f.at(image, onlyA), red), 200);
    EXPECT_LT(distance(f.at(image, onlyB), red), 100) << "split mode with Teil B shows film B";
}

// The options bar's part-film picker, chosen as a user does: the canvas then shows that part-film of the
// active layer in full and the film's other part-films only faintly; "Alle" shows the whole film again.
TEST(MainWindowPreview, ThePartFilmPickerShowsThePartFilmChosen)
{
    PreviewWindowFixture f;
    f.show();
    // Two openings side by side: with two part-films per film each lands on its own part-film.
    f.giveLayers(100, 60, {previewtest::layerWith(250, 20, 20, {fixtures::rectanglePath(10, 15, 30, 30),
                                                                fixtures::rectanglePath(55, 15, 30, 30)})});
    ContentViewState& state = f.window->state();
    StencilProjectViewModel& vm = f.window->projectVM();
    state.bound.setShowColorOverlay(false);
    vm.setSplitMode(false);
    vm.setSubFoilCount(2);
    auto* picker = f.window->previewOptionsBar()->findChild<QComboBox*>(QStringLiteral("subFoilPicker"));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picker->isVisible() && picker->count() == 3; }, 5000));
    const std::vector<stencil::SubFoilSplitter::FoilPart> parts = PreviewOptionsBar::visibleSubFoilParts(vm, state);
    ASSERT_EQ(parts.size(), 2u);
    ASSERT_EQ(parts[0].paths.size(), 1u);
    ASSERT_EQ(parts[1].paths.size(), 1u);
    const std::optional<QPointF> inFirst = pointInside(parts[0].paths, 100, 60);
    const std::optional<QPointF> inSecond = pointInside(parts[1].paths, 100, 60);
    ASSERT_TRUE(inFirst && inSecond);
    const QColor red(250, 20, 20);

    // Opens the picker with a click and takes entry `index` with the keys, as a user does.
    const auto choose = [&](int index) {
        QTest::mouseClick(picker, Qt::LeftButton);
        QAbstractItemView* list = picker->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 5000));
        const int steps = index - picker->currentIndex();
        for (int i = 0; i < std::abs(steps); ++i) QTest::keyClick(list, steps > 0 ? Qt::Key_Down : Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list->isVisible() && picker->currentIndex() == index; }, 5000));
    };

    QImage image = f.grab();
    EXPECT_LT(distance(f.at(image, *inFirst), red), 100) << "\"Alle\" shows both part-films";
    EXPECT_LT(distance(f.at(image, *inSecond), red), 100);

    choose(2);
    ASSERT_EQ(picker->currentText(), QString::fromStdString(parts[1].suffix));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        image = f.grab();
        return distance(f.at(image, *inFirst), red) > 250;
    }, 5000)) << "the other part-film is only faint";
    EXPECT_LT(distance(f.at(image, *inSecond), red), 100) << "the chosen part-film in full";
    const QImage bare = [&] {
        state.bound.setShowContourPreview(false);
        QImage without = f.grab();
        state.bound.setShowContourPreview(true);
        return without;
    }();
    EXPECT_GT(distance(f.at(image, *inFirst), f.at(bare, *inFirst)), 20) << "faint, not gone: it still shows where it sits";

    choose(1);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        image = f.grab();
        return distance(f.at(image, *inSecond), red) > 250;
    }, 5000));
    EXPECT_LT(distance(f.at(image, *inFirst), red), 100);

    choose(0);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        image = f.grab();
        return distance(f.at(image, *inFirst), red) < 100 && distance(f.at(image, *inSecond), red) < 100;
    }, 5000)) << "\"Alle\" shows the whole film again";
}

TEST(MainWindowPreview, MaskTintGoesWhenBackgroundRemovalIsSwitchedOffAndFollowsANewPicture)
{
    PreviewWindowFixture f;
    f.show();
    ASSERT_TRUE(f.loadPicture());
    StencilProjectViewModel& vm = f.window->projectVM();
    ContentViewState& state = f.window->state();
    const auto tintOfWorkSize = [&] {
        return !state.maskOverlay().isNull() && state.maskOverlay().size() == QSize(vm.workWidth(), vm.workHeight());
    };
    vm.setRemoveBackground(true);
    state.setMaskBrushMode(1);
    ASSERT_TRUE(QTest::qWaitFor(tintOfWorkSize, 30000));
    vm.setRemoveBackground(false);
    EXPECT_TRUE(state.maskOverlay().isNull()) << "background removal off clears the tint at once";

    vm.setRemoveBackground(true);
    ASSERT_TRUE(QTest::qWaitFor(tintOfWorkSize, 30000));
    // A new picture of another size: the tint is made again for it.
    const QString wide = f.folder.filePath(QStringLiteral("wide.png"));
    QImage picture(200, 60, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).fillRect(70, 15, 60, 30, QColor(20, 120, 40));
    ASSERT_TRUE(picture.save(wide));
    const QSize before(vm.workWidth(), vm.workHeight());
    f.window->openPicture(wide);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QSize(vm.workWidth(), vm.workHeight()) != before && !vm.isComputing(); }, 30000));
    EXPECT_TRUE(QTest::qWaitFor(tintOfWorkSize, 30000)) << "the tint follows the new work image";
}

TEST(MainWindowPreview, TheSubjectIsSoughtAheadSoTheRemovalClickFindsItReady)
{
    PreviewWindowFixture f;
    const auto segmenter = std::make_shared<viewmodeltest::FakeSegmenter>();
    f.window = std::make_unique<MainWindow>(nullptr, segmenter);
    f.window->resize(1440, 900);
    f.window->sidebar()->setOpenSections(SidebarControlsView::allSectionIds());
    f.show();
    ASSERT_TRUE(f.loadPicture());
    StencilProjectViewModel& vm = f.window->projectVM();
    ASSERT_FALSE(vm.removeBackground());
    // Sought once the layers are shown, with the removal still off.
    ASSERT_TRUE(QTest::qWaitFor([&] { return segmenter->calls.load() == 1; }, 20000)) << segmenter->calls.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.isPrefetchingSubjectMask(); }, 20000));

    std::vector<stencil::MaskBytes> before;
    for (const stencil::StencilLayer& layer : vm.layers()) before.push_back(stencil::maskBytes(layer.maskA));
    auto* removal = f.window->sidebar()->findChild<QCheckBox*>(QStringLiteral("removeBackground"));
    ASSERT_NE(removal, nullptr);
    f.window->sidebar()->findChild<QScrollArea*>(QStringLiteral("sidebarScroll"))->ensureWidgetVisible(removal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return removal->isVisible(); }, 5000));
    QTest::mouseClick(removal, Qt::LeftButton, {}, QPoint(8, removal->height() / 2));
    ASSERT_TRUE(vm.removeBackground());
    const auto layersWithoutBackground = [&] {
        if (vm.isComputing() || vm.layers().empty()) return false;
        std::vector<stencil::MaskBytes> now;
        for (const stencil::StencilLayer& layer : vm.layers()) now.push_back(stencil::maskBytes(layer.maskA));
        return now != before;
    };
    ASSERT_TRUE(QTest::qWaitFor(layersWithoutBackground, 20000));
    EXPECT_EQ(segmenter->calls.load(), 1) << "the separation and the canvas took the mask found ahead";
}

TEST(MainWindowPreview, ThinWebMarksUseFilmBOnlyInSplitMode)
{
    PreviewWindowFixture f;
    f.show();
    // Each film (mask byte 0) has a web of 2 px between two cut openings (255): film A at x 4…5, film B
    // at x 19…20.
    const int w = 40, h = 20;
    stencil::MaskBytes a(size_t(w) * h, 0), b(size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if ((x >= 10 && x < 19) || (x >= 21 && x < 30)) b[size_t(y) * w + x] = 255;
            if (x < 4 || (x >= 6 && x < 10)) a[size_t(y) * w + x] = 255;
        }
    stencil::StencilLayer layer = previewtest::layerWith(10, 10, 10, {previewtest::ringPath(2, 2, 10, 3)},
                                                         {previewtest::ringPath(20, 2, 10, 3)},
                                                         stencil::makeMask(std::move(b)));
    layer.maskA = stencil::makeMask(std::move(a));
    f.giveLayers(w, h, {layer});
    ContentViewState& state = f.window->state();
    StencilProjectViewModel& vm = f.window->projectVM();
    state.bound.setMotifWidthMM(40);  // 1 px per mm
    state.setThinMM(4);               // radius 2: the 2 px web is thin
    state.setIsPartBSelected(true);
    const auto marked = [&] {
        const QImage& image = state.thinImage();
        return !image.isNull() && qAlpha(image.pixel(19, 10)) > 0;
    };
    vm.setSplitMode(false);
    state.setThinWarning(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.thinImage().isNull() && qAlpha(state.thinImage().pixel(4, 10)) > 0; }, 10000));
    EXPECT_FALSE(marked()) << "without split mode film A is checked";
    vm.setSplitMode(true);
    EXPECT_TRUE(QTest::qWaitFor(marked, 10000)) << "in split mode film B is checked";
}

TEST(MainWindowPreview, SpraySimulationRestartsWhenItsInputsChange)
{
    PreviewWindowFixture f;
    f.show();
    ASSERT_TRUE(f.loadPicture());
    StencilProjectViewModel& vm = f.window->projectVM();
    QSignalSpy stages(&vm, &StencilProjectViewModel::spraySimStagesChanged);
    vm.setSpraySimEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm.spraySimStages().size() == vm.layers().size() + 1; }, 30000))
        << "switching the simulation on renders it";

    const std::function<void()> changes[] = {
        [&] { vm.setSpraySeed(vm.spraySeed() + 1); },
        [&] { vm.setSpraySoftness(vm.spraySoftness() + 1); },
        [&] { vm.setSprayGrain(vm.sprayGrain() / 2); },
        [&] { vm.setSpraySpatter(vm.spraySpatter() / 2); },
        [&] { vm.setSprayFlow(vm.sprayFlow() / 2); },
        [&] { vm.setIsBleachMode(!vm.isBleachMode()); },
        [&] { vm.setLayers(vm.layers()); },
    };
    int index = 0;
    for (const auto& change : changes) {
        const stencil::ImageRef before = vm.spraySimStages().back();
        change();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !vm.spraySimStages().empty() && vm.spraySimStages().back() != before; },
                                    30000))
            << "change " << index;
        ++index;
    }
}

TEST(MainWindowPreview, NewPictureStartsAtZoomOneInTheCentre)
{
    PreviewWindowFixture f;
    f.show();
    ContentViewState& state = f.window->state();
    state.setZoomScale(3);
    state.setPanOffset(QSizeF(40, -20));
    f.window->openPicture(f.writePicture());
    EXPECT_DOUBLE_EQ(state.zoomScale(), 1);
    EXPECT_EQ(state.panOffset(), QSizeF(0, 0));
}

TEST(MainWindowPreview, SidebarHooksReachTheViewModel)
{
    PreviewWindowFixture f;
    f.show();
    ASSERT_TRUE(f.loadPicture());
    StencilProjectViewModel& vm = f.window->projectVM();
    SidebarHooks& hooks = f.window->sidebar()->hooks();
    ASSERT_TRUE(hooks.settingsAdvice && hooks.exportPNGSeries && hooks.runBatch);

    const auto advice = hooks.settingsAdvice();
    const auto expected = vm.settingsAdvice();
    ASSERT_EQ(advice.size(), expected.size());
    for (size_t i = 0; i < advice.size(); ++i) EXPECT_EQ(advice[i].id(), expected[i].id());

    QDir pngs(f.folder.filePath(QStringLiteral("pngs")));
    ASSERT_TRUE(pngs.mkpath(QStringLiteral(".")));
    QSignalSpy finished(&vm, &StencilProjectViewModel::pngSeriesFinished);
    ASSERT_TRUE(hooks.exportPNGSeries(pngs.path()));
    ASSERT_TRUE(finished.wait(60000)) << "the PNG series ended";
    const int written = finished.front().at(0).toInt();
    EXPECT_GT(written, 0);
    EXPECT_EQ(written, finished.front().at(1).toInt()) << "every film";
    EXPECT_EQ(int(pngs.entryList({QStringLiteral("*.png")}, QDir::Files).size()), written);

    QDir batch(f.folder.filePath(QStringLiteral("batch")));
    ASSERT_TRUE(batch.mkpath(QStringLiteral(".")));
    hooks.runBatch({f.writePicture(QStringLiteral("batchpicture.png"))}, batch.path());
    EXPECT_TRUE(vm.isBatchRunning() || vm.batchStatus().has_value()) << "the batch started";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !vm.isBatchRunning(); }, 60000));
    EXPECT_TRUE(vm.batchFailures().isEmpty()) << vm.batchFailures().join(QStringLiteral(", ")).toStdString();
    EXPECT_FALSE(batch.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty()) << "one bundle folder per picture";
}

TEST(MainWindowPreview, CloseQuestionSavesTheSizesTheWindowShows)
{
    PreviewWindowFixture f;
    f.show();
    ASSERT_TRUE(f.loadPicture());
    StencilProjectViewModel& vm = f.window->projectVM();
    const QString file = f.folder.filePath(QStringLiteral("shown.pellmor"));
    vm.fileSession().adoptFile(QUrl::fromLocalFile(file));
    f.window->state().bound.setMotifWidthMM(333);
    f.window->state().bound.setFrameMarginMM(17);
    QuestionAnswerer answerer("save");
    EXPECT_TRUE(f.window->close());
    EXPECT_EQ(answerer.asked(), 1);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray data = saved.readAll();
    EXPECT_EQ(StencilProjectViewModel::savedMotifWidthMM(data), std::optional<double>(333));
    EXPECT_EQ(StencilProjectViewModel::savedFrameMarginMM(data), std::optional<double>(17));
}

namespace {
// A smooth gradient that fills the frame: the fake finder's subject, its middle, is then a part of it
// whose outline follows no edge of the picture, set apart from no background.
QString writeGradientPicture(const QTemporaryDir& folder)
{
    QImage picture(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixelColor(x, y, QColor(90 + x / 2, 120 + y / 2, 140));
    const QString path = folder.filePath(QStringLiteral("gradient.png"));
    picture.save(path);
    return path;
}
}  // namespace

// When the subject finder sets no subject apart, the canvas says so in its banner while the background
// removal is on, and the whole picture stays.
TEST(MainWindowPreview, TheCanvasSaysWhenNoClearSubjectWasFound)
{
    PreviewWindowFixture f;
    f.window->sidebar()->setOpenSections(SidebarControlsView::allSectionIds());
    f.show();
    StencilProjectViewModel& vm = f.window->projectVM();
    f.window->openPicture(writeGradientPicture(f.folder));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.isComputing() && !vm.layers().empty(); }, 30000));
    const QString note = loc("Kein klares Motiv gefunden – Maske mit dem Pinsel anpassen");
    EXPECT_FALSE(f.canvas().shownBannerLines().contains(note));

    auto* removal = f.window->sidebar()->findChild<QCheckBox*>(QStringLiteral("removeBackground"));
    ASSERT_NE(removal, nullptr);
    sidebarScroll(*f.window)->ensureWidgetVisible(removal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return removal->isVisible(); }, 5000));
    QTest::mouseClick(removal, Qt::LeftButton, {}, QPoint(8, removal->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.canvas().shownBannerLines().contains(note); }, 30000))
        << f.canvas().shownBannerLines().join(QLatin1Char('|')).toStdString();
    // The line is painted whole inside the canvas.
    const auto& boxes = f.canvas().shownBannerBoxes();
    ASSERT_EQ(boxes.size(), size_t(f.canvas().shownBannerLines().size()));
    const QRectF box = boxes[size_t(f.canvas().shownBannerLines().indexOf(note))];
    EXPECT_TRUE(QRectF(f.canvas().rect()).contains(box)) << box.x() << " " << box.width();
    EXPECT_TRUE(vm.subjectUnsure()) << "the separation's outcome";

    QTest::mouseClick(removal, Qt::LeftButton, {}, QPoint(8, removal->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.canvas().shownBannerLines().contains(note); }, 30000))
        << "the note goes with the removal";
}

// A picture whose subject stands clearly apart (the fake finder's middle half, a dark block on plain
// white) shows no such note.
TEST(MainWindowPreview, TheCanvasShowsNoSubjectNoteWhenTheSubjectIsClear)
{
    PreviewWindowFixture f;
    f.window->sidebar()->setOpenSections(SidebarControlsView::allSectionIds());
    f.show();
    StencilProjectViewModel& vm = f.window->projectVM();
    QImage picture(160, 120, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).fillRect(40, 30, 80, 60, QColor(30, 40, 120));
    const QString path = f.folder.filePath(QStringLiteral("block.png"));
    ASSERT_TRUE(picture.save(path));
    f.window->openPicture(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.isComputing() && !vm.layers().empty(); }, 30000));
    auto* removal = f.window->sidebar()->findChild<QCheckBox*>(QStringLiteral("removeBackground"));
    ASSERT_NE(removal, nullptr);
    sidebarScroll(*f.window)->ensureWidgetVisible(removal);
    ASSERT_TRUE(QTest::qWaitFor([&] { return removal->isVisible(); }, 5000));
    const int64_t before = vm.layersRevision();
    QTest::mouseClick(removal, Qt::LeftButton, {}, QPoint(8, removal->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm.isComputing() && vm.layersRevision() != before &&
                                             f.canvas().shownLayersRevision() == vm.layersRevision(); }, 30000));
    EXPECT_FALSE(vm.subjectUnsure());
    EXPECT_FALSE(f.canvas().shownBannerLines().contains(loc("Kein klares Motiv gefunden – Maske mit dem Pinsel anpassen")));
}

namespace {

// Two openings parted by a 2-pixel web on the left, one opening on the right: at 0.1 mm per work pixel
// the web is far below the minimum web, so the workshop analysis finds weak spots along it.
stencil::StencilLayer weakSpotPreviewLayer(uint8_t r, uint8_t g, uint8_t b, int x0)
{
    constexpr int w = 160, h = 150;
    stencil::MaskBytes bytes(size_t(w) * h, 0);
    const auto open = [&](int left, int right) {
        for (int y = 10; y < 140; ++y)
            for (int x = left; x < right; ++x) bytes[size_t(y) * w + size_t(x)] = 255;
    };
    open(x0, x0 + 28);
    open(x0 + 30, x0 + 60);
    const stencil::Mask mask = stencil::makeMask(std::move(bytes));
    const stencil::PathList paths{fixtures::rectanglePath(x0, 10, 28, 130), fixtures::rectanglePath(x0 + 30, 10, 30, 130)};
    return stencil::StencilLayer(stencil::Uuid::random(), 0, stencil::StencilColor(r, g, b), mask, mask, mask, mask, paths,
                                 paths, {}, {}, false);
}

}  // namespace

// The red circles of the workshop's weak spots claim "weak here now". Once the layers change, the analysis
// no longer speaks for them and its circles go from the canvas; a new run brings them back.
TEST(MainWindowPreview, WeakSpotCirclesOfAnOutOfDateAnalysisAreNotDrawn)
{
    PreviewWindowFixture f;
    Preferences::shared().setValue(QStringLiteral("showSidebarWerkstatt"), true);
    f.show();
    f.giveLayers(160, 150, {weakSpotPreviewLayer(40, 60, 200, 10), weakSpotPreviewLayer(60, 140, 200, 90)});
    ContentViewState& state = f.window->state();
    StencilProjectViewModel& vm = f.window->projectVM();
    state.bound.setShowColorOverlay(false);
    state.bound.setMotifWidthMM(16);
    SidebarControlsView& sidebar = *f.window->sidebar();
    sidebar.refreshNow();
    sidebar.setOpenSections({QString::fromUtf8(SidebarControlsView::workshopId)});
    sidebar.refreshNow();
    auto* analyze = sidebar.findChild<QAbstractButton*>(QStringLiteral("analyzeWorkshop"));
    auto* overlay = sidebar.findChild<QCheckBox*>(QStringLiteral("showThinOverlay"));
    auto* moveDown = f.window->findChild<QAbstractButton*>(QStringLiteral("moveLayerDown"));
    ASSERT_TRUE(analyze && overlay && moveDown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return analyze->isVisible() && analyze->isEnabled(); }, 5000));
    if (!overlay->isChecked()) QTest::mouseClick(overlay, Qt::LeftButton);
    ASSERT_TRUE(overlay->isChecked());

    // Canvas pixels on the circles (radius 7 work pixels) around every weak spot of the analysis shown.
    std::vector<QPointF> ring;
    const auto redOnCircles = [&](const QImage& image) {
        int red = 0;
        for (const QPointF& p : ring) red += distance(f.at(image, p), QColor(255, 59, 48)) < 60 ? 1 : 0;
        return red;
    };
    const auto analyse = [&] {
        QTest::mouseClick(analyze, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return vm.workshop() && !vm.isAnalyzingWorkshop(); }, 20000));
        ASSERT_FALSE(vm.workshop()->hotspots.empty()) << "the fixture has no weak spots";
        ring.clear();
        for (const stencil::Point& spot : vm.workshop()->hotspots)
            for (int step = 0; step < 16; ++step) {
                const double angle = step * std::numbers::pi / 8;
                ring.push_back(QPointF(spot.x + 7 * std::cos(angle) - 0.5, spot.y + 7 * std::sin(angle) - 0.5));
            }
    };

    analyse();
    QImage image;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        image = f.grab();
        return redOnCircles(image) >= int(ring.size()) * 3 / 4;
    }, 5000)) << "circles of a current analysis: " << redOnCircles(image) << " of " << ring.size() << " points red";

    // The layer moved with the order panel's button: the same films in another order, and their spraying
    // order, overspray and spots unknown until the next run.
    vm.setActiveLayerIndex(0);
    QTest::mouseClick(moveDown, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        image = f.grab();
        return redOnCircles(image) == 0;
    }, 5000)) << "circles of an out-of-date analysis: " << redOnCircles(image) << " points red";
    ASSERT_TRUE(vm.workshop().has_value()) << "the old figures stay for reference in the sidebar";

    analyse();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        image = f.grab();
        return redOnCircles(image) >= int(ring.size()) * 3 / 4;
    }, 5000)) << "circles of the new run: " << redOnCircles(image) << " of " << ring.size() << " points red";

    // Another motif width in the sidebar: the spots were judged in millimetres of the old one.
    state.bound.setMotifWidthMM(40);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        image = f.grab();
        return redOnCircles(image) == 0;
    }, 5000)) << "circles judged at another motif width: " << redOnCircles(image) << " points red";
    Preferences::shared().remove(QStringLiteral("showSidebarWerkstatt"));
}
