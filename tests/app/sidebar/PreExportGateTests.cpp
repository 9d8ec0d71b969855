// The check before every export that writes cut files of the open project: the hand-over to a cutting
// program, the production bundle and the tiles. With "Vor dem Export prüfen und warnen" on, errors and
// warnings alike are shown first (errors first) and the user goes on or stops; notes of the info level alone
// ask nothing; with it off, nothing is asked. Clicked as a user does, on the real sidebar.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "../SidebarFixture.h"
#include "../ViewModelTestSupport.h"
#include "kit/Preferences.h"
#include "kit/SectionStyles.h"
#include "sidebar/HandoverExportBox.h"
#include "sidebar/SidebarControls.h"
#include "sidebar/SidebarControlsView.h"

namespace {

using viewmodeltest::handMadeLayer;

enum class GatedExport { handOver, bundle, tiles };
enum class GateFindings { none, infoOnly, warnings, errorAndWarning };
enum class GateAnswer { none, stop, goOn };

struct CutFileGateCase {
    GatedExport exported;
    bool checkOn;
    GateFindings findings;
    GateAnswer answer;
    bool asked;
    bool wentOn;
};

const char* gatedButton(GatedExport exported)
{
    switch (exported) {
    case GatedExport::handOver: return "quickLaunch1";
    case GatedExport::bundle: return "productionBundle";
    case GatedExport::tiles: return "exportTiles";
    }
    return "";
}

class PreExportGateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        f = std::make_unique<SidebarFixture>();
        f->vm.setHandoverFolder(handover.path());
        f->vm.setWorkWidth(32);
        f->vm.setWorkHeight(32);
        f->bound.setMotifWidthMM(200);
        f->panel->hooks().showError = [this](const QString& message, const QString& details) {
            errors << message + QLatin1Char('|') + details;
        };
        // Going on reaches the folder panel, which is left without a folder: nothing is written.
        f->panel->hooks().chooseFolder = [this](const QString&) {
            ++folderQuestions;
            return QString();
        };
        Preferences::shared().setValue(QStringLiteral("showSidebarWerkstatt"), true);
        f->panel->refreshNow();
        f->open(SidebarControlsView::workshopId);
        f->panel->findChild<HandoverExportBox*>()->launch = [this](const QString&, const QUrl&) {
            ++launches;
            return LaunchResult{true, QString()};
        };
    }
    void TearDown() override
    {
        f.reset();
        viewmodeltest::drainBackgroundWork();
        Preferences::shared().remove(QStringLiteral("showSidebarWerkstatt"));
    }

    // The project for a case: two films with something to cut, the second one empty for an error; drill
    // holes of 1 mm for a warning; two part-films per film for a note of the info level. A bed too small for the film makes the tile export's button appear
    // (that finding never concerns tiles); the other exports get a bed the film fits.
    void stage(const CutFileGateCase& c)
    {
        const bool tiles = c.exported == GatedExport::tiles;
        f->vm.setTileBedW(tiles ? 100 : 1000);
        f->vm.setTileBedH(tiles ? 100 : 1000);
        f->vm.setLayers({handMadeLayer(0),
                         c.findings == GateFindings::errorAndWarning ? handMadeLayer(1, 32, 16) : handMadeLayer(1)});
        const bool warn = c.findings == GateFindings::warnings || c.findings == GateFindings::errorAndWarning;
        f->bound.setPassmarkTypeHole(warn);
        f->bound.setHoleDiameterMM(warn ? 1 : 5);
        f->vm.setSubFoilCount(c.findings == GateFindings::infoOnly ? 2 : 1);
        f->vm.setPreflightEnabled(c.checkOn);
        launches = 0;
        folderQuestions = 0;
    }

    std::unique_ptr<SidebarFixture> f;
    QTemporaryDir handover;
    QStringList errors;
    int launches = 0;
    int folderQuestions = 0;
};

TEST_F(PreExportGateTest, WithTheCheckOnEveryCutFileExportShowsErrorsAndWarningsFirst)
{
    std::vector<CutFileGateCase> cases;
    for (GatedExport exported : {GatedExport::handOver, GatedExport::bundle, GatedExport::tiles}) {
        cases.push_back({exported, true, GateFindings::none, GateAnswer::none, false, true});
        // Notes of the info level are no reason to ask: the export goes ahead.
        cases.push_back({exported, true, GateFindings::infoOnly, GateAnswer::none, false, true});
        cases.push_back({exported, true, GateFindings::warnings, GateAnswer::stop, true, false});
        cases.push_back({exported, true, GateFindings::warnings, GateAnswer::goOn, true, true});
        cases.push_back({exported, false, GateFindings::warnings, GateAnswer::none, false, true});
        cases.push_back({exported, true, GateFindings::errorAndWarning, GateAnswer::stop, true, false});
        cases.push_back({exported, true, GateFindings::errorAndWarning, GateAnswer::goOn, true, true});
        cases.push_back({exported, false, GateFindings::errorAndWarning, GateAnswer::none, false, true});
    }
    for (const CutFileGateCase& c : cases) {
        SCOPED_TRACE(std::string(gatedButton(c.exported)) + (c.checkOn ? ", check on" : ", check off") +
                     ", findings " + std::to_string(int(c.findings)) + ", answer " + std::to_string(int(c.answer)));
        stage(c);
        if (c.findings == GateFindings::infoOnly) {
            // The check does find something, and all it finds that concerns this export is of the info level
            // (the bed the tiles case needs is no finding for tiles).
            int notes = 0;
            for (const PreflightIssue& issue : f->vm.preflightIssues(200, f->bound.frameMarginMM(),
                                                                     f->bound.passmarkSizeMM(), false, 5)) {
                if (c.exported == GatedExport::tiles && issue.topic == PreflightIssue::Topic::plotterBed) continue;
                EXPECT_EQ(issue.level, PreflightIssue::Level::info) << issue.text.toStdString();
                ++notes;
            }
            ASSERT_GT(notes, 0);
        }
        auto* button = f->find<SectionButton>(gatedButton(c.exported));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([button] { return button->isVisible() && button->isEnabled(); }, 10000));

        // Every question that shows while the case runs is noted and answered (stop unless told to go on).
        int asked = 0;
        QString objectName, text, listed;
        QStringList buttons;
        QTimer answerer;
        answerer.setInterval(10);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!question || !question->isVisible()) return;
            ++asked;
            objectName = question->objectName();
            text = question->text();
            listed = question->informativeText();
            buttons.clear();
            for (QAbstractButton* shown : question->buttons()) buttons << shown->text();
            const QString name =
                c.answer == GateAnswer::goOn ? QStringLiteral("exportAnyway") : QStringLiteral("cancel");
            if (auto* answer = question->findChild<QPushButton*>(name))
                QTest::mouseClick(answer, Qt::LeftButton);
            else
                question->reject();
        });
        answerer.start();
        QTest::mouseClick(button, Qt::LeftButton);
        answerer.stop();
        const bool wentOn = c.exported == GatedExport::handOver ? launches == 1 : folderQuestions == 1;
        EXPECT_EQ(wentOn, c.wentOn);
        EXPECT_EQ(launches + folderQuestions, wentOn ? 1 : 0);
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        if (!c.asked) {
            EXPECT_EQ(asked, 0) << text.toStdString();
            continue;
        }
        ASSERT_EQ(asked, 1);
        EXPECT_EQ(objectName, QStringLiteral("preflightQuestion"));
        EXPECT_EQ(text, c.findings == GateFindings::warnings
                            ? QStringLiteral("Die Export-Prüfung hat Warnungen gefunden. Trotzdem exportieren?")
                            : QStringLiteral("Die Export-Prüfung hat Fehler gefunden. Trotzdem exportieren?"));
        EXPECT_EQ(buttons.size(), 2);
        EXPECT_TRUE(buttons.contains(QStringLiteral("Trotzdem exportieren"))) << buttons.join(',').toStdString();
        EXPECT_TRUE(buttons.contains(QStringLiteral("Abbrechen"))) << buttons.join(',').toStdString();
        const QStringList lines = listed.split(QLatin1Char('\n'));
        const QString holeWarning =
            QStringLiteral(u"\u2022 Bohrung Ø 1.0 mm ist sehr klein – Passstifte passen evtl. nicht.");
        if (c.findings == GateFindings::warnings) {
            EXPECT_EQ(lines, QStringList{holeWarning});
        } else {
            const QString emptyFilm = QStringLiteral(u"\u2022 Folie 2 ist leer (nichts auszuschneiden).");
            EXPECT_EQ(lines, (QStringList{emptyFilm, holeWarning})) << "errors first";
        }
    }
}

}  // namespace
