// The computing overlay of the preview says which stage the running computation is in.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include "HeldSegmenter.h"
#include "QtPrinters.h"
#include "kit/LanguageService.h"
#include "preview/PreviewFixture.h"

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
