// Not a check: saves pictures of the right-hand column for a human look when PELLMOR_SCREENSHOT_DIR
// names a folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QPalette>
#include <QStyleFactory>

#include "ScreenshotFolder.h"
#include "kit/ProgramLook.h"
#include "LayerPanelFixture.h"

namespace {

// Turns the fixture's current state into one picture file: it gives the panel a ground and the
// column's width, shows it, lets it settle and only then grabs it, so the caller sets up the view
// model first.
void save(LayerPanelFixture& f, const QString& folder, const QString& name)
{
    f.panel->setAutoFillBackground(true);
    // Auto-fill paints the palette's Window colour, so the copied palette changes only that role
    // and the panel's other colours stay.
    QPalette ground = f.panel->palette();
    ground.setColor(QPalette::Window, sidebarBackground());
    f.panel->setPalette(ground);
    // As wide as the window's column, which never grows for its content.
    f.panel->setFixedWidth(MainWindow::rightColumnWidth);
    f.show();
    settleForPicture(f.panel.get());
    const QString path = QDir(folder).filePath(name);
    // A picture that cannot be written fails the test without ending it, so the remaining ones are
    // still tried.
    EXPECT_TRUE(f.panel->grab().save(path)) << path.toStdString();
}

TEST(LayerOrderPanelScreenshots, ColumnInGermanAndEnglish)
{
    const QString folder = screenshotFolder();
    if (folder.isEmpty()) GTEST_SKIP() << "PELLMOR_SCREENSHOT_DIR is not set";
    // Three pictures per language, with the code in the name: "de" gives
    // rightcolumn_layers_de.png, so the languages do not overwrite each other.
    for (const char* language : {"de", "en"}) {
        const QString code = QString::fromUtf8(language);
        {
            // Each picture has a fixture of its own, so names, selection and modes set on one view
            // model do not reach the next.
            LayerPanelFixture f(language);
            fixtures::showSeparation(f.vm, fixtures::posterColors());
            f.vm.setLayerNames({{f.hexOf(1), QStringLiteral("Mohnrot")}});
            f.vm.setActiveLayerIndex(1);
            save(f, folder, QStringLiteral("rightcolumn_layers_%1.png").arg(code));
        }
        {
            LayerPanelFixture f(language);
            fixtures::showSeparation(f.vm, fixtures::posterColors());
            f.vm.setIsAdhesive(true);
            // Picks the first and third layers by id; the separation must therefore yield at least
            // three.
            f.vm.setAdhesiveSelection({f.vm.layers()[0].id(), f.vm.layers()[2].id()});
            Preferences::shared().setValue(QStringLiteral("unitInch"), true);
            save(f, folder, QStringLiteral("rightcolumn_adhesive_inch_%1.png").arg(code));
        }
        {
            LayerPanelFixture f(language);
            fixtures::showSeparation(f.vm, {{{30, 32, 40}}});
            f.vm.setIsBleachMode(true);
            f.vm.setSplitMode(false);
            save(f, folder, QStringLiteral("rightcolumn_bleach_%1.png").arg(code));
        }
    }
}

}  // namespace
