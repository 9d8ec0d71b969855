// Opening a project through the window's open button: a file that fails anywhere leaves the open project
// exactly as it was and nothing it carried on disk; the opening runs in the background, the canvas says so
// and offers to cancel it, and the window keeps answering; memory running out on the way is reported.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include "ChildTestRun.h"
#include "FakeDelay.h"
#include "StencilCore/model/ProjectFileDecoder.h"
#include "StencilCore/model/ProjectPictureFiles.h"
#include "StencilCore/model/StencilProjectDocument.h"
#include "sidebar/SidebarBoundValues.h"
#include "viewmodel/ProjectOpening.h"
#include "sidebar/SidebarControlsView.h"
#include "window/AlertRecorder.h"
#include "window/MainWindowFixture.h"
#include "window/PreviewCanvas.h"
#include "viewmodel/WorkPool.h"

using testsupport::ChildTestRun;

namespace {

// What the user sees of the open project and what the next save would write.
struct OpenState {
    QUrl picture;
    QUrl projectFile;
    QString baseName;
    // Compared instead of the layers themselves: an equal revision means they were not replaced,
    // even by layers that look the same.
    int64_t layersRevision = 0;
    std::map<QString, QString> layerNames;
    double motifWidthMM = 0;
    std::optional<double> frameMarginMM;
    // The sidebar holds its own copy of the sizes apart from the view model's, so an opening could
    // change one and not the other; both are compared.
    double shownMotifWidthMM = 0;
    double shownFrameMarginMM = 0;
    int substrate = 0;
    bool dirty = false;
    std::optional<QByteArray> document;  // the project as it would be saved
};

// Copies everything out, so the result stays as it was while the window changes. The braces fill
// OpenState by position: a field added or moved there must be added or moved here too.
OpenState stateOf(MainWindow& window)
{
    StencilProjectViewModel& vm = window.projectVM();
    const SidebarBoundValues& bound = window.state().bound;
    return {vm.loadedImageURL(), vm.currentProjectURL(), vm.baseName(), vm.layersRevision(), vm.layerNames(),
            vm.motifWidthMM(), vm.frameMarginMM(), bound.motifWidthMM(), bound.frameMarginMM(),
            int(vm.substrate()), vm.isDirty(), vm.exportProjectDocument(vm.motifWidthMM(), vm.frameMarginMM(), false)};
}

// Call it only once the opening has ended, since it also expects the view model to be idle. The
// checks do not stop at the first difference, so one run names each value that was taken over.
void expectUnchanged(const OpenState& before, MainWindow& window)
{
    const OpenState now = stateOf(window);
    EXPECT_EQ(now.picture, before.picture) << "the shown picture changed";
    EXPECT_EQ(now.projectFile, before.projectFile) << "the project's file changed";
    EXPECT_EQ(now.baseName, before.baseName);
    EXPECT_EQ(now.layersRevision, before.layersRevision) << "the layers were replaced";
    EXPECT_EQ(now.layerNames, before.layerNames) << "layer names were taken over";
    EXPECT_EQ(now.motifWidthMM, before.motifWidthMM) << "the motif width was taken over";
    EXPECT_EQ(now.frameMarginMM, before.frameMarginMM);
    EXPECT_EQ(now.shownMotifWidthMM, before.shownMotifWidthMM) << "the shown motif width was taken over";
    EXPECT_EQ(now.shownFrameMarginMM, before.shownFrameMarginMM);
    EXPECT_EQ(now.substrate, before.substrate);
    EXPECT_EQ(now.dirty, before.dirty);
    EXPECT_EQ(now.document, before.document) << "what a save would write changed";
    EXPECT_FALSE(window.projectVM().isComputing());
    EXPECT_FALSE(window.projectVM().isOpeningProject());
}

QString extractedPictures() { return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/ProjektBilder"); }

// Hidden entries count too, so a leftover whose name starts with a dot is found. Sorting by name
// makes two listings comparable, and a folder that does not exist gives an empty list.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A failed ASSERT here returns from this helper only: the test is marked failed, but the caller
// goes on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A file that cannot be opened reads as empty, so callers see a missing file and an empty one
// alike.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray bytesOf(const std::vector<uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// A window with a separated picture saved as project A, and project B made from it: another name, another
// motif width and margin, another painting ground, named layers, its picture carried in the file only.
struct OpenFixture : MainWindowFixture {
    // A constructor cannot use ASSERT, so each step that fails returns early and leaves its flag
    // or field unset. Tests must therefore assert ready() before they use the fixture.
    OpenFixture()
    {
        show();
        loaded = loadPicture();
        projectA = folder.filePath(QStringLiteral("poster.pellmor"));
        if (!loaded) return;
        StencilProjectViewModel& vm = window->projectVM();
        // The view model takes over the sizes the sidebar shows before the save, so project A on
        // disk and the open window agree.
        vm.setMotifWidthMM(window->state().bound.motifWidthMM());
        vm.setFrameMarginMM(window->state().bound.frameMarginMM());
        saved = vm.saveProject(QUrl::fromLocalFile(projectA)).written;
        const QByteArray a = readBytes(projectA);
        // The view points into a, which has to stay alive during the decoding. Project B starts
        // from what was really saved, so it is a complete project apart from the changes below.
        auto document = stencil::StencilProjectDocument::decode(std::string_view(a.constData(), size_t(a.size())));
        if (!document) return;
        other = *document;
        other.baseName = "other";
        other.motifWidthMM = 500;
        // No file is ever created at this path, so opening B has to fall back on the picture
        // carried in the file.
        other.imageURLBookmark =
            stencil::ProjectPictureFiles::bookmarkForPath(QFile::encodeName(folder.filePath(QStringLiteral("gone.png"))).toStdString());
        other.layerNames = std::map<std::string, std::string>{};
        // Names are keyed by the layer's colour. B keeps A's picture and so its colours, and the
        // prefix shows whether B's names reached the window.
        for (const auto& layer : vm.layers()) (*other.layerNames)[layer.color.hex()] = "B " + layer.color.hex();
        if (!other.settings) other.settings = stencil::ProjectSettings{};
        // This margin and the width of 500 are the values the tests look for after a successful
        // opening.
        other.settings->frameMarginMM = 33;
        other.settings->substrate = "black";
        other.layerStates.reset();
    }
    // B without an embedded picture could not be opened at all, and a dirty window would not be a
    // settled starting point, so both are checked besides loading and saving.
    bool ready() const { return loaded && saved && other.embeddedImage && !window->projectVM().isDirty(); }

    // Returns the path even when encoding or writing failed; the failure is recorded in the test,
    // and the opening that follows would then find no usable file.
    QString write(const QString& name, const stencil::StencilProjectDocument& document)
    {
        const QString path = folder.filePath(name);
        const auto encoded = document.encode();
        EXPECT_TRUE(encoded.has_value());
        if (encoded) writeBytes(path, bytesOf(*encoded));
        return path;
    }
    QAbstractButton* sidebarButton(const char* name)
    {
        return window->sidebar()->findChild<QAbstractButton*>(QString::fromUtf8(name));
    }
    // The hook answers in place of the file dialog. The click only starts the opening, which runs
    // in the background, so callers have to wait for its outcome.
    void clickOpen(const QString& path)
    {
        window->sidebar()->hooks().chooseOpenLocation = [path](const QString&) { return path; };
        QTest::mouseClick(sidebarButton("openProject"), Qt::LeftButton);
    }

    bool loaded = false;
    bool saved = false;
    QString projectA;
    stencil::StencilProjectDocument other;
};

}  // namespace

// The cases run one after another in the same window, each with its own snapshot, so a case that
// left something behind would also disturb the later ones. The unbroken project at the end shows
// that it was the damage that stopped the others.
TEST(OpenProject, AFileThatFailsAnywhereChangesNothing)
{
    // Limits small files pass (the reader's own are tested at their full size in ProjectFileDecoderTest).
    const stencil::ScopedProjectFileLimits lowered(stencil::ProjectFileLimits{.areaEdits = 50, .layerNames = 30});
    OpenFixture f;
    ASSERT_TRUE(f.ready());
    // make receives a fresh copy of project B to damage and returns the bytes to write. The
    // message is compared by its start and end, because what stands between them, such as a
    // generated picture name, is not fixed.
    struct Case {
        const char* what;
        std::function<QByteArray(stencil::StencilProjectDocument&)> make;
        const char* alertStart;
        const char* alertEnd;
    };
    // A document that cannot be encoded gives empty bytes; the case then fails on its message
    // instead of passing unnoticed.
    const auto encoded = [](const stencil::StencilProjectDocument& d) {
        const auto bytes = d.encode();
        return bytes ? bytesOf(*bytes) : QByteArray();
    };
    // The bar separates the message from its details in the recorded texts.
    const char* cannotOpen = "Projekt konnte nicht geöffnet werden|";
    const std::vector<Case> cases = {
        {"the carried picture is no picture",
         [&](stencil::StencilProjectDocument& d) {
             const std::string text = "these bytes are no picture at all";
             d.embeddedImage = std::vector<uint8_t>(text.begin(), text.end());
             return encoded(d);
         },
         "Das Bild „other-", "“ konnte nicht geladen werden.|Die Datei ist kein lesbares Bild, ist beschädigt oder zu groß."},
        {"the picture is missing",
         [&](stencil::StencilProjectDocument& d) {
             // The bookmark already points to a missing file, so with the carried copy gone there
             // is no picture left to find.
             d.embeddedImage.reset();
             return encoded(d);
         },
         cannotOpen,
         "Das Bild des Projekts wurde nicht gefunden (Laufwerk nicht angeschlossen oder Datei verschoben), und im "
         "Projekt ist keine Kopie gespeichert."},
        {"layer data of the wrong type",
         [&](stencil::StencilProjectDocument& d) {
             // The document type cannot hold layer data of a wrong type, so the damage is done in
             // the JSON, which is written directly instead of through encode().
             stencil::OrderedJson j = d.toJson();
             j["layerStates"] = stencil::OrderedJson::array({"not a layer"});
             return QByteArray::fromStdString(j.dump());
         },
         cannotOpen, "Die Projektdatei ist beschädigt oder hat ein unbekanntes Format."},
        {"more area edits than any project has",
         [&](stencil::StencilProjectDocument& d) {
             // One more than the lowered limit of 50, the smallest count that must be refused.
             d.areaEdits = std::vector<stencil::AreaEdit>(51, stencil::AreaEdit());
             return encoded(d);
         },
         cannotOpen, "Die Projektdatei enthält mehr als 50 Bereichsänderungen und wird nicht geöffnet."},
        {"more layer names than any project has",
         [&](stencil::StencilProjectDocument& d) {
             // Thirty names on top of the layers' own exceed the limit of 30 as soon as there is
             // one layer.
             for (int64_t i = 0; i < 30; ++i) (*d.layerNames)["Farbe " + std::to_string(i)] = "Name";
             return encoded(d);
         },
         cannotOpen, "Die Projektdatei enthält mehr als 30 Ebenennamen und wird nicht geöffnet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stencil::StencilProjectDocument document = f.other;
        const QString path = f.folder.filePath(QStringLiteral("broken.pellmor"));
        writeBytes(path, c.make(document));
        const OpenState before = stateOf(*f.window);
        const QStringList extractedBefore = entriesOf(extractedPictures());
        // A new recorder for each case, so the count of messages starts at zero and a second
        // message for the same failure is noticed.
        AlertRecorder alerts;
        f.clickOpen(path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.texts().isEmpty(); }, 30000)) << "no message";
        // The message may appear before the opening has wound down, and the comparison below
        // expects an idle view model.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !f.window->projectVM().isOpeningProject() && !f.window->projectVM().isComputing(); }, 30000));
        ASSERT_EQ(alerts.texts().size(), 1) << alerts.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(alerts.texts().front().startsWith(QString::fromUtf8(c.alertStart))) << alerts.texts().front().toStdString();
        EXPECT_TRUE(alerts.texts().front().endsWith(QString::fromUtf8(c.alertEnd))) << alerts.texts().front().toStdString();
        expectUnchanged(before, *f.window);
        EXPECT_EQ(entriesOf(extractedPictures()), extractedBefore) << "something the file carried was left on disk";
    }

    // The same project unbroken opens, and takes the window's sizes and ground with it.
    AlertRecorder alerts;
    const QString good = f.write(QStringLiteral("other.pellmor"), f.other);
    f.clickOpen(good);
    StencilProjectViewModel& vm = f.window->projectVM();
    // The project's address alone is not enough: the sizes are read only when the computing that
    // follows the opening has ended too.
    EXPECT_TRUE(QTest::qWaitFor([&] { return vm.currentProjectURL() == QUrl::fromLocalFile(good) && !vm.isComputing(); }, 30000));
    EXPECT_EQ(f.window->state().bound.motifWidthMM(), 500);
    EXPECT_EQ(f.window->state().bound.frameMarginMM(), 33);
    EXPECT_EQ(vm.baseName(), QStringLiteral("other"));
    EXPECT_TRUE(alerts.texts().isEmpty()) << alerts.texts().join(QLatin1Char('\n')).toStdString();
}

// A project with as many layer names as a file may hold opens with all of them.
TEST(OpenProject, AsManyLayerNamesAsAFileMayHoldOpen)
{
    // Must outlive the opening, because the limit is read both here and when the file is decoded;
    // the scope ends with the test.
    const stencil::ScopedProjectFileLimits lowered(stencil::ProjectFileLimits{.layerNames = 30});
    OpenFixture f;
    ASSERT_TRUE(f.ready());
    stencil::StencilProjectDocument document = f.other;
    const std::map<std::string, std::string> layerColours = *document.layerNames;
    ASSERT_FALSE(layerColours.empty());
    // Counts on from the names already there and so lands exactly on the limit: with four layer
    // colours i runs from 4 to 29 and adds 26 names.
    for (int64_t i = int64_t(layerColours.size()); i < stencil::ProjectFileLimits::current().layerNames; ++i)
        (*document.layerNames)["Farbe " + std::to_string(i)] = "Name";
    ASSERT_EQ(int64_t(document.layerNames->size()), stencil::ProjectFileLimits::current().layerNames);
    const QString path = f.write(QStringLiteral("many-names.pellmor"), document);

    AlertRecorder alerts;
    f.clickOpen(path);
    StencilProjectViewModel& vm = f.window->projectVM();
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm.currentProjectURL() == QUrl::fromLocalFile(path) && !vm.isComputing(); }, 30000))
        << alerts.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(int64_t(vm.layerNames().size()), stencil::ProjectFileLimits::current().layerNames);
    // The fillers are covered by the count above; the real colours are looked up one by one, so a
    // name attached to the wrong layer is caught.
    for (const auto& [hex, name] : layerColours) {
        const auto found = vm.layerNames().find(QString::fromStdString(hex));
        ASSERT_NE(found, vm.layerNames().end()) << hex;
        EXPECT_EQ(found->second, QString::fromStdString(name));
    }
    EXPECT_TRUE(alerts.texts().isEmpty()) << alerts.texts().join(QLatin1Char('\n')).toStdString();
}

// A gate holds the opening in its worker thread while the test uses the window, cancels, and only
// then lets the worker go on. What the worker still delivers must change nothing, and the same
// file must open normally afterwards.
TEST(OpenProject, RunsInTheBackgroundShownOnTheCanvasAndCanBeCancelled)
{
    OpenFixture f;
    ASSERT_TRUE(f.ready());
    const QString path = f.write(QStringLiteral("other.pellmor"), f.other);
    const OpenState before = stateOf(*f.window);
    const QStringList extractedBefore = entriesOf(extractedPictures());
    PreviewCanvas& canvas = *f.window->previewCanvas();
    auto* cancel = canvas.findChild<QPushButton*>(QStringLiteral("previewCancelOpening"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->isVisible());

    // The opening held before it reads, as behind a slow disk.
    viewmodeltest::Gate gate;
    // Runs on the worker thread and blocks it there; the gate is captured by reference and has to
    // outlive the worker's wait.
    ProjectOpening::beforeReadingHook() = [&gate] { gate.wait(); };
    // A shared_ptr runs its deleter even for a null pointer, so this cleans up on every way out, a
    // failed ASSERT included. The order counts: open the gate, wait until the worker has left it,
    // then clear the hook. Declared after the gate, it runs before the gate is destroyed.
    const std::shared_ptr<void> openAtTheEnd(nullptr, [&gate](void*) {
        gate.open();
        programWorkPool().waitForDone();
        ProjectOpening::beforeReadingHook() = {};
    });

    AlertRecorder alerts;
    f.clickOpen(path);
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas.shownComputingText() == QStringLiteral("Projekt wird geöffnet..."); }, 10000))
        << canvas.shownComputingText().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return cancel->isVisible(); }, 10000));
    // The way out stands inside the overlay's box, not loose under it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return canvas.shownComputingBox().contains(QRectF(cancel->geometry())); }, 10000));
    // The window answers meanwhile.
    QAbstractButton* previewSwitch = f.sidebarButton("contourPreview");
    const QString switchText = previewSwitch->text();
    // The button's text changes only if the event loop handles the click, which a blocked window
    // would not do. The second click puts the preview back, so the later comparison starts from
    // the same state.
    QTest::mouseClick(previewSwitch, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return previewSwitch->text() != switchText; }, 10000));
    QTest::mouseClick(previewSwitch, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return previewSwitch->text() == switchText; }, 10000));

    // The opening is still held at the gate, so what was seen above really happened while it was
    // under way.
    EXPECT_EQ(gate.waiting(), 1);
    QTest::mouseClick(cancel, Qt::LeftButton);
    // The button must disappear while the worker is still blocked: cancelling does not wait for
    // the reading to end.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cancel->isVisible(); }, 10000));
    // Only now does the cancelled worker run on, which gives a late result the chance to reach the
    // window.
    gate.open();
    programWorkPool().waitForDone();
    ProjectOpening::beforeReadingHook() = {};
    // Whatever the cancelled opening could still deliver is delivered by now.
    QCoreApplication::processEvents();
    // The second round takes up events that handlers of the first one posted.
    QCoreApplication::processEvents();
    expectUnchanged(before, *f.window);
    EXPECT_TRUE(alerts.texts().isEmpty()) << alerts.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(entriesOf(extractedPictures()), extractedBefore);

    // Opened again, it goes through.
    f.clickOpen(path);
    StencilProjectViewModel& vm = f.window->projectVM();
    EXPECT_TRUE(QTest::qWaitFor([&] { return vm.currentProjectURL() == QUrl::fromLocalFile(path) && !vm.isComputing(); }, 30000));
    EXPECT_EQ(f.window->state().bound.motifWidthMM(), 500);
    EXPECT_FALSE(cancel->isVisible());
}

namespace {

// Names of the environment variables through which the parent passes the child the project file,
// the spare bytes and the place for the report.
constexpr const char* shortOfMemoryProject = "PELLMOR_OPEN_SHORT_OF_MEMORY";
constexpr const char* shortOfMemorySpare = "PELLMOR_OPEN_SPARE_BYTES";
constexpr const char* shortOfMemoryReport = "PELLMOR_OPEN_REPORT";

// In the child: opens the project named in the environment with only the spare address space named there
// beyond what the window holds, and writes what the user saw to the report file.
void openShortOfMemory()
{
    OpenFixture f;
    ASSERT_TRUE(f.ready());
    StencilProjectViewModel& vm = f.window->projectVM();
    // Taken while memory is still plentiful, as the comparison needs a complete snapshot.
    const OpenState before = stateOf(*f.window);
    const QStringList extractedBefore = entriesOf(extractedPictures());
    QStringList shown;
    // Collects the messages instead of having them shown, in the form the parent expects: message,
    // bar, details.
    f.window->sidebar()->hooks().showError = [&](const QString& message, const QString& details) {
        shown << message + QLatin1Char('|') + details;
    };
    // Background work and painting take threads of their own, which a process short of address space cannot
    // start: the threads of the program's pool (the opening's work) and of Qt's (painting's) are made now and
    // kept, and the window is not painted while memory is short.
    f.window->hide();
    for (QThreadPool* pool : {&programWorkPool(), QThreadPool::globalInstance()}) {
        // With no expiry, idle threads stay alive; otherwise they could end before the opening and
        // would have to be made again under the limit.
        pool->setExpiryTimeout(-1);
        pool->waitForDone();
        // Each task holds its thread until all have started, so no thread can take a second task
        // and the pool has to make its full number. With eight allowed, eight tasks wait for the
        // count to reach 8; the five seconds end the wait if some never start.
        std::atomic<int> started{0};
        const int threads = pool->maxThreadCount();
        for (int i = 0; i < threads; ++i) {
            pool->start([&started, threads] {
                ++started;
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (started < threads && std::chrono::steady_clock::now() < until) std::this_thread::yield();
            });
        }
        pool->waitForDone();
        ASSERT_EQ(started, threads);
    }

    unsigned long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        // The first field is the total size of the address space in pages. A failed read leaves
        // zero, which the check below refuses, since the limit would then be the spare alone.
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    ASSERT_GT(pages, 0u);
    // RLIMIT_AS counts address space, not memory in use, so the total size is the right base. For
    // example, 50000 pages of 4096 bytes make 204800000 bytes already held.
    const rlim_t held = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
    // A missing or unreadable value gives zero, which leaves no room beyond what is already held.
    const rlim_t spare = rlim_t(qgetenv(shortOfMemorySpare).toULongLong());
    const rlimit limit{held + spare, held + spare};
    ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);

    const QString project = QString::fromLocal8Bit(qgetenv(shortOfMemoryProject));
    f.window->sidebar()->hooks().chooseOpenLocation = [project](const QString&) { return project; };
    // Pressed through the button itself, since the window is hidden by now.
    f.sidebarButton("openProject")->click();
    // Both conditions are needed: a message alone does not mean that the opening has ended and
    // released its memory.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty() && !vm.isOpeningProject(); }, 60000));
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_AS, &unlimited);

    // One line per message, then one for the state and one for the extracted files. A single
    // message makes three lines, so a second message shows up as a fourth.
    QStringList report = shown;
    const OpenState now = stateOf(*f.window);
    // The comparison goes into the text as 1 or 0, and the parent expects 1.
    report << QStringLiteral("unchanged: %1")
                  .arg(now.picture == before.picture && now.projectFile == before.projectFile &&
                       now.layersRevision == before.layersRevision && now.motifWidthMM == before.motifWidthMM &&
                       now.layerNames == before.layerNames && now.dirty == before.dirty && !vm.isComputing());
    report << QStringLiteral("extracted: ") + (entriesOf(extractedPictures()) == extractedBefore ? QStringLiteral("none")
                                                                                                 : QStringLiteral("left behind"));
    QFile out(QString::fromLocal8Bit(qgetenv(shortOfMemoryReport)));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(report.join(QLatin1Char('\n')).toUtf8());
}

// Mask strokes as the brush leaves them, `count` of them: a file of a few megabytes whose parsed form is
// many times larger.
stencil::StencilProjectDocument withStrokes(stencil::StencilProjectDocument document, int count)
{
    document.maskStrokes = std::vector<stencil::MaskStroke>();
    // The remainders vary position and sign without random numbers, so each run writes the same
    // file: stroke 100 lies at 3 and 11 and has true as its last value.
    for (int i = 0; i < count; ++i) document.maskStrokes->emplace_back(i % 97, i % 89, 4, i % 2 == 0);
    return document;
}

}  // namespace

// Runs in two processes, because the limit on address space holds for a whole process and would
// starve the other tests. The parent builds two projects and starts a child for each; the child,
// running this same test, opens the project under the limit and reports back through a file.
TEST(OpenProject, MemoryRunningOutWhileOpeningIsReportedAndTheProjectStays)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "running out of memory cannot be caught under AddressSanitizer";
#endif
    // Has to come first: without this return the child would build the projects and start children
    // of its own.
    if (ChildTestRun::role() == "short of memory") {
        openShortOfMemory();
        return;
    }
    OpenFixture f;
    ASSERT_TRUE(f.ready());
    // A picture file made large by a chunk every decoder skips, carried in the project.
    stencil::StencilProjectDocument large = f.other;
    // A reference into the document, so the edits below change the picture that gets saved.
    std::vector<uint8_t>& png = *large.embeddedImage;
    // A PNG ends with an empty IEND chunk of 12 bytes: length, type and checksum, four each. It is
    // taken off here and put back at the end, because it has to stay the last chunk.
    const std::vector<uint8_t> end(png.end() - 12, png.end());
    png.resize(png.size() - 12);
    const uint32_t padding = 24u << 20;
    // PNG lengths are stored with the highest byte first: 24 MiB is 0x01800000 and goes in as 01
    // 80 00 00.
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t((padding >> shift) & 0xFF));
    // The checksum covers the chunk's type and data but not its length, so the mark is set after
    // the length.
    const std::size_t chunkStart = png.size();
    // The lower-case first letter marks the chunk as ancillary, which lets a decoder that does not
    // know it pass over it.
    for (char c : std::string("prVt")) png.push_back(uint8_t(c));
    // Gives 0, 16, 32, 49 and so on, cut to one byte each. The product stays below the range of 32
    // bits up to the last i.
    for (uint32_t i = 0; i < padding; ++i) png.push_back(uint8_t((i * 131) >> 3));
    // Without a matching checksum a decoder could reject the picture as damaged, and the test
    // would see that message instead of the one about memory.
    const uint32_t crc = uint32_t(crc32(0, png.data() + chunkStart, uInt(png.size() - chunkStart)));
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t((crc >> shift) & 0xFF));
    png.insert(png.end(), end.begin(), end.end());
    const QString carried = f.write(QStringLiteral("carried.pellmor"), large);
    const QString strokes = f.write(QStringLiteral("strokes.pellmor"), withStrokes(f.other, 150000));

    struct Case {
        const char* what;
        QString project;
        // Bytes of address space the child may take beyond what it holds when the limit is set.
        // Each value is derived from the file's size, so it moves along if the files grow.
        qint64 spare;
    };
    const std::vector<Case> cases = {
        // The file fits, its picture decoded beside it does not.
        {"a large carried picture", carried, QFileInfo(carried).size() + (4 << 20)},
        // The file fits, its parsed form does not.
        {"many small records", strokes, 3 * QFileInfo(strokes).size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString reportPath = f.folder.filePath(QStringLiteral("report.txt"));
        // The cases share one path, so an old report must go first, or a child that wrote nothing
        // would be judged by the report before it.
        QFile::remove(reportPath);
        // The limit of 180 seconds leaves room for the child's own wait of up to 60 seconds and
        // for building its window and project first.
        const ChildTestRun child = ChildTestRun::start(
            "short of memory", {}, std::chrono::seconds(180),
            {{}, {std::string(shortOfMemoryProject) + "=" + QFile::encodeName(c.project).toStdString(),
                  std::string(shortOfMemorySpare) + "=" + std::to_string(c.spare),
                  std::string(shortOfMemoryReport) + "=" + QFile::encodeName(reportPath).toStdString()}});
        // Checked before the report, since a child that broke off may have left none or only part
        // of one.
        ASSERT_TRUE(child.passed()) << "the child failed or broke off: " << child.describe();
        const QStringList report = QString::fromUtf8(readBytes(reportPath)).split(QLatin1Char('\n'));
        // An empty or missing report splits into one entry, not three, so the count also guards
        // the accesses below.
        ASSERT_EQ(report.size(), 3) << report.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(report.at(0), QStringLiteral("Projekt konnte nicht geöffnet werden|Für die Datei „%1“ reicht der "
                                               "Arbeitsspeicher nicht.")
                                    .arg(QFileInfo(c.project).fileName()));
        EXPECT_EQ(report.at(1), QStringLiteral("unchanged: 1"));
        EXPECT_EQ(report.at(2), QStringLiteral("extracted: none"));
    }
}
