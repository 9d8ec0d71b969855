// Bad input met through the real window: pictures that cannot be read (not a picture, cut off, far too
// large), pictures of 1 × 1 pixel, damaged project files, an export folder that cannot be written and a full
// disk. Each gives one clear message in the chosen language, the open project stays as it was, and nothing
// half-written is left behind.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <system_error>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "ChildTestRun.h"
#include "PictureFixtures.h"
#include "ProcessLimit.h"
#include "QuietWait.h"
#include "StencilCore/graphics/ParallelWork.h"
#include "StencilCore/model/ProjectFileDecoder.h"
#include "StencilCore/model/ProjectPictureFiles.h"
#include "StencilCore/model/StencilProjectDocument.h"
#include "sidebar/SidebarControlsView.h"
#include "viewmodel/PictureFileAccess.h"
#include "window/AlertRecorder.h"
#include "window/MainWindowFixture.h"

namespace pf = picturefixtures;
using testsupport::ChildTestRun;
using testsupport::ProcessLimit;

namespace {


// What the user sees of the open project; compared before and after the bad input.
struct ProjectState {
    QUrl picture;
    QUrl projectFile;
    QString baseName;
    size_t layers = 0;
    int64_t layersRevision = 0;
    int kLayers = 0;
    bool dirty = false;
    bool computing = false;
};

ProjectState stateOf(const StencilProjectViewModel& vm)
{
    return {vm.loadedImageURL(), vm.currentProjectURL(), vm.baseName(), vm.layers().size(), vm.layersRevision(),
            vm.kLayers(), vm.isDirty(), vm.isComputing()};
}

void expectUnchanged(const ProjectState& before, const StencilProjectViewModel& vm)
{
    const ProjectState now = stateOf(vm);
    EXPECT_EQ(now.picture, before.picture) << "the shown picture changed";
    EXPECT_EQ(now.projectFile, before.projectFile) << "the project forgot its file";
    EXPECT_EQ(now.baseName, before.baseName);
    EXPECT_EQ(now.layers, before.layers);
    EXPECT_EQ(now.layersRevision, before.layersRevision) << "the layers were replaced";
    EXPECT_EQ(now.kLayers, before.kLayers);
    EXPECT_EQ(now.dirty, before.dirty);
    EXPECT_FALSE(now.computing);
}

// Every entry of `folder`, hidden ones included.
QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void appendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    const auto be32 = [&png](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png.append(char((v >> shift) & 0xFF));
    };
    be32(uint32_t(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    png.append(body);
    be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
}

// A real, complete PNG of width × height pixels, black and white (1 bit), all white: a few hundred
// kilobytes on disk however large it claims to be.
QByteArray whitePng(uint32_t width, uint32_t height)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    for (uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) header.append(char((v >> shift) & 0xFF));
    header.append(char(1)).append(char(0)).append(char(0)).append(char(0)).append(char(0));
    appendChunk(png, "IHDR", header);

    z_stream stream{};
    deflateInit(&stream, 9);
    QByteArray row(int(1 + (width + 7) / 8), char(0xFF));
    row[0] = 0;  // filter "none"
    QByteArray compressed;
    std::vector<unsigned char> out(1 << 16);
    for (uint32_t y = 0; y <= height; ++y) {
        const bool last = y == height;
        stream.next_in = last ? nullptr : reinterpret_cast<Bytef*>(row.data());
        stream.avail_in = last ? 0 : uInt(row.size());
        do {
            stream.next_out = out.data();
            stream.avail_out = uInt(out.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(reinterpret_cast<const char*>(out.data()), qsizetype(out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    appendChunk(png, "IDAT", compressed);
    appendChunk(png, "IEND", {});
    return png;
}

QByteArray bytesOf(const std::vector<uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// A real picture of each format the program reads, cut off after two thirds of its bytes, by file name.
std::vector<std::pair<const char*, QByteArray>> cutOffPictures()
{
    const QString scratch = QDir::temp().filePath(QStringLiteral("cut-fixture-%1.tif").arg(::getpid()));
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> whole = {
        {"cut.png", pf::png(240, 160)},   {"cut.jpg", pf::jpeg(240, 160)}, {"cut.gif", pf::gif(240, 160)},
        {"cut.webp", pf::webp(240, 160)}, {"cut.tif", pf::tiff(240, 160, scratch.toStdString())},
        {"cut.bmp", pf::bmp(240, 160)},
    };
    std::vector<std::pair<const char*, QByteArray>> cut;
    for (const auto& [name, bytes] : whole) cut.emplace_back(name, bytesOf(bytes).left(qsizetype(bytes.size() * 2 / 3)));
    return cut;
}

// A window with a separated picture saved as a project file: clean, with a file, ready for bad input.
struct BadInputFixture : MainWindowFixture {
    BadInputFixture()
    {
        show();
        loaded = loadPicture();
        projectFile = folder.filePath(QStringLiteral("poster.pellmor"));
        if (!loaded) return;
        // Saved the way the window saves: with the sizes it shows, which the later fingerprint compares.
        StencilProjectViewModel& vm = window->projectVM();
        vm.setMotifWidthMM(window->state().bound.motifWidthMM());
        vm.setFrameMarginMM(window->state().bound.frameMarginMM());
        saved = vm.saveProject(QUrl::fromLocalFile(projectFile)).written;
    }
    bool ready() const { return loaded && saved && !window->projectVM().isDirty(); }

    SidebarControlsView& sidebar() { return *window->sidebar(); }
    QAbstractButton* sidebarButton(const char* name)
    {
        return sidebar().findChild<QAbstractButton*>(QString::fromUtf8(name));
    }
    void showExtras()
    {
        Preferences::shared().setValue(QStringLiteral("showSidebarExtras"), true);
        sidebar().refreshNow();
        sidebar().setOpenSections({QString::fromUtf8(SidebarControlsView::templateAndViewId),
                                   QString::fromUtf8(SidebarControlsView::extrasId)});
        sidebar().refreshNow();
    }

    bool loaded = false;
    bool saved = false;
    QString projectFile;
};

void setLanguage(const char* code) { Preferences::shared().setValue(QStringLiteral("appLanguage"), QString::fromUtf8(code)); }

}  // namespace

TEST(BadInput, PictureThatCannotBeReadIsReportedOnceAndTheProjectStays)
{
    struct Case {
        const char* what;
        const char* fileName;
        std::function<void(const QString& path)> make;
    };
    const QByteArray realPng = [] {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return bytes;
    }();
    const std::vector<Case> cases = {
        {"text named like a picture", "notes.png", [](const QString& p) { writeBytes(p, "just some notes\n"); }},
        {"empty file", "empty.jpg", [](const QString& p) { writeBytes(p, {}); }},
        {"PNG cut off in the middle", "cut.png", [&](const QString& p) { writeBytes(p, realPng.left(realPng.size() / 2)); }},
        {"20000 x 20000 pixels", "huge.png", [](const QString& p) { writeBytes(p, whitePng(20000, 20000)); }},
        {"file gone before it is read", "gone.png", [](const QString&) {}},
        {"a folder", "folder.png", [](const QString& p) { QDir().mkpath(p); }},
        {"35-byte GIF declaring 14000 x 14000", "huge.gif", [](const QString& p) { writeBytes(p, bytesOf(pf::hugeGifHeader())); }},
        {"70-byte BMP declaring 14000 x 14000", "huge.bmp", [](const QString& p) { writeBytes(p, bytesOf(pf::hugeBmpHeader())); }},
        {"a FIFO", "fifo.png", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }},
        {"a link to /dev/zero", "zero.png", [](const QString& p) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), p)); }},
    };
    std::vector<Case> allCases = cases;
    for (const auto& [name, bytes] : cutOffPictures()) {
        allCases.push_back({name, name, [bytes](const QString& p) { writeBytes(p, bytes); }});
    }
    BadInputFixture f;
    ASSERT_TRUE(f.ready());
    for (const Case& c : allCases) {
        SCOPED_TRACE(c.what);
        const QString path = f.folder.filePath(QString::fromUtf8(c.fileName));
        c.make(path);
        const ProjectState before = stateOf(f.window->projectVM());
        AlertRecorder alerts;
        f.window->openPicture(path);
        ASSERT_TRUE(alerts.waitForAlerts(1)) << "no message";
        ASSERT_TRUE(alerts.waitUntilQuiet());
        ASSERT_EQ(alerts.texts().size(), 1) << alerts.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(alerts.texts().front(),
                  QStringLiteral("Das Bild „%1“ konnte nicht geladen werden.|Die Datei ist kein lesbares Bild, ist "
                                 "beschädigt oder zu groß.")
                      .arg(QString::fromUtf8(c.fileName)));
        expectUnchanged(before, f.window->projectVM());
    }
}

TEST(BadInput, MessagesFollowTheChosenLanguage)
{
    BadInputFixture f;
    ASSERT_TRUE(f.ready());
    setLanguage("en");
    const QString picture = f.folder.filePath(QStringLiteral("notes.png"));
    writeBytes(picture, "not a picture");
    AlertRecorder alerts;
    f.window->openPicture(picture);
    ASSERT_TRUE(alerts.waitForAlerts(1));
    EXPECT_EQ(alerts.texts().front(), QStringLiteral("The picture “notes.png” could not be loaded.|The file is not a "
                                                     "readable picture, is damaged or is too large."));

    const QString project = f.folder.filePath(QStringLiteral("broken.pellmor"));
    writeBytes(project, "{ \"version\": 2, ");
    f.sidebar().hooks().chooseOpenLocation = [&](const QString&) { return project; };
    QTest::mouseClick(f.sidebarButton("openProject"), Qt::LeftButton);
    ASSERT_TRUE(alerts.waitForAlerts(2));
    EXPECT_EQ(alerts.texts().at(1), QStringLiteral("The project could not be opened|The project file is damaged or "
                                                   "has an unknown format."));
}

TEST(BadInput, PictureOfOnePixelGivesALayerOrAMessage)
{
    BadInputFixture f;
    ASSERT_TRUE(f.ready());
    const QString path = f.folder.filePath(QStringLiteral("dot.png"));
    QImage dot(1, 1, QImage::Format_RGB32);
    dot.fill(QColor(200, 30, 30));
    ASSERT_TRUE(dot.save(path));
    AlertRecorder alerts;
    f.window->openPicture(path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.window->projectVM().isComputing(); }, 30000));
    ASSERT_TRUE(alerts.waitUntilQuiet());
    const StencilProjectViewModel& vm = f.window->projectVM();
    if (vm.loadedImageURL() == QUrl::fromLocalFile(path)) {
        // Read: the new picture is shown as a project of its own, without a file yet.
        EXPECT_TRUE(alerts.texts().isEmpty()) << alerts.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(vm.currentProjectURL().isEmpty());
        EXPECT_EQ(vm.baseName(), QStringLiteral("dot"));
    } else {
        EXPECT_EQ(alerts.texts().size(), 1);
    }
    // The window goes on working: another picture loads.
    f.window->openPicture(f.writePicture(QStringLiteral("again.png")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return vm.baseName() == QStringLiteral("again") && !vm.isComputing(); }, 30000));
    EXPECT_FALSE(vm.layers().empty());
}

TEST(BadInput, DamagedProjectFileIsReportedOnceAndTheProjectStays)
{
    BadInputFixture f;
    ASSERT_TRUE(f.ready());
    QFile saved(f.projectFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray whole = saved.readAll();
    struct Case {
        const char* what;
        const char* fileName;
        std::function<void(const QString& path)> make;
        const char* details;  // empty: any non-empty explanation
    };
    const char* damaged = "Die Projektdatei ist beschädigt oder hat ein unbekanntes Format.";
    const std::vector<Case> cases = {
        {"not JSON", "notes.pellmor", [](const QString& p) { writeBytes(p, "{ this is not json"); }, damaged},
        {"JSON of something else", "list.pellmor", [](const QString& p) { writeBytes(p, "[1, 2, 3]"); }, damaged},
        {"cut off in the middle", "cut.pellmor", [&](const QString& p) { writeBytes(p, whole.left(whole.size() / 2)); },
         damaged},
        {"empty file", "empty.pellmor", [](const QString& p) { writeBytes(p, {}); }, damaged},
        {"a folder", "folder.pellmor", [](const QString& p) { QDir().mkpath(p); },
         "Die Datei „folder.pellmor“ konnte nicht gelesen werden."},
        {"file gone before it is read", "gone.pellmor", [](const QString&) {},
         "Die Datei „gone.pellmor“ konnte nicht gelesen werden."},
        {"a FIFO", "fifo.pellmor", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         "Die Datei „fifo.pellmor“ konnte nicht gelesen werden."},
        {"a link to /dev/zero", "zero.pellmor",
         [](const QString& p) { ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), p)); },
         "Die Datei „zero.pellmor“ konnte nicht gelesen werden."},
        // Sparse: larger than the limit without taking the disk space.
        {"larger than the limit", "big.pellmor",
         [](const QString& p) {
             QFile file(p);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             ASSERT_TRUE(file.resize(qint64(stencil::ProjectFileLimits{}.fileBytes) + 1));
         },
         "Die Datei „big.pellmor“ ist größer als 400 MB und wird nicht geöffnet."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = f.folder.filePath(QString::fromUtf8(c.fileName));
        c.make(path);
        f.sidebar().hooks().chooseOpenLocation = [&](const QString&) { return path; };
        const ProjectState before = stateOf(f.window->projectVM());
        AlertRecorder alerts;
        QAbstractButton* open = f.sidebarButton("openProject");
        ASSERT_NE(open, nullptr);
        QTest::mouseClick(open, Qt::LeftButton);
        ASSERT_TRUE(alerts.waitForAlerts(1, 5000)) << "no message";
        ASSERT_TRUE(alerts.waitUntilQuiet());
        ASSERT_EQ(alerts.texts().size(), 1) << alerts.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(alerts.texts().front(),
                  QStringLiteral("Projekt konnte nicht geöffnet werden|") + QString::fromUtf8(c.details));
        expectUnchanged(before, f.window->projectVM());
    }
}

TEST(BadInput, ExportFolderThatCannotBeWrittenIsReportedAndNothingIsWritten)
{
    BadInputFixture f;
    ASSERT_TRUE(f.ready());
    f.showExtras();
    // A folder below a regular file can be neither made nor written, whoever runs the test.
    const QString plainFile = f.folder.filePath(QStringLiteral("plain.txt"));
    writeBytes(plainFile, "a file, not a folder");
    const QString target = plainFile + QStringLiteral("/export");
    const QStringList entriesBefore = entriesOf(f.folder.path());
    const ProjectState before = stateOf(f.window->projectVM());

    AlertRecorder alerts;
    f.sidebar().hooks().chooseFolder = [&](const QString&) { return target; };
    QAbstractButton* pngSeries = f.sidebarButton("pngSeries");
    ASSERT_NE(pngSeries, nullptr);
    ASSERT_TRUE(pngSeries->isEnabled());
    QTest::mouseClick(pngSeries, Qt::LeftButton);
    ASSERT_TRUE(alerts.waitForAlerts(1, 5000)) << "export: no message";
    // The folder and the system's reason.
    EXPECT_EQ(alerts.texts().front(), QStringLiteral("PNG-Serie konnte nicht geschrieben werden|") + target +
                                          QStringLiteral(": ") +
                                          QString::fromStdString(std::generic_category().message(ENOTDIR)));

    f.sidebar().hooks().chooseSaveLocation = [&](const QString&, const QString&) {
        return target + QStringLiteral("/poster.pellmor");
    };
    QTest::mouseClick(f.sidebarButton("saveProject"), Qt::LeftButton);
    ASSERT_TRUE(alerts.waitForAlerts(2, 5000)) << "project save: no message";
    ASSERT_TRUE(alerts.waitUntilQuiet());
    ASSERT_EQ(alerts.texts().size(), 2) << alerts.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(alerts.texts().at(1).startsWith(QStringLiteral("Projekt konnte nicht gespeichert werden|")));

    EXPECT_EQ(entriesOf(f.folder.path()), entriesBefore) << "something was written";
    QFile plain(plainFile);
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly));
    EXPECT_EQ(plain.readAll(), QByteArray("a file, not a folder"));
    expectUnchanged(before, f.window->projectVM());
}

TEST(BadInput, FullDiskIsReportedAndLeavesNoHalfWrittenFile)
{
    // The file size limit holds for a whole process: the test runs in a process of its own.
    if (!ChildTestRun::continuesInChild()) return;
    QStringList report;
    BadInputFixture f;
    ASSERT_TRUE(f.ready());
    f.showExtras();
    StencilProjectViewModel& vm = f.window->projectVM();
    const std::optional<QByteArray> document = vm.exportProjectDocument(vm.motifWidthMM(), std::nullopt, true);
    ASSERT_TRUE(document.has_value());
    // Room for a part of the project file only.
    const rlim_t limit = rlim_t(document->size() / 2);

    const QString projectTarget = f.folder.filePath(QStringLiteral("full/poster copy.pellmor"));
    const QString exportFolder = f.folder.filePath(QStringLiteral("full/films"));
    ASSERT_TRUE(QDir().mkpath(exportFolder));
    const QByteArray savedBefore = [&] {
        QFile file(f.projectFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    SidebarHooks& hooks = f.sidebar().hooks();
    hooks.showError = [&](const QString& message, const QString& details) {
        report << QStringLiteral("message: ") + message + QLatin1Char('|') + details;
    };
    {
        const ProcessLimit fullDisk(RLIMIT_FSIZE, limit);
        ASSERT_TRUE(fullDisk.ok());
        // The project, saved under a new name and over its own file; then the film PNGs. The buttons are
        // clicked without running the event loop, so nothing but these writes meets the limit; for the same
        // reason the films are written as the background series writes them, but on this thread (the
        // series' message on failure is tested beside a folder that cannot be written).
        for (const QString& target : {projectTarget, f.projectFile}) {
            hooks.chooseSaveLocation = [target](const QString&, const QString&) { return target; };
            f.sidebarButton("saveProject")->click();
        }
        report << QStringLiteral("project file: ") + vm.currentProjectURL().toLocalFile();
        report << QStringLiteral("films written: %1")
                      .arg(vm.exportPNGSeries(QUrl::fromLocalFile(exportFolder), f.window->paletteMgr()));
    }

    ASSERT_EQ(report.size(), 4) << report.join(QLatin1Char('\n')).toStdString() << "\nbeside: "
                                << entriesOf(f.folder.filePath(QStringLiteral("full"))).join(QLatin1Char(' ')).toStdString()
                                << " limit " << limit;
    for (int i : {0, 1})
        EXPECT_TRUE(report.at(i).startsWith(QStringLiteral("message: Projekt konnte nicht gespeichert werden|")))
            << report.at(i).toStdString();
    EXPECT_EQ(report.at(2), QStringLiteral("project file: ") + f.projectFile) << "a failed save changed the project's file";
    EXPECT_EQ(report.at(3), QStringLiteral("films written: 0"));

    // Nothing half-written: no new project file, the old one untouched, no films, no temporaries.
    EXPECT_EQ(entriesOf(f.folder.filePath(QStringLiteral("full"))), QStringList{QStringLiteral("films")});
    EXPECT_EQ(entriesOf(exportFolder), QStringList{});
    QFile savedAfter(f.projectFile);
    ASSERT_TRUE(savedAfter.open(QIODevice::ReadOnly));
    EXPECT_EQ(savedAfter.readAll(), savedBefore);
    QStringList besideTheProject = entriesOf(f.folder.path());
    besideTheProject.removeAll(QStringLiteral("full"));
    besideTheProject.removeAll(QStringLiteral("poster.png"));
    EXPECT_EQ(besideTheProject, QStringList{QStringLiteral("poster.pellmor")});
}

namespace {

// A real PNG of the poster with a private ancillary chunk of `padding` bytes: any decoder skips the chunk,
// so the picture stays small while its file is large.
QByteArray paddedPng(const QString& poster, qsizetype padding)
{
    QFile file(poster);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray png = file.readAll();
    QByteArray tail = png.right(12);  // IEND
    png.chop(12);
    QByteArray filler(padding, '\0');
    for (qsizetype i = 0; i < padding; ++i) filler[i] = char((i * 131) >> 3);
    appendChunk(png, "prVt", filler);
    return png + tail;
}

}  // namespace

TEST(BadInput, ForgedPictureCarriedInAProjectIsReportedAndTheProjectStays)
{
    BadInputFixture f;
    ASSERT_TRUE(f.ready());
    // The saved project, its picture's file gone and a forged GIF carried in its place.
    QFile saved(f.projectFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray whole = saved.readAll();
    auto document = stencil::StencilProjectDocument::decode(std::string_view(whole.constData(), size_t(whole.size())));
    ASSERT_TRUE(document);
    document->baseName = "forged";
    document->imageURLBookmark =
        stencil::ProjectPictureFiles::bookmarkForPath(QFile::encodeName(f.folder.filePath(QStringLiteral("gone.gif"))).toStdString());
    document->embeddedImage = pf::hugeGifHeader();
    document->embeddedImageExt = "gif";
    const auto encoded = document->encode();
    ASSERT_TRUE(encoded);
    const QString project = f.folder.filePath(QStringLiteral("forged.pellmor"));
    writeBytes(project, QByteArray(reinterpret_cast<const char*>(encoded->data()), qsizetype(encoded->size())));

    const ProjectState before = stateOf(f.window->projectVM());
    AlertRecorder alerts;
    f.sidebar().hooks().chooseOpenLocation = [&](const QString&) { return project; };
    QTest::mouseClick(f.sidebarButton("openProject"), Qt::LeftButton);
    ASSERT_TRUE(alerts.waitForAlerts(1)) << "no message";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.window->projectVM().isComputing(); }, 30000));
    ASSERT_TRUE(alerts.waitUntilQuiet());
    ASSERT_EQ(alerts.texts().size(), 1) << alerts.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(alerts.texts().front().startsWith(QStringLiteral("Das Bild „")));
    EXPECT_TRUE(alerts.texts().front().endsWith(
        QStringLiteral("“ konnte nicht geladen werden.|Die Datei ist kein lesbares Bild, ist beschädigt oder zu groß.")));
    expectUnchanged(before, f.window->projectVM());
}

namespace {

// The address space this process holds now, so a limit can leave it a given number of bytes more.
rlim_t addressSpaceHeld()
{
    unsigned long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
}

}  // namespace

TEST(BadInput, MemoryRunningOutWhileSavingIsReportedAndTheProjectStays)
{
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer ends a process whose allocation fails instead of throwing std::bad_alloc: the plain
    // build checks this.
    GTEST_SKIP() << "running out of memory cannot be caught under AddressSanitizer";
#endif
    // The memory limit holds for a whole process: the test runs in a process of its own.
    if (!ChildTestRun::continuesInChild()) return;
    QStringList shown;
    BadInputFixture f;
    ASSERT_TRUE(f.ready());
    StencilProjectViewModel& vm = f.window->projectVM();
    // A picture whose file is large; saved as a project, which then carries it.
    const qsizetype padding = 24 << 20;
    const QString picture = f.folder.filePath(QStringLiteral("padded.png"));
    writeBytes(picture, paddedPng(f.folder.filePath(QStringLiteral("poster.png")), padding));
    f.window->openPicture(picture);
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm.baseName() == QStringLiteral("padded") && !vm.isComputing(); }, 30000));
    const QString project = f.folder.filePath(QStringLiteral("padded.pellmor"));
    vm.setMotifWidthMM(f.window->state().bound.motifWidthMM());
    vm.setFrameMarginMM(f.window->state().bound.frameMarginMM());
    ASSERT_TRUE(vm.saveProject(QUrl::fromLocalFile(project)).written);
    ASSERT_GT(QFileInfo(project).size(), padding);
    const ProjectState before = stateOf(vm);
    const QStringList entriesBefore = entriesOf(f.folder.path());

    // Saving under a new name: the picture's bytes do not fit into the memory left.
    const QString copy = f.folder.filePath(QStringLiteral("padded copy.pellmor"));
    SidebarHooks& hooks = f.sidebar().hooks();
    hooks.showError = [&](const QString& message, const QString& details) { shown << message + QLatin1Char('|') + details; };
    hooks.chooseSaveLocation = [&](const QString&, const QString&) { return copy; };
    // The button is clicked without running the event loop, and the engine's parallel work stays on this
    // thread: nothing but the save meets the limit.
    const stencil::ParallelWork::ThreadLimit oneThread(1);
    {
        const ProcessLimit shortOfMemory(RLIMIT_AS, addressSpaceHeld() + rlim_t(padding / 2));
        ASSERT_TRUE(shortOfMemory.ok());
        f.sidebarButton("saveProject")->click();
    }
    ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('\n')).toStdString();
    // Said as it is: memory ran out (not "no picture loaded", not a bare write failure).
    EXPECT_EQ(shown.at(0), QStringLiteral("Projekt konnte nicht gespeichert werden|Die Datei „") + copy +
                               QStringLiteral("“ konnte nicht gespeichert werden: Der Arbeitsspeicher reicht nicht."));
    EXPECT_EQ(vm.currentProjectURL().toLocalFile(), project);

    // Opening when memory runs out: OpenProjectTests (the opening runs in the background).
    EXPECT_EQ(entriesOf(f.folder.path()), entriesBefore) << "something was written";
    expectUnchanged(before, vm);
}
