// The outline template of a production bundle with the background removed, exported by the real button:
// the layers then cover only the subject, and the outline must follow the part the removal kept.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "../../export/PdfTextReader.h"
#include "../SidebarFixture.h"
#include "../ViewModelTestSupport.h"
#include "kit/SectionStyles.h"
#include "sidebar/HandoverExportBox.h"

namespace {

constexpr int width = 160;
constexpr int height = 120;

// A photo-like subject in the middle half of the picture (where the fake subject finder puts it): a red
// disc on a grey backdrop, the rest of the picture a darker backdrop that the removal takes away.
QImage subjectPicture()
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(70, 90, 110));
    QPainter painter(&picture);
    painter.fillRect(QRect(width / 4, height / 4, width / 2, height / 2), QColor(150, 150, 150));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 30, 30));
    painter.drawEllipse(QPointF(width / 2.0, height / 2.0), 18, 14);
    return picture;
}

TEST(BundleSilhouette, WithTheBackgroundRemovedTheOutlineOfTheKeptSubjectIsWritten)
{
    auto segmenter = std::make_shared<viewmodeltest::FakeSegmenter>();
    SidebarFixture f(segmenter);
    f.vm.setPreflightEnabled(false);
    f.vm.setRemoveBackground(true);
    QTemporaryDir pictures;
    const QUrl picture = viewmodeltest::writePicture(pictures, QStringLiteral("Motiv.png"), subjectPicture());
    f.vm.loadImage(picture, 3, f.vm.bridgeWidth(), 200, false, 0, 0, false, false);
    ASSERT_TRUE(viewmodeltest::settle(f.vm));
    ASSERT_FALSE(f.vm.layers().empty());
    ASSERT_GT(segmenter->calls.load(), 0) << "the background was removed through the subject finder";
    f.bound.setMotifWidthMM(200);

    QTemporaryDir target;
    f.panel->hooks().chooseFolder = [&target](const QString&) { return target.path(); };
    std::vector<QString> alerts;
    f.panel->hooks().showError = [&alerts](const QString& message, const QString&) { alerts.push_back(message); };
    f.show();
    auto* box = f.panel->findChild<HandoverExportBox*>();
    ASSERT_NE(box, nullptr);
    auto* bundleButton = f.find<SectionButton>("productionBundle");
    ASSERT_NE(bundleButton, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bundleButton->isEnabled(); }, 5000)) << "the bundle button";
    QSignalSpy finished(box, &HandoverExportBox::bundleExportFinished);
    QTest::mouseClick(bundleButton, Qt::LeftButton);
    ASSERT_TRUE(!finished.isEmpty() || finished.wait(30000));
    EXPECT_TRUE(alerts.empty()) << alerts.front().toStdString();

    const QDir bundle(target.filePath(f.vm.baseName() + QStringLiteral("_Bundle")));
    EXPECT_TRUE(bundle.exists(f.vm.baseName() + QStringLiteral("_Silhouette.svg"))) << bundle.entryList().join(' ').toStdString();
    EXPECT_TRUE(bundle.exists(f.vm.baseName() + QStringLiteral("_Silhouette.dxf"))) << bundle.entryList().join(' ').toStdString();
    const QStringList sheets = bundle.entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(sheets.size(), 1);
    QFile sheet(bundle.filePath(sheets.front()));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    const std::string text = stencil::exporttest::pdfDrawnText(sheet.readAll().toStdString());
    EXPECT_EQ(text.find("kein Motivumriss gefunden"), std::string::npos) << text;
    EXPECT_NE(text.find("\nUmriss-Schablone\n"), std::string::npos) << "the sheet lists the outline stencil\n" << text;

    QFile outline(bundle.filePath(f.vm.baseName() + QStringLiteral("_Silhouette.svg")));
    ASSERT_TRUE(outline.open(QIODevice::ReadOnly));
    EXPECT_TRUE(outline.readAll().contains("<path")) << "the outline is drawn";
    viewmodeltest::drainBackgroundWork();
}

}  // namespace
