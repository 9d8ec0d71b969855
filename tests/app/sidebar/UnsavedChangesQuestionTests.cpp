// The question before an action that would drop unsaved work, driven through its real dialogs.

#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>

#include "../ProjectFileFixtures.h"
#include "ModalDialogDriver.h"
#include "kit/Preferences.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/UnsavedChangesQuestion.h"

namespace {

using projectfiles::ProjectFilesTest;

// Drives confirmUnsavedChanges through its real modal dialogs and checks its answer: true lets the
// pending action go on, false stops it. A test brings the project into a known state, queues the
// dialog answers in the order the dialogs will appear, and only then makes the call, which returns
// once they are answered. The shared log then tells which dialogs came up, while the view model
// and the file on disk tell whether anything was saved.
class UnsavedChangesQuestionTest : public ProjectFilesTest {
protected:
    void SetUp() override
    {
        ProjectFilesTest::SetUp();
        Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
    }

    // A picture loaded and saved, then changed (the change is newer than the debounced dirty check).
    void loadSavedThenChange(const QString& pictureName)
    {
        // The order matters: marking as saved sets the state that the later change is compared
        // with. Adding 1 to the layer count makes it differ from whatever the loaded project had.
        loadAndWait(savePicture(projectfiles::blockPicture(160, 120), pictureName));
        vm->markSaved(std::nullopt);
        vm->setKLayers(vm->kLayers() + 1);
        // The flag still says clean here, so a question that trusted it without checking again
        // would let the change be lost.
        ASSERT_FALSE(vm->isDirty()) << "the dirty check has not run yet";
    }

    // Clicks the question's button `name` and remembers the informative text.
    void answerQuestion(const char* name)
    {
        // Call this before confirmUnsavedChanges, which does not return while its question is
        // open. The text is read before the click, because the click ends the dialog.
        answerNextModal<QMessageBox>(
            [this, name](QMessageBox* box) {
                informativeText = box->informativeText();
                box->findChild<QPushButton*>(QString::fromUtf8(name))->click();
            },
            dialogs);
    }

    std::shared_ptr<ModalDialogLog> dialogs = std::make_shared<ModalDialogLog>();
    // Stands for the sizes the window currently shows; a save takes them from here, not from what
    // the view model last received.
    SidebarBoundValues shown;
    QString informativeText;
};

TEST_F(UnsavedChangesQuestionTest, CleanProjectGoesOnWithoutAsking)
{
    EXPECT_TRUE(confirmUnsavedChanges(*vm, nullptr, shown)) << "no picture: nothing to lose";
    loadAndWait(savePicture(projectfiles::blockPicture(160, 120), QStringLiteral("QuestionClean.png")));
    vm->markSaved(std::nullopt);
    EXPECT_TRUE(confirmUnsavedChanges(*vm, nullptr, shown));
    // No answer was queued for either call, so a question would have had nobody to close it.
    EXPECT_EQ(dialogs->shown, 0);
}

TEST_F(UnsavedChangesQuestionTest, RecentChangeIsAskedAboutAndCancelStops)
{
    loadSavedThenChange(QStringLiteral("QuestionRecent.png"));
    answerQuestion("cancel");
    EXPECT_FALSE(confirmUnsavedChanges(*vm, nullptr, shown));
    EXPECT_EQ(dialogs->shown, 1);
    // Without a project file the question names the picture without its ending: QuestionRecent.png
    // becomes QuestionRecent.
    EXPECT_TRUE(informativeText.contains(QStringLiteral("„QuestionRecent“"))) << informativeText.toStdString();
    EXPECT_TRUE(vm->isDirty());
}

TEST_F(UnsavedChangesQuestionTest, ControlDChoosesDontSave)
{
    loadSavedThenChange(QStringLiteral("QuestionDiscard.png"));
    answerNextModal<QMessageBox>(
        [](QMessageBox* box) {
            box->activateWindow();
            (void)QTest::qWaitForWindowActive(box);  // the key click below works either way offscreen
            // The shortcut has to work on the message box itself, without a button being looked up
            // or clicked.
            QTest::keyClick(box, Qt::Key_D, Qt::ControlModifier);
        },
        dialogs);
    // True only means that the action may go on; the project is still dirty because the change was
    // given up, not saved.
    EXPECT_TRUE(confirmUnsavedChanges(*vm, nullptr, shown));
    EXPECT_TRUE(vm->isDirty()) << "nothing was written";
    EXPECT_TRUE(vm->currentProjectURL().isEmpty());
}

TEST_F(UnsavedChangesQuestionTest, SaveWritesTheProjectFileWithoutAPanelAndTheShownSizes)
{
    loadSavedThenChange(QStringLiteral("QuestionLogo.png"));
    const QString file = path(QStringLiteral("Logo.pellmor"));
    // Gives the session a target file that does not exist yet, so saving needs no panel and the
    // question names Logo instead of the picture.
    vm->fileSession().adoptFile(QUrl::fromLocalFile(file));
    // The window shows newer values than the view model last received.
    shown.setMotifWidthMM(321);
    shown.setFrameMarginMM(12);
    answerQuestion("save");
    EXPECT_TRUE(confirmUnsavedChanges(*vm, nullptr, shown));
    EXPECT_EQ(dialogs->objectNames, QStringList{QStringLiteral("unsavedChangesQuestion")}) << "no panel, no error";
    EXPECT_TRUE(informativeText.contains(QStringLiteral("„Logo“"))) << informativeText.toStdString();
    EXPECT_FALSE(vm->isDirty());
    const nlohmann::json document = projectfiles::json(projectfiles::readFile(file));
    // dump() puts no space after the colon, and the search matches a beginning, so 321 and 321.0
    // would both be found.
    EXPECT_NE(document.dump().find("\"motifWidthMM\":321"), std::string::npos) << document.dump();
    EXPECT_DOUBLE_EQ(vm->motifWidthMM(), 321);
    EXPECT_EQ(vm->frameMarginMM(), std::optional<double>(12));
}

TEST_F(UnsavedChangesQuestionTest, SaveWithoutFileProposesTheBaseNameAndADismissedPanelStops)
{
    loadSavedThenChange(QStringLiteral("QuestionPanel.png"));
    QString proposed;
    answerQuestion("save");
    answerNextModal<QFileDialog>(
        [&proposed](QFileDialog* panel) {
            // fileNameEdit is the object name of the name field in Qt's own file dialog. If the
            // field is not found, proposed stays empty and the comparison below fails.
            if (auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) proposed = name->text();
            panel->reject();
        },
        dialogs, 800);
    EXPECT_FALSE(confirmUnsavedChanges(*vm, nullptr, shown));
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(dialogs->objectNames, (QStringList{QStringLiteral("unsavedChangesQuestion"),
                                             QStringLiteral("saveProjectPanel")}))
        << "no error alert after a dismissed panel";
    // The proposal is the picture's base name with the project ending: QuestionPanel.png gives
    // QuestionPanel.pellmor.
    EXPECT_EQ(proposed, QStringLiteral("QuestionPanel.pellmor"));
    EXPECT_TRUE(vm->isDirty());
}

TEST_F(UnsavedChangesQuestionTest, FailedWriteShowsOneErrorAndStops)
{
    loadSavedThenChange(QStringLiteral("QuestionFail.png"));
    // The folder in this path is not created by the test, so the write fails after the user chose
    // to save.
    vm->fileSession().adoptFile(QUrl::fromLocalFile(path(QStringLiteral("missing-folder/Fail.pellmor"))));
    answerQuestion("save");
    QString errorText;
    answerNextModal<QMessageBox>(
        [&errorText](QMessageBox* box) {
            errorText = box->text();
            box->accept();
        },
        dialogs, 800);
    // Choosing save is not enough to go on: after a failed write the action stops and the change
    // stays in memory as unsaved.
    EXPECT_FALSE(confirmUnsavedChanges(*vm, nullptr, shown));
    EXPECT_EQ(dialogs->objectNames, (QStringList{QStringLiteral("unsavedChangesQuestion"),
                                             QStringLiteral("saveFailedAlert")}));
    EXPECT_EQ(errorText, QStringLiteral("Projekt konnte nicht gespeichert werden"));
    EXPECT_TRUE(vm->isDirty());
}

// The question saves through the same routine as the window: a project file that another window wrote
// in the meantime is not overwritten before the user chose, and cancelling there abandons the action.
TEST_F(UnsavedChangesQuestionTest, SaveOverAFileChangedElsewhereAsksAndCancelStops)
{
    loadSavedThenChange(QStringLiteral("QuestionShared.png"));
    const QString file = path(QStringLiteral("Shared.pellmor"));
    // A first real save ties the project to the file in its present state; the foreign content
    // written next is what makes the file differ from it.
    ASSERT_TRUE(vm->saveProject(QUrl::fromLocalFile(file)).written);
    projectfiles::writeFile(file, QByteArray("{\"from\": \"another window\"}"));
    // The save above left nothing unsaved, so a new change is needed for the question to appear.
    vm->setKLayers(vm->kLayers() + 1);
    answerQuestion("save");
    answerNextModal<QMessageBox>([](QMessageBox* box) { box->findChild<QPushButton*>(QStringLiteral("cancel"))->click(); },
                                 dialogs, 800);
    EXPECT_FALSE(confirmUnsavedChanges(*vm, nullptr, shown));
    EXPECT_EQ(dialogs->objectNames, (QStringList{QStringLiteral("unsavedChangesQuestion"),
                                             QStringLiteral("projectFileChangedQuestion")}));
    // The other window's bytes must still be there unchanged, which shows that the conflict
    // question came before any writing.
    EXPECT_EQ(projectfiles::readFile(file), QByteArray("{\"from\": \"another window\"}"));
    EXPECT_TRUE(vm->isDirty());
}

}  // namespace
