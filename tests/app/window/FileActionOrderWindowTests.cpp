// File actions that overtake one another in the window, by the user's own keys and clicks: a picture chosen
// while another action runs, openings that fail or are cancelled on the canvas, Ctrl+O right after an
// opening, Ctrl+S while a picture or project opens, and File › Open… on a picture. The window ends on one
// project, the next Ctrl+S writes it into its own file only, and the user is asked and told what is so.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

#include "FakeDelay.h"
#include "HeldSegmenter.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "viewmodel/ProjectOpening.h"
#include "window/AlertRecorder.h"
#include "window/MainWindowFixture.h"
#include "viewmodel/WorkPool.h"

namespace {

// A window showing project A, saved to A.pellmor, beside project B in B.pellmor. The subject search is held
// while the test says so, and with it every picture load of both projects (their background removal is
// on); the reading of each opening waits at a gate of its own until the test opens it.
struct OrderWindowFixture : MainWindowFixture {
    OrderWindowFixture()
    {
        for (auto& gate : readingGates) gate = std::make_unique<viewmodeltest::Gate>();
        ProjectOpening::beforeReadingHook() = [this] {
            const int reading = readingsSeen++;
            if (reading < int(readingGates.size())) readingGates[size_t(reading)]->wait();
        };
        segmenter->released = true;
        window = std::make_unique<MainWindow>(nullptr, segmenter);
        window->resize(1440, 900);
        show();
        projectA = folder.filePath(QStringLiteral("A.pellmor"));
        projectB = folder.filePath(QStringLiteral("B.pellmor"));
        damaged = folder.filePath(QStringLiteral("Kaputt.pellmor"));
        brokenPicture = folder.filePath(QStringLiteral("Kaputt.png"));
        pictureP = writePicture(QStringLiteral("BildP.png"), QColor(20, 140, 60));
        for (const auto& [file, bytes] : {std::pair{damaged, QByteArray("{\"version\": ")},
                                          std::pair{brokenPicture, QByteArray("kein Bild")}}) {
            QFile out(file);
            if (out.open(QIODevice::WriteOnly)) out.write(bytes);
        }

        // B, made in a window of its own at another motif width.
        stencil::InMemoryPreferencesStore preferences;
        StencilProjectViewModel maker(preferences, segmenter);
        maker.setRemoveBackground(true);
        maker.loadImage(QUrl::fromLocalFile(writePicture(QStringLiteral("BildB.png"), QColor(230, 180, 20))), 3, 5,
                        200, true, 1, 2, false, false);
        ready = QTest::qWaitFor([&] { return !maker.isComputing() && !maker.layers().empty(); }, 30000);
        if (!ready) return;
        maker.setLayerNames({{QString::fromStdString(maker.layers().front().color.hex()), QStringLiteral("Projekt B")}});
        ready = maker.saveProject(QUrl::fromLocalFile(projectB), bWidthMM).written;

        vm().setRemoveBackground(true);
        window->openPicture(writePicture(QStringLiteral("BildA.png"), QColor(200, 40, 40)));
        ready = ready && QTest::qWaitFor([&] { return !vm().isComputing() && !vm().layers().empty(); }, 30000);
        if (!ready) return;
        vm().setLayerNames({{QString::fromStdString(vm().layers().front().color.hex()), QStringLiteral("Projekt A")}});
        ready = vm().saveProject(QUrl::fromLocalFile(projectA)).written;
        // Whatever the separation of A still searches ahead has ended before the search is held.
        ready = ready && QTest::qWaitFor([&] { return !vm().isSeekingSubject(); }, 30000);
        ready = ready && programWorkPool().waitForDone(30000);
        segmenter->released = false;

        SidebarHooks& hooks = window->sidebar()->hooks();
        hooks.chooseSaveLocation = [this](const QString&, const QString&) {
            ++savePanels;
            return saveLocation;
        };
        hooks.chooseOpenLocation = [this](const QString&) {
            ++openPanels;
            return openLocation;
        };
    }
    ~OrderWindowFixture()
    {
        releaseAll();
        ProjectOpening::beforeReadingHook() = {};
    }

    StencilProjectViewModel& vm() { return window->projectVM(); }

    // A picture of two colours, the second one `accent`.
    QString writePicture(const QString& name, const QColor& accent)
    {
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(QColor(250, 250, 250));
        QPainter painter(&picture);
        painter.fillRect(20, 15, 70, 45, accent);
        painter.end();
        const QString path = folder.filePath(name);
        picture.save(path);
        return path;
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), key, modifiers);
    }
    // The sidebar's "Bild laden" with `picture` chosen; a readable one waits in the subject search.
    void choosePicture(const QString& picture)
    {
        const int searches = segmenter->started;
        window->choosePictureFile = [picture] { return picture; };
        QTest::mouseClick(window->sidebar()->findChild<QAbstractButton*>(QStringLiteral("loadPicture")), Qt::LeftButton);
        if (picture != brokenPicture) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return segmenter->started > searches; }, 30000)) << "not held";
        }
    }
    // Ctrl+O to `project`; a held opening waits before it reads until the gate opens.
    void open(const QString& project, bool held)
    {
        const size_t index = size_t(openingsStarted++);
        ASSERT_LT(index, readingGates.size());
        if (!held) readingGates[index]->open();
        openLocation = project;
        press(Qt::Key_O, Qt::ControlModifier);
        if (held) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return readingGates[index]->waiting() == 1; }, 30000));
        }
    }
    // Ctrl+O to `project`, until its reading has ended: it is applied (its picture load waits in the subject
    // search) or has failed.
    void openToItsEnd(const QString& project)
    {
        open(project, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !vm().isOpeningProject(); }, 30000));
    }
    QAbstractButton* cancelButton() const
    {
        return window->findChild<QAbstractButton*>(QStringLiteral("previewCancelOpening"));
    }
    void clickCancel()
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return cancelButton()->isVisible(); }, 30000));
        QTest::mouseClick(cancelButton(), Qt::LeftButton);
    }
    // Everything held goes on; waits until no file action runs and nothing is computed, and fails the test
    // when that does not come.
    void releaseAll()
    {
        segmenter->released = true;
        for (const auto& gate : readingGates) gate->open();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !vm().isComputing() && vm().fileSession().fileActionInFlight().isEmpty(); }, 30000))
            << "the window's work did not end once everything held went on";
        ASSERT_TRUE(programWorkPool().waitForDone(30000)) << "background work did not end";
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    static QByteArray bytesOf(const QString& file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    static bool holds(const QString& file, const char* text) { return bytesOf(file).contains(text); }

    static constexpr double bWidthMM = 300;
    std::shared_ptr<viewmodeltest::HeldSegmenter> segmenter = std::make_shared<viewmodeltest::HeldSegmenter>();
    std::array<std::unique_ptr<viewmodeltest::Gate>, 4> readingGates;
    std::atomic<int> readingsSeen{0};
    int openingsStarted = 0;
    bool ready = false;
    QString projectA, projectB, damaged, brokenPicture, pictureP;
    QString saveLocation, openLocation;
    int savePanels = 0;
    int openPanels = 0;
};

}  // namespace

// Each order by the user's own clicks and keys; then Ctrl+S. The window never writes one project into another
// one's file: Ctrl+S writes the shown project into its own file, or asks where when it has none.
TEST(FileActionOrderWindow, CtrlSAfterOvertakingActionsWritesTheShownProjectIntoItsOwnFile)
{
    enum class Saved { intoA, intoB, askedWhere };
    struct Case {
        const char* name;
        std::function<void(OrderWindowFixture&)> actions;
        const char* shownBaseName;
        Saved saved;
        // What the user was told along the way, alert by alert (message|details); then by Ctrl+S, nothing.
        QStringList errors;
        QStringList pictureAlerts;
    };
    const auto lines = [](const QStringList& texts) { return texts.join(QLatin1Char('\n')).toStdString(); };
    const QString damagedProject =
        QStringLiteral("Projekt konnte nicht geöffnet werden|Die Projektdatei ist beschädigt oder hat ein unbekanntes "
                       "Format.");
    const std::vector<Case> cases = {
        {"a picture, then an opening that fails",
         [](OrderWindowFixture& f) {
             f.choosePicture(f.pictureP);
             f.openToItsEnd(f.damaged);
         },
         "BildA", Saved::intoA, {damagedProject}, {}},
        {"a picture, then an opening cancelled on the canvas",
         [](OrderWindowFixture& f) {
             f.choosePicture(f.pictureP);
             f.open(f.projectB, true);
             f.clickCancel();
         },
         "BildA", Saved::intoA, {}, {}},
        {"a picture, then an opening that succeeds",
         [](OrderWindowFixture& f) {
             f.choosePicture(f.pictureP);
             f.openToItsEnd(f.projectB);
         },
         "BildB", Saved::intoB, {}, {}},
        {"an opening, then a picture",
         [](OrderWindowFixture& f) {
             f.open(f.projectB, true);
             f.choosePicture(f.pictureP);
         },
         "BildP", Saved::askedWhere, {}, {}},
        {"an opening applied, then a picture that cannot be read",
         [](OrderWindowFixture& f) {
             f.openToItsEnd(f.projectB);
             f.choosePicture(f.brokenPicture);
         },
         "BildA", Saved::askedWhere, {}, {QStringLiteral("Das Bild „Kaputt.png“ konnte nicht geladen werden.")}},
        {"an opening applied, then another cancelled on the canvas",
         [](OrderWindowFixture& f) {
             f.openToItsEnd(f.projectB);
             f.open(f.damaged, true);
             f.clickCancel();
         },
         "BildB", Saved::intoB, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrderWindowFixture f;
        ASSERT_TRUE(f.ready);
        QStringList errors;
        f.window->sidebar()->hooks().showError = [&errors](const QString& message, const QString& details) {
            errors << message + QLatin1Char('|') + details;
        };
        QuestionAnswerer discard("discard");
        // A picture that cannot be read is reported in an alert of its own, closed as a user would.
        QStringList pictureAlerts;
        QTimer pictureAlertCloser;
        QObject::connect(&pictureAlertCloser, &QTimer::timeout, [&pictureAlerts] {
            auto* alert = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!alert || alert->objectName() != QLatin1String("pictureLoadFailedAlert")) return;
            pictureAlerts << alert->text();
            alert->reject();
        });
        pictureAlertCloser.start(20);
        c.actions(f);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(f.releaseAll());
        EXPECT_EQ(f.vm().baseName(), QString::fromUtf8(c.shownBaseName));
        // The picture's alert is shown and closed by the time the work has ended.
        ASSERT_TRUE(QTest::qWaitFor([&] { return pictureAlerts.size() >= c.pictureAlerts.size(); }, 30000))
            << lines(pictureAlerts);
        EXPECT_EQ(lines(pictureAlerts), lines(c.pictureAlerts));
        EXPECT_EQ(lines(errors), lines(c.errors));

        const QByteArray aBefore = f.bytesOf(f.projectA);
        const QByteArray bBefore = f.bytesOf(f.projectB);
        f.saveLocation = f.folder.filePath(QStringLiteral("neu.pellmor"));
        f.press(Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.vm().fileSession().fileActionInFlight().isEmpty(); }, 30000));
        const QString written = c.saved == Saved::intoA   ? f.projectA
                                : c.saved == Saved::intoB ? f.projectB
                                                          : f.saveLocation;
        EXPECT_EQ(f.savePanels, c.saved == Saved::askedWhere ? 1 : 0);
        EXPECT_TRUE(f.holds(written, "\"baseName\"")) << "Ctrl+S wrote nothing into " << written.toStdString();
        EXPECT_TRUE(f.holds(written, c.shownBaseName)) << "the file holds another project than the one shown";
        if (written != f.projectA) {
            EXPECT_EQ(f.bytesOf(f.projectA), aBefore) << "A's file was written over";
        }
        if (written != f.projectB) {
            EXPECT_EQ(f.bytesOf(f.projectB), bBefore) << "B's file was written over";
        }
        EXPECT_TRUE(f.holds(f.projectA, "Projekt A") && !f.holds(f.projectA, "Projekt B"));
        EXPECT_TRUE(f.holds(f.projectB, "Projekt B") && !f.holds(f.projectB, "Projekt A"));
        EXPECT_EQ(lines(errors), lines(c.errors)) << "Ctrl+S told of a failure";
        EXPECT_EQ(lines(pictureAlerts), lines(c.pictureAlerts));
    }
}

// Ctrl+O at once after an opening asks about unsaved changes only when the project shown has some, and the
// question names that project.
TEST(FileActionOrderWindow, CtrlORightAfterAnOpeningAsksOnlyAboutChangesOfTheShownProject)
{
    struct Case {
        const char* name;
        bool restored;  // the opened project has its layer states by the time Ctrl+O is pressed
        bool changed;   // and the user has changed it since
    };
    const std::vector<Case> cases = {
        {"while its layers are being computed", false, false},
        {"once it is whole", true, false},
        {"after a change to it", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrderWindowFixture f;
        ASSERT_TRUE(f.ready);
        f.open(f.projectB, false);
        // The window shows the opened project's sizes once it is applied.
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.window->state().bound.motifWidthMM() == f.bWidthMM; }, 30000));
        if (c.restored) {
            ASSERT_NO_FATAL_FAILURE(f.releaseAll());
            ASSERT_EQ(f.vm().currentProjectURL(), QUrl::fromLocalFile(f.projectB));
        }
        if (c.changed)
            f.vm().setLayerNames({{QString::fromStdString(f.vm().layers().front().color.hex()), QStringLiteral("geändert")}});

        QuestionAnswerer cancel("cancel");
        f.openLocation.clear();
        f.openPanels = 0;
        f.press(Qt::Key_O, Qt::ControlModifier);
        if (c.changed) {
            ASSERT_EQ(cancel.asked(), 1);
            EXPECT_EQ(cancel.texts().constFirst(),
                      QStringLiteral("Änderungen speichern?|Im Projekt „B“ gibt es Änderungen, die noch nicht "
                                     "gespeichert sind."));
            EXPECT_EQ(f.openPanels, 0);
        } else {
            EXPECT_EQ(cancel.asked(), 0) << cancel.texts().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(f.openPanels, 1) << "the open panel was not offered";
        }
        ASSERT_NO_FATAL_FAILURE(f.releaseAll());
        EXPECT_EQ(f.vm().currentProjectURL(), QUrl::fromLocalFile(f.projectB));
        EXPECT_TRUE(f.holds(f.projectB, "Projekt B"));
    }
}

// Ctrl+S while a project opens or a picture loads: the alert says that saving waits for it, not that it
// failed, and nothing is written.
TEST(FileActionOrderWindow, CtrlSWhileAPictureOrProjectOpensSaysThatSavingWaits)
{
    struct Case {
        const char* name;
        std::function<void(OrderWindowFixture&)> start;
        QString alert;
    };
    const std::vector<Case> cases = {
        {"a project opens", [](OrderWindowFixture& f) { f.open(f.projectB, true); },
         QStringLiteral("Das Projekt kann gesichert werden, sobald es geöffnet ist.|Ein Projekt wird noch geöffnet …")},
        {"its picture loads", [](OrderWindowFixture& f) { f.openToItsEnd(f.projectB); },
         QStringLiteral("Das Projekt kann gesichert werden, sobald es geöffnet ist.|Ein Projekt wird noch geöffnet …")},
        {"a picture loads", [](OrderWindowFixture& f) { f.choosePicture(f.pictureP); },
         QStringLiteral("Das Projekt kann gesichert werden, sobald das Bild geladen ist.|Ein Bild wird noch geladen …")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrderWindowFixture f;
        ASSERT_TRUE(f.ready);
        const QByteArray aBefore = f.bytesOf(f.projectA);
        c.start(f);
        if (::testing::Test::HasFatalFailure()) return;
        AlertRecorder alerts;
        f.press(Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(alerts.waitForAlerts(1));
        EXPECT_EQ(f.savePanels, 0);
        EXPECT_EQ(f.bytesOf(f.projectA), aBefore);
        // The held work ends; no further alert comes of the key.
        ASSERT_NO_FATAL_FAILURE(f.releaseAll());
        ASSERT_TRUE(alerts.waitUntilQuiet());
        EXPECT_EQ(alerts.texts(), QStringList{c.alert});
    }
}

// File › Open… (Ctrl+O) takes a picture as the picture button does, whatever its name: it is loaded and starts
// a new project without a file. A project file still opens as a project, and a damaged one is still refused as
// one. The sidebar's "Projekt öffnen" opens projects only: a picture there is no project file.
TEST(FileActionOrderWindow, FileOpenLoadsAPictureAsAPictureAndAProjectAsAProject)
{
    enum class Ends { onPicture, onProject, unchanged };
    struct Case {
        const char* name;
        std::function<QString(OrderWindowFixture&)> file;
        bool sidebarButton;  // "Projekt öffnen" instead of the File menu
        Ends ends;
        const char* shownBaseName;
    };
    const std::vector<Case> cases = {
        {"a PNG picture", [](OrderWindowFixture& f) { return f.pictureP; }, false, Ends::onPicture, "BildP"},
        {"a JPEG picture without a name extension",
         [](OrderWindowFixture& f) {
             QImage photo(90, 60, QImage::Format_RGB32);
             photo.fill(QColor(240, 240, 240));
             QPainter painter(&photo);
             painter.fillRect(10, 10, 50, 35, QColor(30, 60, 200));
             painter.end();
             const QString path = f.folder.filePath(QStringLiteral("Foto"));
             EXPECT_TRUE(photo.save(path, "JPG"));
             return path;
         },
         false, Ends::onPicture, "Foto"},
        {"a project file", [](OrderWindowFixture& f) { return f.projectB; }, false, Ends::onProject, "BildB"},
        {"a damaged project file", [](OrderWindowFixture& f) { return f.damaged; }, false, Ends::unchanged, "BildA"},
        {"a picture in the sidebar's Projekt öffnen", [](OrderWindowFixture& f) { return f.pictureP; }, true,
         Ends::unchanged, "BildA"},
    };
    const QString damagedProject =
        QStringLiteral("Projekt konnte nicht geöffnet werden|Die Projektdatei ist beschädigt oder hat ein unbekanntes "
                       "Format.");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrderWindowFixture f;
        ASSERT_TRUE(f.ready);
        QStringList errors;
        f.window->sidebar()->hooks().showError = [&errors](const QString& message, const QString& details) {
            errors << message + QLatin1Char('|') + details;
        };
        const QByteArray aBefore = f.bytesOf(f.projectA);
        const QString file = c.file(f);
        if (c.sidebarButton) {
            f.readingGates[0]->open();
            f.openLocation = file;
            QTest::mouseClick(f.window->sidebar()->findChild<QAbstractButton*>(QStringLiteral("openProject")),
                              Qt::LeftButton);
        } else {
            ASSERT_NO_FATAL_FAILURE(f.open(file, false));
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.vm().isOpeningProject(); }, 30000));
        ASSERT_NO_FATAL_FAILURE(f.releaseAll());

        EXPECT_EQ(f.openPanels, 1);
        EXPECT_EQ(f.vm().baseName(), QString::fromUtf8(c.shownBaseName));
        EXPECT_FALSE(f.vm().layers().empty());
        switch (c.ends) {
        case Ends::onPicture:
            EXPECT_EQ(f.vm().loadedImageURL(), QUrl::fromLocalFile(file));
            EXPECT_TRUE(f.vm().currentProjectURL().isEmpty()) << "the picture kept the former project's file";
            EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
            break;
        case Ends::onProject:
            EXPECT_EQ(f.vm().currentProjectURL(), QUrl::fromLocalFile(file));
            EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
            break;
        case Ends::unchanged:
            EXPECT_EQ(f.vm().currentProjectURL(), QUrl::fromLocalFile(f.projectA));
            EXPECT_EQ(errors, QStringList{damagedProject});
            break;
        }
        EXPECT_EQ(f.bytesOf(f.projectA), aBefore) << "opening wrote the project shown before";
    }
}
