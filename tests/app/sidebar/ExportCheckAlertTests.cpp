// The symbols before the findings of "Jetzt prüfen": each is drawn with a real glyph, and the alert with an
// error, a warning and a note is pictured for a human look.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QTest>

#include "ScreenshotFolder.h"
#include "SidebarFixture.h"
#include "ViewModelTestSupport.h"
#include "sidebar/ModalDialogDriver.h"
#include "viewmodel/PreflightIssue.h"

namespace {

// `text` drawn black on white in the alert's font at a size where a glyph and the empty box of a missing
// one part clearly.
QImage drawnInTheAlertFont(const QString& text)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    QFont font = QApplication::font();
    font.setPixelSize(28);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

// The error symbol (U+26D4) is in few fonts; without one the line starts with the empty box that a
// character no installed font has gets, drawn here with an unassigned code point.
TEST(ExportCheckAlert, EveryFindingSymbolIsDrawnWithARealGlyph)
{
    const QImage blank = drawnInTheAlertFont(QString());
    const QImage missing = drawnInTheAlertFont(QString(QChar(0x0378)) + QChar(0xFE0F));
    for (PreflightIssue::Level level :
         {PreflightIssue::Level::error, PreflightIssue::Level::warning, PreflightIssue::Level::info}) {
        PreflightIssue issue;
        issue.level = level;
        SCOPED_TRACE(issue.symbol().toStdString());
        const QImage symbol = drawnInTheAlertFont(issue.symbol());
        EXPECT_NE(symbol, blank) << "nothing drawn";
        EXPECT_NE(symbol, missing) << "drawn as the box of a missing glyph";
    }
}

// The alert of "Jetzt prüfen" with an empty film (an error), drill holes of 1 mm (a warning) and two
// part-films per film (a note), in both languages.
TEST(ExportCheckAlertScreenshots, AnErrorAWarningAndANote)
{
    const QString folder = screenshotFolder();
    if (folder.isEmpty()) GTEST_SKIP() << "PELLMOR_SCREENSHOT_DIR is not set";
    for (const char* language : {"de", "en"}) {
        SidebarFixture f;
        setStored("showSidebarWerkstatt", true);
        setStored("appLanguage", QString::fromUtf8(language));
        f.vm.setWorkWidth(32);
        f.vm.setWorkHeight(32);
        f.vm.setLayers({viewmodeltest::handMadeLayer(0), viewmodeltest::handMadeLayer(1, 32, 16)});
        f.vm.setSubFoilCount(2);
        f.bound.setMotifWidthMM(200);
        f.bound.setPassmarkTypeHole(true);
        f.bound.setHoleDiameterMM(1);
        f.open(SidebarControlsView::workshopId);
        auto* check = f.find<QAbstractButton>("runExportCheck");
        ASSERT_NE(check, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([check] { return check->isEnabled(); }, 5000));

        auto log = std::make_shared<ModalDialogLog>();
        QString listed;
        bool saved = false;
        const QString path = QDir(folder).filePath(QStringLiteral("export_check_%1.png").arg(QString::fromUtf8(language)));
        answerNextModal<QMessageBox>(
            [&](QMessageBox* alert) {
                listed = alert->informativeText();
                settleForPicture(alert);
                saved = alert->grab().save(path);
                alert->accept();
            },
            log);
        QTest::mouseClick(check, Qt::LeftButton);
        EXPECT_EQ(log->shown, 1);
        EXPECT_TRUE(saved) << path.toStdString();
        for (PreflightIssue::Level level :
             {PreflightIssue::Level::error, PreflightIssue::Level::warning, PreflightIssue::Level::info}) {
            PreflightIssue issue;
            issue.level = level;
            EXPECT_TRUE(listed.contains(issue.symbol())) << listed.toStdString();
        }
        f.panel.reset();
        viewmodeltest::drainBackgroundWork();
    }
    setStored("appLanguage", QStringLiteral("de"));
    Preferences::shared().remove(QStringLiteral("showSidebarWerkstatt"));
}

}  // namespace
