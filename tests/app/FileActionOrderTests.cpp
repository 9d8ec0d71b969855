// File actions that overtake one another on the view model: a picture that starts a new project, openings
// that succeed, fail or are cancelled, in every order that matters. Whatever the order, the window ends on
// one project: the file it holds (if any) is the file of the project it shows, and the next save writes the
// shown project into that file alone.

#include "ProjectFileFixtures.h"

#include "FakeDelay.h"
#include "HeldSegmenter.h"

#include <QSignalSpy>
#include <QThreadPool>

#include <array>
#include <atomic>
#include <functional>

#include "viewmodel/ProjectOpening.h"
#include "viewmodel/WorkPool.h"

using namespace projectfiles;

namespace {

class FileActionOrderTest : public ProjectFilesTest {
protected:
    void SetUp() override
    {
        ProjectFilesTest::SetUp();
        for (auto& gate : readingGates) gate = std::make_unique<viewmodeltest::Gate>();
        pictureA = savePicture(blockPicture(120, 80), QStringLiteral("BildA.png"));
        pictureP = savePicture(viewmodeltest::threeColourPicture(), QStringLiteral("BildP.png"));
        brokenPicture = QUrl::fromLocalFile(path(QStringLiteral("Kaputt.png")));
        writeFile(brokenPicture.toLocalFile(), QByteArray("kein Bild"));
        damaged = QUrl::fromLocalFile(path(QStringLiteral("Kaputt.pellmor")));
        writeFile(damaged.toLocalFile(), QByteArray("{\"version\": "));
        projectA = QUrl::fromLocalFile(path(QStringLiteral("A.pellmor")));
        projectB = QUrl::fromLocalFile(path(QStringLiteral("B.pellmor")));

        // Project B in a window of its own: its picture, its name, and the background removal on, so that
        // its opening's picture load waits for the held subject search.
        StencilProjectViewModel maker(preferences, segmenter);
        const QUrl pictureB = savePicture(viewmodeltest::twoColourPicture(), QStringLiteral("BildB.png"));
        maker.loadImage(pictureB, 3, 5, 200, true, 1, 2, false, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !maker.isComputing() && !maker.layers().empty(); }, 30000));
        maker.setLayerNames({{QString::fromStdString(maker.layers().front().color.hex()), QStringLiteral("Projekt B")}});
        maker.setRemoveBackground(true);
        ASSERT_TRUE(maker.saveProject(projectB).written);

        ProjectOpening::beforeReadingHook() = [this] {
            const int reading = readingsSeen++;
            if (reading < int(readingGates.size())) readingGates[size_t(reading)]->wait();
        };
    }
    void TearDown() override
    {
        endHeldWork();
        ProjectOpening::beforeReadingHook() = {};
    }
    void endHeldWork()
    {
        segmenter->released = true;
        for (const auto& gate : readingGates) gate->open();
        programWorkPool().waitForDone();
    }

    // A fresh window showing project A, saved to its file; the background removal is on, so that a picture
    // load waits in the held subject search until the test releases it.
    void showProjectA()
    {
        endHeldWork();
        for (auto& gate : readingGates) gate = std::make_unique<viewmodeltest::Gate>();
        readingsSeen = 0;
        openingsStarted = 0;
        vm = std::make_unique<StencilProjectViewModel>(preferences, segmenter);
        vm->setRemoveBackground(true);
        loadAndWait(pictureA);
        vm->setLayerNames({{QString::fromStdString(vm->layers().front().color.hex()), QStringLiteral("Projekt A")}});
        ASSERT_TRUE(vm->saveProject(projectA).written);
        segmenter->released = false;
        opened = std::make_unique<QSignalSpy>(vm.get(), &StencilProjectViewModel::projectOpened);
        failed = std::make_unique<QSignalSpy>(vm.get(), &StencilProjectViewModel::projectOpenFailed);
    }

    // As the window starts a new project with a picture. A readable one waits in the subject search.
    void choosePicture(const QUrl& picture)
    {
        const int searches = segmenter->started;
        ASSERT_TRUE(vm->fileSession().startProjectFromPicture(picture));
        vm->loadImage(picture, 3, 5, 200, true, 1, 2, false, false);
        if (picture != brokenPicture) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return segmenter->started > searches; }, 30000)) << "not held";
        }
    }
    enum class Reading { held, passes };
    // Opens `project` in the background; a held opening waits before it reads until the test's end.
    void openFile(const QUrl& project, Reading reading)
    {
        const size_t index = size_t(openingsStarted++);
        ASSERT_LT(index, readingGates.size());
        if (reading == Reading::passes) readingGates[index]->open();
        ASSERT_TRUE(vm->openProject(project));
        if (reading == Reading::held) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return readingGates[index]->waiting() == 1; }, 30000));
        }
    }
    // An opening of `project` whose reading passes, until it is applied (its picture load then waits in the
    // subject search) or has failed.
    void openFileToItsEnd(const QUrl& project)
    {
        const qsizetype ends = opened->count() + failed->count();
        openFile(project, Reading::passes);
        ASSERT_TRUE(QTest::qWaitFor([&] { return opened->count() + failed->count() > ends; }, 30000));
    }
    // Everything held goes on; waits until every action has ended.
    void releaseAll()
    {
        segmenter->released = true;
        for (const auto& gate : readingGates) gate->open();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !vm->isComputing() && !vm->fileSession().isOpeningInFlight() && !vm->isOpeningProject(); },
            30000));
        programWorkPool().waitForDone();
        // Whatever a cancelled action could still deliver is delivered by now.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    static std::string firstName(const QUrl& project)
    {
        const nlohmann::json names = json(readFile(project.toLocalFile())).value("layerNames", nlohmann::json::object());
        return names.empty() ? std::string() : names.begin()->get<std::string>();
    }

    std::shared_ptr<viewmodeltest::HeldSegmenter> segmenter = std::make_shared<viewmodeltest::HeldSegmenter>();
    // One gate for each opening's reading, in the order they start.
    std::array<std::unique_ptr<viewmodeltest::Gate>, 4> readingGates;
    std::atomic<int> readingsSeen{0};
    int openingsStarted = 0;
    std::unique_ptr<QSignalSpy> opened;
    std::unique_ptr<QSignalSpy> failed;
    QUrl pictureA, pictureP, brokenPicture, damaged, projectA, projectB;
};

}  // namespace

TEST_F(FileActionOrderTest, TheWindowEndsOnOneProjectWhateverTheOrder)
{
    using Reading = FileActionOrderTest::Reading;
    struct Case {
        const char* name;
        std::function<void()> actions;
        QString baseName;  // of the project shown at the end
        QUrl file;         // the file it holds; empty: none
    };
    const QUrl none;
    const std::vector<Case> cases = {
        {"a picture, then an opening that fails",
         [&] {
             choosePicture(pictureP);
             openFileToItsEnd(damaged);
         },
         QStringLiteral("BildA"), projectA},
        {"a picture, then an opening that is cancelled",
         [&] {
             choosePicture(pictureP);
             openFile(projectB, Reading::held);
             vm->fileSession().cancelOpening();
         },
         QStringLiteral("BildA"), projectA},
        {"a picture, then damaged bytes opened",
         [&] {
             choosePicture(pictureP);
             EXPECT_TRUE(vm->loadProject(QByteArray("{\"version\": "), damaged).has_value());
         },
         QStringLiteral("BildA"), projectA},
        {"a picture, then an opening that succeeds",
         [&] {
             choosePicture(pictureP);
             openFileToItsEnd(projectB);
         },
         QStringLiteral("BildB"), projectB},
        {"an opening, then a picture", [&] {
             openFile(projectB, Reading::held);
             choosePicture(pictureP);
         },
         QStringLiteral("BildP"), none},
        {"an opening, then a picture that cannot be read",
         [&] {
             openFile(projectB, Reading::held);
             choosePicture(brokenPicture);
         },
         QStringLiteral("BildA"), projectA},
        {"an opening applied, then a picture",
         [&] {
             openFileToItsEnd(projectB);
             choosePicture(pictureP);
         },
         QStringLiteral("BildP"), none},
        // The opened project's settings and names are shown on A's layers, and never become whole.
        {"an opening applied, then a picture that cannot be read",
         [&] {
             openFileToItsEnd(projectB);
             choosePicture(brokenPicture);
         },
         QStringLiteral("BildA"), none},
        {"an opening, then another that fails",
         [&] {
             openFile(projectB, Reading::held);
             openFileToItsEnd(damaged);
         },
         QStringLiteral("BildA"), projectA},
        {"an opening, then another that succeeds",
         [&] {
             openFile(damaged, Reading::held);
             openFileToItsEnd(projectB);
         },
         QStringLiteral("BildB"), projectB},
        {"an opening applied, then another that fails",
         [&] {
             openFileToItsEnd(projectB);
             openFileToItsEnd(damaged);
         },
         QStringLiteral("BildB"), projectB},
        {"an opening applied, then another that is cancelled",
         [&] {
             openFileToItsEnd(projectB);
             openFile(damaged, Reading::held);
             vm->fileSession().cancelOpening();
         },
         QStringLiteral("BildB"), projectB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showProjectA();
        if (HasFatalFailure()) return;
        c.actions();
        if (HasFatalFailure()) return;
        releaseAll();

        EXPECT_EQ(vm->baseName(), c.baseName);
        EXPECT_EQ(vm->currentProjectURL(), c.file);
        if (!vm->currentProjectURL().isEmpty()) {
            // The next save writes what is shown into its own file.
            ASSERT_TRUE(vm->saveProject(vm->currentProjectURL()).written);
            const nlohmann::json saved = json(readFile(vm->currentProjectURL().toLocalFile()));
            EXPECT_EQ(saved.value("baseName", std::string()), vm->baseName().toStdString());
            std::map<std::string, std::string> shownNames;
            for (const auto& [hex, name] : vm->layerNames()) shownNames[hex.toStdString()] = name.toStdString();
            using NameMap = std::map<std::string, std::string>;
            EXPECT_EQ(saved.value("layerNames", nlohmann::json::object()).get<NameMap>(), shownNames);
        }
        EXPECT_EQ(firstName(projectA), "Projekt A") << "project A's file holds another project";
        EXPECT_EQ(firstName(projectB), "Projekt B") << "project B's file holds another project";
    }
}
