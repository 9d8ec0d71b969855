// Closing, quitting and opening a picture ask about unsaved changes; the title's edited mark follows the
// dirty state.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "window/MainWindowFixture.h"

TEST(MainWindowClose, CleanProjectClosesWithoutQuestion)
{
    MainWindowFixture f;
    f.show();
    QuestionAnswerer answerer("cancel");
    EXPECT_TRUE(f.window->close());
    EXPECT_EQ(answerer.asked(), 0);

    // A separated picture that was just saved is clean as well.
    f.show();
    ASSERT_TRUE(f.loadPicture());
    f.window->projectVM().markSaved();
    EXPECT_TRUE(f.window->close());
    EXPECT_EQ(answerer.asked(), 0);
}

TEST(MainWindowClose, DirtyProjectAsksAndCancelKeepsTheWindowOpen)
{
    MainWindowFixture f;
    f.show();
    ASSERT_TRUE(f.loadPicture());
    {
        QuestionAnswerer answerer("cancel");
        EXPECT_FALSE(f.window->close());
        ASSERT_EQ(answerer.asked(), 1);
        EXPECT_TRUE(answerer.texts().front().startsWith(QStringLiteral("Änderungen speichern?|")));
        // Never saved as a project: the question names the picture.
        EXPECT_TRUE(answerer.texts().front().contains(QStringLiteral("„poster“")));
        EXPECT_TRUE(f.window->isVisible());
        EXPECT_TRUE(f.window->projectVM().isDirty());
    }
    {
        QuestionAnswerer answerer("discard");
        EXPECT_TRUE(f.window->close());
        EXPECT_EQ(answerer.asked(), 1);
        EXPECT_FALSE(f.window->isVisible());
        // Nothing was written: the project stays dirty.
        EXPECT_TRUE(f.window->projectVM().isDirty());
    }
}

TEST(MainWindowClose, QuitAsksTheShownWindowOnly)
{
    MainWindowFixture f;
    // Never shown: nothing to ask, the program may end at once.
    EXPECT_FALSE(bool(quitConfirmationHook()));

    f.show();
    ASSERT_TRUE(bool(quitConfirmationHook()));
    ASSERT_TRUE(f.loadPicture());
    QuestionAnswerer cancel("cancel");
    EXPECT_FALSE(quitConfirmationHook()());
    EXPECT_EQ(cancel.asked(), 1);
    EXPECT_TRUE(f.window->isVisible());
}

TEST(MainWindowClose, ChangeOfTheLastSecondIsAskedAbout)
{
    MainWindowFixture f;
    f.show();
    ASSERT_TRUE(f.loadPicture());
    f.window->projectVM().markSaved();
    // Closed right after a change, before the delayed dirty check ran.
    f.window->projectVM().setSplitMode(!f.window->projectVM().splitMode());
    QuestionAnswerer answerer("cancel");
    EXPECT_FALSE(f.window->close());
    EXPECT_EQ(answerer.asked(), 1);
}

TEST(MainWindowClose, TitleMarkFollowsTheDirtyStateAfterASecond)
{
    MainWindowFixture f;
    f.show();
    EXPECT_TRUE(f.window->windowTitle().contains(QStringLiteral("[*]")));
    EXPECT_FALSE(f.window->isWindowModified());
    ASSERT_TRUE(f.loadPicture());
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.window->isWindowModified(); }, 3000));

    f.window->projectVM().markSaved();
    EXPECT_FALSE(f.window->isWindowModified());

    f.window->projectVM().setSplitMode(!f.window->projectVM().splitMode());
    // The write's queued notifications run, the delayed check (a timer) does not.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(f.window->projectVM().dirtyCheckDebounce().isActive());
    EXPECT_FALSE(f.window->isWindowModified()) << "the mark follows the delayed dirty check, not every write";
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.window->isWindowModified(); }, 1500));

    f.window->projectVM().setSplitMode(!f.window->projectVM().splitMode());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.window->isWindowModified(); }, 2500));
}

TEST(MainWindowOpenPicture, DirtyProjectIsAskedAboutBeforeTheFileDialog)
{
    MainWindowFixture f;
    f.show();
    int dialogs = 0;
    int questionsBeforeDialog = -1;
    std::unique_ptr<QuestionAnswerer> answerer;
    f.window->choosePictureFile = [&] {
        ++dialogs;
        questionsBeforeDialog = answerer ? answerer->asked() : 0;
        return QString();  // the user cancels the dialog
    };

    // Clean (no picture): straight to the dialog.
    f.window->pickImage();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(questionsBeforeDialog, 0);

    ASSERT_TRUE(f.loadPicture());
    const QUrl pictureBefore = f.window->projectVM().loadedImageURL();
    answerer = std::make_unique<QuestionAnswerer>("cancel");
    f.window->pickImage();
    EXPECT_EQ(answerer->asked(), 1);
    EXPECT_EQ(dialogs, 1) << "cancelled question: no dialog";

    answerer = std::make_unique<QuestionAnswerer>("discard");
    f.window->pickImage();
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(questionsBeforeDialog, 1);
    // A cancelled dialog changes nothing.
    EXPECT_EQ(f.window->projectVM().loadedImageURL(), pictureBefore);
}

TEST(MainWindowOpenPicture, ChosenPictureStartsANewProject)
{
    MainWindowFixture f;
    f.show();
    f.window->projectVM().fileSession().adoptFile(QUrl::fromLocalFile(f.folder.filePath(QStringLiteral("old.pellmor"))));
    const QString picture = f.writePicture(QStringLiteral("second.png"));
    f.window->choosePictureFile = [&] { return picture; };
    f.window->pickImage();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !f.window->projectVM().layers().empty(); }, 30000));
    EXPECT_EQ(f.window->projectVM().baseName(), QStringLiteral("second"));
    // The old project file is forgotten once the new picture has been read.
    EXPECT_TRUE(f.window->projectVM().currentProjectURL().isEmpty());
}
