// The computing overlay of the preview says which stage the running computation is in, and stops the
// subject search when asked.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include "HeldSegmenter.h"
#include "QtPrinters.h"
#include "kit/LanguageService.h"
#include "preview/PreviewFixture.h"
#include "sidebar/SidebarControlsView.h"
#include "window/MainWindowFixture.h"
#include "window/PreviewCanvas.h"
#include "viewmodel/WorkPool.h"

using namespace previewtest;
using namespace viewmodeltest;

TEST(PreviewComputingOverlay, SaysTheSubjectIsBeingCutOutWhileItIsSought)
{
    Preferences::shared().setValue(appLanguageKey, QStringLiteral("de"));
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QUrl file = writePicture(folder, QStringLiteral("photo.png"), threeColourPicture());
    stencil::InMemoryPreferencesStore preferences;
    const auto segmenter = std::make_shared<HeldSegmenter>();
    StencilProjectViewModel vm{preferences, segmenter};
    ContentViewState state;
    PreviewCanvas canvas(vm, state);
    canvas.resize(480, 360);
    canvas.show();

    vm.setRemoveBackground(true);
    vm.loadImage(file, 3, vm.bridgeWidth(), 200.0, vm.splitMode(), vm.bleedPx(), vm.cleanVal(), vm.isAdhesive(), false);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return canvas.shownComputingText() == QStringLiteral("Motiv wird freigestellt..."); }, 20000))
        << canvas.shownComputingText().toStdString();

    segmenter->released = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !vm.isComputing(); }, 20000));
    drainBackgroundWork();
    Preferences::shared().remove(appLanguageKey);
}

namespace {

// The layers as far as the user can see them change: colour and film of each, in order.
std::vector<std::pair<std::string, stencil::MaskBytes>> layerLook(const StencilProjectViewModel& vm)
{
    std::vector<std::pair<std::string, stencil::MaskBytes>> look;
    for (const stencil::StencilLayer& layer : vm.layers())
        look.emplace_back(layer.color.hex(), stencil::maskBytes(layer.maskA));
    return look;
}

}  // namespace

// The real window on a loaded picture, its subject searches held until the test releases them, every
// sidebar section open and the removal switch in view.
class PreviewComputingOverlayWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        previewtest::clearPreviewSettings();
        // The held search ahead keeps a pool thread for the whole test; on a two-core machine the pool has
        // no other thread left for the searches and repaints the test waits for.
        poolThreads = programWorkPool().maxThreadCount();
        programWorkPool().setMaxThreadCount(std::max(poolThreads, 4));
        f.window = std::make_unique<MainWindow>(nullptr, segmenter);
        f.window->resize(1440, 900);
        f.window->sidebar()->setOpenSections(SidebarControlsView::allSectionIds());
        f.show();
        ASSERT_TRUE(f.loadPicture());
        preview = f.window->previewCanvas();
        cancel = preview->findChild<QPushButton*>(QStringLiteral("previewCancelOpening"));
        ASSERT_NE(cancel, nullptr);
        removal = f.window->sidebar()->findChild<QCheckBox*>(QStringLiteral("removeBackground"));
        ASSERT_NE(removal, nullptr);
        f.window->sidebar()->findChild<QScrollArea*>(QStringLiteral("sidebarScroll"))->ensureWidgetVisible(removal);
        ASSERT_TRUE(QTest::qWaitFor([&] { return removal->isVisible(); }, 5000));
    }
    void TearDown() override
    {
        // Released whatever happened, so no search is left holding a pool thread.
        segmenter->released = true;
        programWorkPool().waitForDone(120000);
        programWorkPool().setMaxThreadCount(poolThreads);
    }

    MainWindowFixture f;
    int poolThreads = 0;
    const std::shared_ptr<HeldSegmenter> segmenter = std::make_shared<HeldSegmenter>();
    PreviewCanvas* preview = nullptr;
    QPushButton* cancel = nullptr;
    QCheckBox* removal = nullptr;
};

TEST_F(PreviewComputingOverlayWindow, TheSubjectSearchIsStoppedFromTheOverlayAndTheRemovalGoesBackOff)
{
    StencilProjectViewModel& vm = f.window->projectVM();
    PreviewCanvas& canvas = *preview;
    ASSERT_FALSE(removal->isChecked());
    // The window seeks the subject ahead once the layers are shown; the removal's separation waits for
    // that search, which is held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return segmenter->started.load() == 1; }, 20000));
    const auto before = layerLook(vm);
    ASSERT_FALSE(before.empty());

    QTest::mouseClick(removal, Qt::LeftButton, {}, QPoint(8, removal->height() / 2));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return canvas.shownComputingText() == QStringLiteral("Motiv wird freigestellt..."); }, 20000))
        << canvas.shownComputingText().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancel->isVisible(); }, 10000)) << "no way out of the subject search";
    EXPECT_EQ(cancel->text(), QStringLiteral("Abbrechen"));
    // The button stands inside the overlay's box, as the opening's does.
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas.shownComputingBox().contains(QRectF(cancel->geometry())); }, 10000));

    QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cancel->isVisible(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !removal->isChecked(); }, 10000)) << "the removal switch stayed on";
    // The overlay fades out and the canvas stops animating it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !canvas.isAnimating(); }, 10000)) << "the overlay stays";
    // Every search stopped, the one ahead included; nothing of them can arrive any more.
    EXPECT_TRUE(QTest::qWaitFor([&] { return segmenter->cancelled.load() == segmenter->started.load(); }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(layerLook(vm), before) << "the layers changed";
    EXPECT_FALSE(removal->isChecked());

    // Switched on again, the subject is sought anew rather than taken as not found.
    const int searchesBefore = segmenter->started.load();
    QTest::mouseClick(removal, Qt::LeftButton, {}, QPoint(8, removal->height() / 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return segmenter->started.load() > searchesBefore; }, 20000));
    segmenter->released = true;
    EXPECT_TRUE(QTest::qWaitFor([&] { return removal->isChecked() && layerLook(vm) != before && !cancel->isVisible(); },
                                30000))
        << "the removal did not reach the layers";
}

// A click aimed at the overlay's "Abbrechen" that lands just after the subject search has ended (the button
// gone, the picture under the pointer) is no mask edit; a press there once the picture has been ready a
// moment is one.
TEST_F(PreviewComputingOverlayWindow, AClickJustAfterTheSearchEndedPaintsNoMaskStroke)
{
    StencilProjectViewModel& vm = f.window->projectVM();
    PreviewCanvas& canvas = *preview;
    ASSERT_TRUE(QTest::qWaitFor([&] { return segmenter->started.load() == 1; }, 20000));

    QTest::mouseClick(removal, Qt::LeftButton, {}, QPoint(8, removal->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancel->isVisible(); }, 10000)) << "no way out of the subject search";
    // "+ Motiv" chosen while the subject is sought.
    auto* addToSubject = f.window->findChild<QAbstractButton*>(QStringLiteral("maskBrushMode1"));
    ASSERT_NE(addToSubject, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return addToSubject->isVisible() && addToSubject->isEnabled(); }, 10000));
    QTest::mouseClick(addToSubject, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return addToSubject->isChecked(); }, 5000));
    const QPoint spot = cancel->geometry().center();
    ASSERT_TRUE(vm.maskStrokes().empty());

    // The search ends as the user reaches for the button: the click lands on the picture. The time a click
    // counts as late is widened for it, so that a slow run cannot let it come after that time.
    PreviewCanvas::lateClickWindowMs() = 600000;
    const std::shared_ptr<void> restoreWindow(nullptr, [](void*) { PreviewCanvas::lateClickWindowMs() = PreviewCanvas::lateClickMs; });
    segmenter->released = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cancel->isVisible(); }, 30000));
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, spot);
    EXPECT_TRUE(vm.maskStrokes().empty()) << "the late click painted a mask stroke";

    // Once the picture has been ready a moment, a press there paints.
    PreviewCanvas::lateClickWindowMs() = PreviewCanvas::lateClickMs;
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas.takesEditsAt(spot); }, 30000));
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, spot);
    EXPECT_EQ(vm.maskStrokes().size(), 1u);
}
