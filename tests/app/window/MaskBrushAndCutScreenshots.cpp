// Not a check: saves pictures of the cut-simulation button and the mask-brush group, in German and English,
// when PELLMOR_SCREENSHOT_DIR names a folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QTest>

#include "ScreenshotFolder.h"
#include "LayerFixtures.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "kit/ProgramLook.h"
#include "kit/SectionStyles.h"
#include "viewmodel/StencilProjectViewModel.h"
#include "window/ContentViewState.h"
#include "window/MaskBrushAndCutControls.h"
#include "window/PreviewToolDispatcher.h"

// Renders the controls once per language and mask mode and saves each rendering as a PNG, six
// pictures in all; a second test saves the enlarged pipette cursor. Both skip when no folder is
// set. The view model and state live across both languages, while the strip and its controls are
// rebuilt for each, so a running cut simulation has to be stopped before the next round.
TEST(MaskBrushAndCutScreenshots, EveryModeInGermanAndEnglish)
{
    const QString folder = screenshotFolder();
    if (folder.isEmpty()) GTEST_SKIP() << "PELLMOR_SCREENSHOT_DIR is not set";

    stencil::InMemoryPreferencesStore preferences;
    StencilProjectViewModel vm{preferences};
    // A layer lets the cut simulation start, background removal brings up the mask group, and a
    // stroke enables its reset button, so the pictures show the controls in use.
    vm.setLayers({fixtures::layerOfColor(200, 10, 10)});
    vm.setRemoveBackground(true);
    vm.addMaskStroke(3, 3, 14, true);
    ContentViewState state;
    for (const char* language : {"de", "en"}) {
        state.setAppLang(QString::fromUtf8(language));
        QWidget strip;
        strip.setAutoFillBackground(true);
        auto* row = new QHBoxLayout(&strip);
        row->setContentsMargins(12, 6, 12, 6);
        auto* controls = new MaskBrushAndCutControls(vm, state, &strip);
        row->addWidget(controls);
        row->addStretch(1);
        strip.resize(720, 40);
        strip.show();
        for (int mode = 0; mode < 3; ++mode) {
            state.setMaskBrushMode(mode);
            // Started for the last mode only, so the first two pictures show the button at rest
            // and the third shows it running.
            if (mode == 2) controls->toggleCutSimulation();
            settleForPicture(&strip);
            const QString file = QDir(folder).filePath(
                QStringLiteral("mask_brush_%1_mode%2.png").arg(QString::fromUtf8(language)).arg(mode));
            EXPECT_TRUE(strip.grab().save(file)) << file.toStdString();
        }
        // Ends the run begun at mode 2. The state outlives this strip, so the run would otherwise
        // carry over into the next language and its toggle would stop it instead of starting it.
        controls->toggleCutSimulation();
    }
    state.setAppLang(QStringLiteral("de"));
}

TEST(MaskBrushAndCutScreenshots, PipetteCursorEnlarged)
{
    const QString folder = screenshotFolder();
    if (folder.isEmpty()) GTEST_SKIP() << "PELLMOR_SCREENSHOT_DIR is not set";
    // On a mid grey, eight times enlarged, with the hot spot marked red.
    QImage picture(28 * 8, 28 * 8, QImage::Format_ARGB32);
    picture.fill(QColor(128, 128, 128));
    QPainter painter(&picture);
    // Each of the 28 by 28 cursor pixels becomes a block of 8 by 8, filling the 224 by 224
    // picture.
    painter.drawImage(QRect(0, 0, 28 * 8, 28 * 8), PreviewToolDispatcher::pipetteCursorImage());
    // Covers the one block that belongs to the hot spot pixel; the red is partly transparent, so
    // the cursor's own colour still shows through.
    painter.fillRect(QRect(PreviewToolDispatcher::pipetteHotSpotX * 8, PreviewToolDispatcher::pipetteHotSpotY * 8, 8, 8),
                     QColor(255, 0, 0, 160));
    painter.end();
    EXPECT_TRUE(picture.save(QDir(folder).filePath(QStringLiteral("pipette_cursor.png"))));
}
