// The File menu and saving from the window: open, save and save as with their keys through the sidebar's
// routines, the question before writing over a file changed elsewhere, a save that lost the picture, the
// project panels' filters, safe proposed names, and the crash copy's trouble in the status line.

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QDir>
#include <QFile>
#include <limits>

#include "../sidebar/ModalDialogDriver.h"
#include "MainWindowFixture.h"
#include "sidebar/SidebarBoundValues.h"
#include "sidebar/SidebarControlsView.h"
#include "sidebar/UnsavedChangesQuestion.h"

namespace {

constexpr int separationWait = 30000;

// A window with a separated picture whose panels answer from the test.
struct FileMenuFixture : MainWindowFixture {
    FileMenuFixture()
    {
        show();
        loaded = loadPicture();
        SidebarHooks& hooks = window->sidebar()->hooks();
        hooks.chooseSaveLocation = [this](const QString&, const QString& proposed) {
            proposals << proposed;
            return saveLocation;
        };
        hooks.chooseOpenLocation = [this](const QString&) {
            ++openPanels;
            return QString();
        };
        hooks.showError = [this](const QString& message, const QString& details) {
            errors << message + QLatin1Char('|') + details;
        };
    }

    StencilProjectViewModel& vm() { return window->projectVM(); }

    // The keys as a user presses them, anywhere in the active window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), key, modifiers);
    }

    // An edit the saved file does not hold yet.
    void edit(const QString& layerName)
    {
        const QString hex = QString::fromStdString(vm().layers().front().color.hex());
        vm().setLayerNames({{hex, layerName}});
        vm().updateDirtyNow();
    }

    static QByteArray read(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    static void write(const QString& file, const QByteArray& bytes)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    }
    // The file holds a project document with `layerName` in it.
    static bool holds(const QString& file, const QString& layerName)
    {
        const QByteArray bytes = read(file);
        return bytes.startsWith('{') && bytes.contains(layerName.toUtf8());
    }

    bool loaded = false;
    QString saveLocation;
    QStringList proposals;
    int openPanels = 0;
    QStringList errors;
};

TEST(MainWindowFileMenu, HoldsOpenSaveAndSaveAsWithTheirKeys)
{
    MainWindowFixture f;
    MainWindow& window = *f.window;
    const QList<QAction*> actions = window.fileMenu()->actions();
    ASSERT_GE(actions.size(), 4);
    EXPECT_EQ(actions.mid(0, 3), (QList<QAction*>{window.openProjectAction(), window.saveProjectAction(),
                                                  window.saveProjectAsAction()}));
    EXPECT_TRUE(actions.at(3)->isSeparator());
    EXPECT_EQ(window.openProjectAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_O));
    EXPECT_EQ(window.saveProjectAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
    EXPECT_EQ(window.saveProjectAsAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));

    struct Texts {
        const char* language;
        QStringList expected;
    };
    for (const Texts& texts : {Texts{"de", {QStringLiteral("Datei"), QStringLiteral("Öffnen …"),
                                            QStringLiteral("Sichern"), QStringLiteral("Sichern unter …")}},
                               Texts{"en", {QStringLiteral("File"), QStringLiteral("Open…"), QStringLiteral("Save"),
                                            QStringLiteral("Save As…")}}}) {
        SCOPED_TRACE(texts.language);
        Preferences::shared().setValue(QStringLiteral("appLanguage"), QString::fromUtf8(texts.language));
        EXPECT_EQ((QStringList{window.fileMenu()->title(), window.openProjectAction()->text(),
                               window.saveProjectAction()->text(), window.saveProjectAsAction()->text()}),
                  texts.expected);
    }
}

// Ctrl+S writes the project's own file once it has one and asks only before; Ctrl+Shift+S always asks.
TEST(MainWindowFileMenu, ControlSSavesToTheProjectsFileAndControlShiftSAsks)
{
    FileMenuFixture f;
    ASSERT_TRUE(f.loaded);
    const QString first = f.folder.filePath(QStringLiteral("erstes.pellmor"));
    f.saveLocation = first;
    f.press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(first); }, separationWait)) << "a project without a file asks";
    EXPECT_EQ(f.proposals.size(), 1);
    EXPECT_EQ(f.vm().currentProjectURL(), QUrl::fromLocalFile(first));
    EXPECT_FALSE(f.vm().isDirty());

    f.edit(QStringLiteral("Himmel"));
    ASSERT_TRUE(f.vm().isDirty());
    f.press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.holds(first, QStringLiteral("Himmel")); }, separationWait));
    EXPECT_EQ(f.proposals.size(), 1) << "no panel for a project that has its file";
    EXPECT_FALSE(f.vm().isDirty());

    const QString second = f.folder.filePath(QStringLiteral("zweites.pellmor"));
    f.saveLocation = second;
    f.press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.holds(second, QStringLiteral("Himmel")); }, separationWait));
    EXPECT_EQ(f.proposals.size(), 2);
    EXPECT_EQ(f.vm().currentProjectURL(), QUrl::fromLocalFile(second));
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(QLatin1Char('\n')).toStdString();
}

TEST(MainWindowFileMenu, ControlOOpensThroughTheSidebarsRoutine)
{
    FileMenuFixture f;
    ASSERT_TRUE(f.loaded);
    f.vm().markSaved();
    f.press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.openPanels == 1; }, separationWait));
}

// Another window saved the same project file in the meantime: nothing is written over it before the user
// has chosen, and each of the three answers does what it says.
TEST(MainWindowFileMenu, SavingOverAFileChangedElsewhereAsksFirst)
{
    FileMenuFixture f;
    ASSERT_TRUE(f.loaded);
    const QString project = f.folder.filePath(QStringLiteral("gemeinsam.pellmor"));
    f.saveLocation = project;
    f.press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(project); }, separationWait));
    const QByteArray theirs = "{\"written by\": \"the other window\"}";
    f.write(project, theirs);
    f.edit(QStringLiteral("Meer"));

    struct Answer {
        const char* button;
        QString title, text;
    };
    const auto answerWith = [](Answer& answer) {
        answerNextModal<QMessageBox>([&answer](QMessageBox* box) {
            if (box->objectName() != QLatin1String("projectFileChangedQuestion")) return box->reject();
            answer.title = box->windowTitle();
            answer.text = box->text();
            box->findChild<QPushButton*>(QString::fromUtf8(answer.button))->click();
        });
    };

    Answer cancel{"cancel", {}, {}};
    answerWith(cancel);
    f.press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cancel.title.isEmpty(); }, separationWait)) << "nothing was asked";
    EXPECT_EQ(cancel.title, QStringLiteral("Pellmor Studio"));
    EXPECT_TRUE(cancel.text.contains(QStringLiteral("„gemeinsam.pellmor“"))) << cancel.text.toStdString();
    EXPECT_EQ(f.read(project), theirs);
    EXPECT_TRUE(f.vm().isDirty());

    const QString elsewhere = f.folder.filePath(QStringLiteral("meins.pellmor"));
    f.saveLocation = elsewhere;
    Answer saveElsewhere{"saveElsewhere", {}, {}};
    answerWith(saveElsewhere);
    f.press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.holds(elsewhere, QStringLiteral("Meer")); }, separationWait));
    EXPECT_EQ(f.read(project), theirs);
    EXPECT_EQ(f.vm().currentProjectURL(), QUrl::fromLocalFile(elsewhere));

    f.write(elsewhere, theirs);
    f.edit(QStringLiteral("Strand"));
    Answer overwrite{"overwrite", {}, {}};
    answerWith(overwrite);
    f.press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.holds(elsewhere, QStringLiteral("Strand")); }, separationWait));
    EXPECT_FALSE(f.vm().isDirty());
    EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(QLatin1Char('\n')).toStdString();
}

// The picture's file went away after opening: the sidebar's button and Ctrl+S write what they can, say
// that the picture is missing, and leave the project unsaved.
TEST(MainWindowFileMenu, ASaveWithoutThePictureNeverCountsAsSaved)
{
    FileMenuFixture f;
    ASSERT_TRUE(f.loaded);
    ASSERT_TRUE(QFile::remove(f.folder.filePath(QStringLiteral("poster.png"))));
    f.saveLocation = f.folder.filePath(QStringLiteral("ohne Bild.pellmor"));
    auto* button = f.window->sidebar()->findChild<QAbstractButton*>(QStringLiteral("saveProject"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, separationWait));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.errors.size() == 1; }, separationWait));
    EXPECT_TRUE(f.errors.at(0).startsWith(QStringLiteral("Projekt ohne Bild gespeichert|"))) << f.errors.at(0).toStdString();
    EXPECT_TRUE(QFile::exists(f.saveLocation));
    EXPECT_TRUE(f.vm().isDirty());

    f.press(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.errors.size() == 2; }, separationWait));
    EXPECT_TRUE(f.errors.at(1).startsWith(QStringLiteral("Projekt ohne Bild gespeichert|")));
    EXPECT_TRUE(f.vm().isDirty());
}

// The project panels offer project files first and every file second.
TEST(MainWindowFileMenu, ProjectPanelsFilterProjectFilesFirst)
{
    MainWindowFixture f;
    f.show();
    SidebarHooks& hooks = f.window->sidebar()->hooks();
    const QStringList expected{QStringLiteral("Pellmor-Projekt (*.pellmor)"), QStringLiteral("Alle Dateien (*)")};
    const std::vector<std::pair<const char*, std::function<void()>>> panels{
        {"open", [&] { hooks.chooseOpenLocation(QStringLiteral("Open")); }},
        {"save", [&] { hooks.chooseSaveLocation(QStringLiteral("Save"), QStringLiteral("motif.pellmor")); }},
        {"question", [&] { saveProjectFromPrompt(f.window->projectVM(), f.window.get(), f.window->state().bound); }},
    };
    for (const auto& [name, open] : panels) {
        SCOPED_TRACE(name);
        QStringList filters;
        answerNextModal<QFileDialog>([&filters](QFileDialog* panel) {
            filters = panel->nameFilters();
            panel->reject();
        });
        open();
        EXPECT_EQ(filters, expected);
    }
}

// A name taken from a picture's file never steers a save panel elsewhere nor shows as something else.
TEST(MainWindowFileMenu, SavePanelsProposeSafeNames)
{
    FileMenuFixture f;
    ASSERT_TRUE(f.loaded);
    const QStringList names{QStringLiteral("Poster") + QChar(0x202E) + QStringLiteral("gnp.exe"),
                            QStringLiteral("../../.config/autostart/Poster"), QStringLiteral("Zeile\nzwei")};
    const auto safe = [](const QString& proposal) {
        return !proposal.contains(QLatin1Char('/')) && !proposal.contains(QLatin1Char('\n')) &&
               !proposal.contains(QChar(0x202E)) && proposal.endsWith(QStringLiteral(".pellmor"));
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        f.vm().setBaseName(name);
        f.vm().fileSession().forgetFile();
        f.proposals.clear();
        f.saveLocation.clear();
        auto* button = f.window->sidebar()->findChild<QAbstractButton*>(QStringLiteral("saveProject"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, separationWait));
        QTest::mouseClick(button, Qt::LeftButton);
        f.press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.proposals.size() == 2; }, separationWait));
        for (const QString& proposal : f.proposals) EXPECT_TRUE(safe(proposal)) << proposal.toStdString();

        QString proposed;
        answerNextModal<QFileDialog>([&proposed](QFileDialog* panel) {
            if (auto* edit = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) proposed = edit->text();
            panel->reject();
        });
        saveProjectFromPrompt(f.vm(), f.window.get(), f.window->state().bound);
        EXPECT_TRUE(safe(proposed)) << proposed.toStdString();
    }
}

// A crash copy that could not be written shows in the window's status line until the next one is written:
// the reason first and whole, then the file or folder once, shortened in the middle where the line is short.
TEST(MainWindowFileMenu, TheCrashCopysTroubleShowsInTheStatusLine)
{
    FileMenuFixture f;
    ASSERT_TRUE(f.loaded);
    auto* line = f.window->findChild<QLabel*>(QStringLiteral("autoSaveProblem"));
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->isVisible());
    const auto fits = [line] { return line->fontMetrics().horizontalAdvance(line->text()) <= line->contentsRect().width(); };

    f.vm().setLastMotifWidthMM(std::numeric_limits<double>::quiet_NaN());
    f.vm().performAutoSave();
    const QString file = QDir::toNativeSeparators(f.vm().autosaveURL());
    const QString reason = QStringLiteral("Automatische Sicherung nicht geschrieben: Das Projekt enthält einen ungültigen Wert.");
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->isVisible() && line->text() == reason + QStringLiteral(" – ") + file; },
                                separationWait))
        << line->text().toStdString();
    EXPECT_TRUE(fits());

    // A crash copy with a long name: at 1440 px and at 1280 px the reason stands whole and the path is
    // named once, its middle left out.
    f.vm().setBaseName(QString(150, QLatin1Char('d')));
    for (const int width : {1440, 1280}) {
        SCOPED_TRACE(width);
        f.window->resize(width, 800);
        f.vm().writeAutoSave();
        EXPECT_TRUE(QTest::qWaitFor([&] { return line->text().startsWith(reason + QStringLiteral(" – ")) && fits(); },
                                    separationWait))
            << line->text().toStdString();
        // After the reason only the path, its start and its end around one "…".
        const QString path = QDir::toNativeSeparators(f.vm().autosaveURL());
        const QString rest = line->text().mid(reason.size() + 3);
        const qsizetype cut = rest.indexOf(QStringLiteral("…"));
        ASSERT_GT(cut, 0) << line->text().toStdString();
        EXPECT_EQ(rest.count(QStringLiteral("…")), 1);
        EXPECT_TRUE(path.startsWith(rest.left(cut)) && path.endsWith(rest.mid(cut + 1))) << rest.toStdString();
        EXPECT_TRUE(line->toolTip().contains(path));
    }
    f.vm().setBaseName(QStringLiteral("motif"));

    f.vm().performAutoSave(200);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !line->isVisible() && line->text().isEmpty(); }, separationWait));
    QFile::remove(f.vm().autosaveURL());
}

}  // namespace
