// Opening project files: picture search, settings, restore of the layer states, and what a file from
// outside must never do.

#include "ProjectFileFixtures.h"
#include "QuietWait.h"

#include <QDirIterator>
#include <QSignalSpy>

#include <fcntl.h>
#include <sys/stat.h>

#include "StencilCore/model/ProjectPictureFiles.h"
#include "StencilCore/model/StencilProjectDocument.h"
#include "kit/LanguageService.h"
#include "viewmodel/ViewModelSettings.h"

using namespace projectfiles;

namespace {

// The tests here share one pattern: load a picture, export the view model's document as JSON, edit
// or remove keys, then open the edited bytes and compare what the view model holds with what the
// JSON said.
class ProjectRestoreTest : public ProjectFilesTest {
protected:
    void SetUp() override
    {
        ProjectFilesTest::SetUp();
        // The picture is only written to disk here. Each test loads it itself, because the number
        // of layers and the motif width are chosen per test.
        picture = savePicture(blockPicture(240, 160), QStringLiteral("Bloecke.png"));
    }

    // The document of `picture` as the writer makes it for the current view model, as JSON to edit.
    nlohmann::json documentOfLoadedPicture(bool embed = false)
    {
        // The result is dereferenced at once, so call it after loadAndWait. With `embed` the
        // document also carries the picture's bytes under "embeddedImage".
        return json(*vm->exportProjectDocument(vm->motifWidthMM(), std::nullopt, embed));
    }

    static QByteArray bytes(const nlohmann::json& doc) { return QByteArray::fromStdString(doc.dump()); }

    // Just a name for the opening: the bytes are handed over separately, so no file has to exist
    // at this place. Tests compare it with currentProjectURL() to see whether an opening took
    // effect.
    QUrl projectURL() const { return QUrl::fromLocalFile(path(QStringLiteral("projekt.pellmor"))); }

    QUrl picture;
};

// A vertical bridge across the first opening of the layer, as {x0, y0, x1, y1}.
std::vector<double> bridgeAcross(const stencil::StencilLayer& layer, int width, int height)
{
    // The mask is read row by row with one value per pixel, so `width` must be the width the mask
    // was made with. Values from 128 up count as open.
    const auto open = [&](int x, int y) { return (*layer.rawMaskA)[static_cast<std::size_t>(y * width + x)] >= 128; };
    for (int y = 0; y < height; ++y) {
        // The limit x + 4 < width keeps the second look inside the row. Stepping 4 px into the
        // opening puts the bridge on a column away from its left edge.
        for (int x = 0; x + 4 < width; ++x) {
            if (!open(x, y) || !open(x + 4, y)) continue;
            int bottom = y;
            while (bottom + 1 < height && open(x + 4, bottom + 1)) ++bottom;
            // The bridge runs 3 px past the opening at both ends. An opening first met at x = 10,
            // y = 20 whose column 14 is open down to row 49 gives {14, 17, 14, 52}.
            return {x + 4.0, y - 3.0, x + 4.0, bottom + 3.0};
        }
    }
    // ADD_FAILURE notes the failure and goes on, which a function with a return value needs: the
    // ASSERT macros return without a value. The zero bridge only lets the caller finish.
    ADD_FAILURE() << "layer without openings";
    return {0, 0, 0, 0};
}

// Opening must leave the view model as if the project had just been saved: nothing to save, and
// the opened file as the place a save goes to.
TEST_F(ProjectRestoreTest, OpenedProjectIsCleanAndTheSaveTarget)
{
    loadAndWait(picture);
    // Names are filed under the hex value of the layer's colour, not under its position.
    vm->setLayerNames({{QString::fromStdString(vm->layers()[0].color.hex()), QStringLiteral("Grund")}});
    auto doc = documentOfLoadedPicture();

    // openAndWait works on `vm`, so a fresh view model is swapped into its place. Whatever the
    // checks find must then come from the document, not from the model that made it.
    auto other = std::make_unique<StencilProjectViewModel>(preferences);
    vm.swap(other);
    openAndWait(bytes(doc), projectURL());
    EXPECT_FALSE(vm->isDirty());
    EXPECT_EQ(vm->currentProjectURL(), projectURL());
    EXPECT_EQ(vm->loadedImageURL(), picture);
    EXPECT_EQ(vm->baseName(), QStringLiteral("Bloecke"));
    EXPECT_EQ(vm->layerNames().begin()->second, QStringLiteral("Grund"));
    // The state is asked a second time after an explicit update, so a difference between the
    // restored values and the saved state would show even if the first answer had not been worked
    // out yet.
    vm->updateDirtyNow();
    EXPECT_FALSE(vm->isDirty());
}

// Two groups of settings are told apart: those that fall back to a default when the file has no
// "settings", and those that keep the value the view model had before the opening.
TEST_F(ProjectRestoreTest, FileWithoutSettingsGivesTheDefaults)
{
    loadAndWait(picture);
    auto doc = documentOfLoadedPicture();
    doc.erase("settings");

    // The values set from here on differ from the ones expected after the opening, so a setting
    // the opening passes over shows up. The engine, softness and bleed are the exceptions: they
    // are expected to stay.
    vm->setSubstrate(stencil::SubstrateBackground::black);
    vm->setSubstrateToleranceDE(25);
    vm->setStableBridges(false);
    vm->setBridgeMaxSpanMM(10);
    vm->setFormatID(QStringLiteral("A4"));
    vm->setFormatLandscape(true);
    vm->setFormatCustomW(1);
    vm->setFormatCustomH(2);
    vm->setSubFoilCount(3);
    vm->setSpraySoftness(7);
    vm->setSelectedEngine(stencil::TracingEngine::visionPoly);
    // Waits for work the setters above may have started, so that it does not run into the opening.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->isComputing(); }, 30000));
    vm->setBleedPx(3);
    vm->setLastFrameMarginMM(22);

    openAndWait(bytes(doc), projectURL());
    EXPECT_EQ(vm->substrate(), stencil::SubstrateBackground::white);
    EXPECT_EQ(vm->substrateToleranceDE(), 10);
    EXPECT_TRUE(vm->stableBridges());
    EXPECT_EQ(vm->bridgeMaxSpanMM(), 60);
    EXPECT_EQ(vm->formatID(), QStringLiteral("none"));
    EXPECT_FALSE(vm->formatLandscape());
    EXPECT_EQ(vm->formatCustomW(), 300);
    EXPECT_EQ(vm->formatCustomH(), 400);
    EXPECT_EQ(vm->subFoilCount(), 1);
    // The margin of 22 set just before the opening must not survive it.
    EXPECT_FALSE(vm->frameMarginMM());
    // Not carried by such a file: kept.
    EXPECT_EQ(vm->selectedEngine(), stencil::TracingEngine::visionPoly);
    EXPECT_EQ(vm->spraySoftness(), 7);
    EXPECT_EQ(vm->bleedPx(), 3);
}

TEST_F(ProjectRestoreTest, SettingsAppliedInOrder)
{
    loadAndWait(picture);
    auto doc = documentOfLoadedPicture();
    doc["settings"]["spraySoftness"] = 2.5;
    // The file now has a softness but no gun. The gun set in the view model before the opening
    // must not stay beside a softness that is not its own: the result is "custom" with 2.5.
    doc["settings"].erase("sprayGunID");
    // The name in the file is not the name of the value: "potrace" is read as smoothFit.
    doc["settings"]["tracingEngine"] = "potrace";
    doc["settings"]["frameMarginMM"] = 18;
    // A stored zero is a value to apply, not a sign that the key is absent.
    doc["settings"]["bleedPx"] = 0;
    vm->setSprayGunID(QStringLiteral("h&s-evolution"));
    openAndWait(bytes(doc), projectURL());
    EXPECT_EQ(vm->spraySoftness(), 2.5);
    EXPECT_EQ(vm->sprayGunID(), QStringLiteral("custom"));
    EXPECT_EQ(vm->selectedEngine(), stencil::TracingEngine::smoothFit);
    EXPECT_EQ(vm->frameMarginMM(), 18);
    EXPECT_EQ(vm->bleedPx(), 0);
}

TEST_F(ProjectRestoreTest, ActiveLayerIsClamped)
{
    loadAndWait(picture);
    const int count = static_cast<int>(vm->layers().size());
    // With a single layer the row {1, 1} could not hold, and clamping 7 and -1 would both give 0.
    ASSERT_GE(count, 2);
    // With four layers, for example, 7 becomes 3 and -1 becomes 0, while 1 is in range and stays.
    for (const auto& [saved, expected] : std::vector<std::pair<int, int>>{{7, count - 1}, {-1, 0}, {1, 1}}) {
        auto doc = documentOfLoadedPicture();
        doc["settings"]["activeLayerIndex"] = saved;
        openAndWait(bytes(doc), projectURL());
        EXPECT_EQ(vm->activeLayerIndex(), expected) << saved;
    }
}

// The file lists the layers in the reverse of the order the separation gives. Each bridge must
// travel with its layer's layerIndex and not stick to the position in the list.
TEST_F(ProjectRestoreTest, SavedOrderWithEachLayersOwnBridges)
{
    loadAndWait(picture, 2);
    ASSERT_EQ(vm->layers().size(), 2u);
    // Copies, not references: the opening below replaces the layers of the view model, and the old
    // indices and masks are still needed for the comparison.
    const auto a = vm->layers()[0];
    const auto b = vm->layers()[1];
    auto doc = documentOfLoadedPicture();
    // Saved order B, A; each with a bridge of its own.
    nlohmann::json stateB = nlohmann::json::object();
    stateB["layerIndex"] = b.layerIndex;
    stateB["isPattern"] = false;
    stateB["colorHex"] = b.color.hex();
    // The bridges are laid across real openings, because the final checks need them to change the
    // cut masks. A bridge over closed area would leave maskA equal to rawMaskA.
    const auto acrossB = bridgeAcross(b, vm->workWidth(), vm->workHeight());
    const auto acrossA = bridgeAcross(a, vm->workWidth(), vm->workHeight());
    stateB["manualBridges"] = acrossB;
    // Starts as a copy of B's state, so isPattern is shared. Index, colour and bridge are then
    // replaced, and only A gets a name.
    nlohmann::json stateA = stateB;
    stateA["layerIndex"] = a.layerIndex;
    // A colour other than the one the separation gave: the layer must still be found, take this
    // colour, and have its name filed under it.
    stateA["colorHex"] = "#123456";
    stateA["name"] = "Neu";
    stateA["manualBridges"] = acrossA;
    doc["layerStates"] = nlohmann::json::array();
    doc["layerStates"].push_back(stateB);
    doc["layerStates"].push_back(stateA);

    openAndWait(bytes(doc), projectURL());
    ASSERT_EQ(vm->layers().size(), 2u);
    const auto& first = vm->layers()[0];
    const auto& second = vm->layers()[1];
    EXPECT_EQ(first.layerIndex, b.layerIndex);
    EXPECT_EQ(second.layerIndex, a.layerIndex);
    ASSERT_EQ(first.manualBridges.size(), 1u);
    EXPECT_EQ(first.manualBridges[0].first, (stencil::Point{acrossB[0], acrossB[1]}));
    ASSERT_EQ(second.manualBridges.size(), 1u);
    EXPECT_EQ(second.manualBridges[0].second, (stencil::Point{acrossA[2], acrossA[3]}));
    EXPECT_EQ(second.color.hex(), "#123456");
    EXPECT_EQ(vm->layerNames().at(QStringLiteral("#123456")), QStringLiteral("Neu"));
    // Rebuilt: the bridges are drawn into the cut masks.
    EXPECT_NE(*first.maskA, *first.rawMaskA);
    // rawMaskA is the mask without bridges, so a difference from maskA shows that the restored
    // bridge was really drawn and not merely listed.
    EXPECT_NE(*second.maskA, *second.rawMaskA);
    EXPECT_FALSE(vm->isDirty());
}

// Without "layerStates" the bridges come from an object whose keys are positions in the layer
// list. Key "1" goes to the second layer; key "9" has no layer among the two and is dropped
// without failing the opening.
TEST_F(ProjectRestoreTest, OlderFileRestoresBridgesByPosition)
{
    loadAndWait(picture, 2);
    auto doc = documentOfLoadedPicture();
    doc.erase("layerStates");
    doc["manualBridgesPerLayer"] = nlohmann::json::parse(
        R"({"1":[{"startX":5,"startY":6,"endX":50,"endY":6}],"9":[{"startX":1,"startY":1,"endX":9,"endY":9}]})");
    openAndWait(bytes(doc), projectURL());
    EXPECT_TRUE(vm->layers()[0].manualBridges.empty());
    ASSERT_EQ(vm->layers()[1].manualBridges.size(), 1u);
    EXPECT_EQ(vm->layers()[1].manualBridges[0].second, (stencil::Point{50, 6}));
}

TEST_F(ProjectRestoreTest, CarriedPictureIsUsedWhenTheBookmarkFails)
{
    loadAndWait(picture);
    auto doc = documentOfLoadedPicture(true);
    const QByteArray carried = readFile(picture.toLocalFile());
    // A bookmark of the other platform: opaque bytes that name no path here.
    doc["imageURLBookmark"] = QByteArray("\x62\x6f\x6f\x6b\x00\x00\x02\xff", 8).toBase64().toStdString();
    // The slash must not turn into a folder in the extracted file's path, yet baseName() has to
    // give the name back unchanged.
    doc["baseName"] = "Urlaub/Strand";

    openAndWait(bytes(doc), projectURL());
    // The file name comes from the same function the project code offers for it, so the test fixes
    // the folder and the use of that name without spelling the name out.
    const QString expected =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/ProjektBilder/") +
        QString::fromStdString(stencil::ProjectPictureFiles::extractedPictureName(
            "Urlaub/Strand", std::vector<uint8_t>(carried.begin(), carried.end()), "png"));
    EXPECT_EQ(vm->loadedImageURL(), QUrl::fromLocalFile(expected));
    EXPECT_EQ(readFile(expected), carried);
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(QFileInfo(expected).path()).constData(), &folder), 0);
    // The mask 0777 strips the file type bits. What remains must be 0700: access for the owner and
    // nobody else.
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(vm->baseName(), QStringLiteral("Urlaub/Strand"));
    // The cache pairs the picture's URL with its bytes. It must point at the extracted file, not
    // at the place the bookmark named.
    ASSERT_TRUE(vm->embeddedImageCache());
    EXPECT_EQ(vm->embeddedImageCache()->first, QUrl::fromLocalFile(expected));
    EXPECT_EQ(vm->embeddedImageCache()->second, carried);
    EXPECT_FALSE(vm->isDirty());
}

// Two projects (two windows, two runs) whose pictures are both called "Logo.png": each extracts and
// saves its own picture, even when someone replaces its extracted file.
TEST_F(ProjectRestoreTest, PicturesOfOneNameStayApartAndSavesEmbedTheirOwn)
{
    // Two folders let both pictures have the same file name.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a")) && QDir(dir.path()).mkpath(QStringLiteral("b")));
    const QUrl pictureA = savePicture(blockPicture(240, 160), QStringLiteral("a/Logo.png"));
    const QUrl pictureB = savePicture(blockPicture(160, 240), QStringLiteral("b/Logo.png"));
    const QByteArray bytesA = readFile(pictureA.toLocalFile()), bytesB = readFile(pictureB.toLocalFile());
    // With equal bytes the later comparisons could not tell A's picture from B's.
    ASSERT_NE(bytesA, bytesB);
    const auto carriedDocument = [&](const QUrl& picture) {
        loadAndWait(picture);
        auto doc = documentOfLoadedPicture(true);
        // The path leads nowhere, so the opening has to use the carried copy.
        doc["imageURLBookmark"] = QByteArray("/gibt/es/nicht/Logo.png").toBase64().toStdString();
        return doc;
    };
    const auto docA = carriedDocument(pictureA), docB = carriedDocument(pictureB);

    // Both projects must be open at once, but openAndWait works on `vm`. So A is opened in `vm`,
    // the second model is swapped in for B, and the swap back leaves A in `vm` and B in `second`.
    auto second = std::make_unique<StencilProjectViewModel>(preferences);
    openAndWait(bytes(docA), QUrl::fromLocalFile(path(QStringLiteral("a.pellmor"))));
    vm.swap(second);
    openAndWait(bytes(docB), QUrl::fromLocalFile(path(QStringLiteral("b.pellmor"))));
    vm.swap(second);  // vm: project A, second: project B
    const QString extractedA = vm->loadedImageURL().toLocalFile(), extractedB = second->loadedImageURL().toLocalFile();
    EXPECT_NE(extractedA, extractedB);
    EXPECT_TRUE(extractedA.contains(QStringLiteral("/ProjektBilder/Logo"))) << extractedA.toStdString();
    EXPECT_EQ(readFile(extractedA), bytesA);
    EXPECT_EQ(readFile(extractedB), bytesB);

    // Someone replaces A's extracted file with B's picture, even with A's time stamp: A still saves A.
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(extractedA).constData(), &before), 0);
    writeFile(extractedA, bytesB);
    // Access and change times are taken before the overwrite and put back after it, so the time
    // stamp cannot give the exchange away.
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(extractedA).constData(), times, 0), 0);
    const QUrl savedA = QUrl::fromLocalFile(path(QStringLiteral("a-gespeichert.pellmor")));
    // The file on disk now holds B's bytes. The saved project can contain A's only if the save
    // uses the bytes kept from the opening rather than reading the extracted file again.
    ASSERT_TRUE(vm->saveProject(savedA).written);
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(json(readFile(savedA.toLocalFile()))["embeddedImage"].get<std::string>())),
              bytesA);
    const QUrl savedB = QUrl::fromLocalFile(path(QStringLiteral("b-gespeichert.pellmor")));
    ASSERT_TRUE(second->saveProject(savedB).written);
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(json(readFile(savedB.toLocalFile()))["embeddedImage"].get<std::string>())),
              bytesB);
}

// A stored file that is there but no picture (replaced, damaged) gives way to the copy in the project.
TEST_F(ProjectRestoreTest, AStoredFileThatIsNoPictureFallsBackToTheCarriedCopy)
{
    loadAndWait(picture);
    const QByteArray carried = readFile(picture.toLocalFile());
    auto doc = documentOfLoadedPicture(true);
    // Overwritten only after the document and the comparison bytes were taken, so the stored path
    // still leads to an existing file, but one that cannot be decoded.
    writeFile(picture.toLocalFile(), "no picture any more");
    openAndWait(bytes(doc), projectURL());
    EXPECT_NE(vm->loadedImageURL(), picture);
    EXPECT_TRUE(vm->loadedImageURL().toLocalFile().contains(QStringLiteral("/ProjektBilder/")));
    EXPECT_EQ(readFile(vm->loadedImageURL().toLocalFile()), carried);
    EXPECT_FALSE(vm->layers().empty());
}

// A picture folder that is a link is refused, and the message says so instead of "no copy stored".
TEST_F(ProjectRestoreTest, ALinkedPictureFolderIsNamedInTheMessage)
{
    loadAndWait(picture);
    auto doc = documentOfLoadedPicture(true);
    // The stored path is missing, so the opening must extract the copy and thereby reach the
    // linked folder.
    doc["imageURLBookmark"] = QByteArray("/gibt/es/nicht.png").toBase64().toStdString();
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString folder = cache + QStringLiteral("/ProjektBilder");
    ASSERT_TRUE(QDir().mkpath(cache));
    // Earlier tests may have left a real folder here. It is moved aside and not deleted, so its
    // pictures are there again afterwards.
    const bool existed = QFileInfo::exists(folder);
    if (existed) {
        ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral(".real")));
    }
    const QString elsewhere = path(QStringLiteral("fremd"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    // Called directly instead of through openAndWait because the returned message is what matters.
    // An empty optional would mean the opening was accepted.
    const auto message = vm->loadProject(bytes(doc), projectURL());
    // Removes the link itself, not the folder it points to. The cleanup comes before the checks on
    // the message, so a failing check cannot leave the link behind for other tests.
    ASSERT_TRUE(QFile::remove(folder));
    if (existed) {
        ASSERT_TRUE(QDir().rename(folder + QStringLiteral(".real"), folder));
    }

    ASSERT_TRUE(message);
    EXPECT_TRUE(message->contains(folder)) << message->toStdString();
    EXPECT_NE(*message, loc("Das Bild des Projekts wurde nicht gefunden (Laufwerk nicht angeschlossen oder Datei "
                            "verschoben), und im Projekt ist keine Kopie gespeichert."));
    // Nothing may have been written through the link.
    EXPECT_TRUE(QDir(elsewhere).isEmpty());
    EXPECT_EQ(vm->loadedImageURL(), picture) << "the open project stays";
}

TEST_F(ProjectRestoreTest, HostileNamesWriteNothingOutsideTheirFolder)
{
    loadAndWait(picture);
    auto doc = documentOfLoadedPicture(true);
    // With no stored path at all, the picture has to be extracted, which is the step that builds a
    // file name from the two values below.
    doc.erase("imageURLBookmark");
    doc["baseName"] = "../../../evil";
    doc["embeddedImageExt"] = "png/../../../../x";
    openAndWait(bytes(doc), projectURL());

    // Every file that took a name from this document lies in the picture folder.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QByteArray carried = QByteArray::fromBase64(QByteArray::fromStdString(doc["embeddedImage"].get<std::string>()));
    const QString expected = cache + QStringLiteral("/ProjektBilder/") +
                             QString::fromStdString(stencil::ProjectPictureFiles::extractedPictureName(
                                 "../../../evil", std::vector<uint8_t>(carried.begin(), carried.end()), "png/../../../../x"));
    // Of the whole extension text only "png" may reach the file name.
    EXPECT_TRUE(expected.endsWith(QStringLiteral(".png")));
    EXPECT_TRUE(QFile::exists(expected));
    // Searches the folder above the cache and the test's own folder, including hidden files and
    // subfolders.
    for (const QString& root : {QFileInfo(cache).path(), dir.path()}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString name = QFileInfo(file).fileName();
            // "x" is the last part of the extension text, the name a file would get if that text
            // were followed as a path.
            if ((name.contains(QStringLiteral("evil")) && name.endsWith(QStringLiteral(".png"))) || name == QStringLiteral("x")) {
                EXPECT_EQ(file, expected);
            }
        }
    }
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("x"))));
}

TEST_F(ProjectRestoreTest, GarbageAndMissingPictureChangeNothing)
{
    loadAndWait(picture);
    const int k = vm->kLayers();
    const auto url = vm->loadedImageURL();
    // Three ways to be no project: text that is not JSON, an object lacking nearly everything, and
    // valid JSON of the wrong kind. They share one message.
    for (const QByteArray& garbage : {QByteArray("kein JSON"), QByteArray("{\"version\":2}"), QByteArray("[]")}) {
        EXPECT_EQ(vm->loadProject(garbage, projectURL()), loc("Die Projektdatei ist beschädigt oder hat ein unbekanntes Format."));
    }
    auto doc = documentOfLoadedPicture();
    doc["imageURLBookmark"] = QByteArray("/gibt/es/nicht.png").toBase64().toStdString();
    // A second change in the document that cannot open: if its values were applied before the
    // picture was looked for, kLayers() would differ from `k` below.
    doc["kLayers"] = 9;
    const auto missing = vm->loadProject(bytes(doc), projectURL());
    ASSERT_TRUE(missing);
    EXPECT_EQ(*missing, loc("Das Bild des Projekts wurde nicht gefunden (Laufwerk nicht angeschlossen oder Datei verschoben), und im Projekt ist keine Kopie gespeichert."));
    EXPECT_EQ(vm->kLayers(), k);
    EXPECT_EQ(vm->loadedImageURL(), url);
    EXPECT_FALSE(vm->isComputing());
    EXPECT_TRUE(vm->currentProjectURL().isEmpty());
}

TEST_F(ProjectRestoreTest, NumbersOutsideTheirRangesAreClamped)
{
    loadAndWait(picture);
    auto doc = documentOfLoadedPicture();
    doc["kLayers"] = 0;
    // 1e12 fits no 32-bit integer, so the limit has to be applied before any narrowing.
    doc["bridgeWidth"] = 1e12;
    doc["rdpEpsilon"] = -4;
    doc["backgroundMaskGrow"] = 5000;
    doc["settings"]["bleedPx"] = 99;
    doc["settings"]["cleanVal"] = -3;
    doc["settings"]["subFoilCount"] = 50;
    openAndWait(bytes(doc), projectURL());
    // Values are pulled to the nearest end of their range instead of making the opening fail: 0
    // layers become 2, an epsilon of -4 becomes 1, a bleed of 99 becomes 4.
    EXPECT_EQ(vm->kLayers(), 2);
    EXPECT_EQ(vm->bridgeWidth(), 15);
    EXPECT_EQ(vm->rdpEpsilon(), 1);
    EXPECT_EQ(vm->backgroundMaskGrow(), 10);
    EXPECT_EQ(vm->bleedPx(), 4);
    EXPECT_EQ(vm->cleanVal(), 0);
    EXPECT_EQ(vm->subFoilCount(), 8);
}

// Bridge ends and mask strokes belong to the work size they were placed on. An opening makes that work
// image again, whatever the motif width was changed to after the separation; only a picture that no
// longer gives it (or an older file without it) leads to another work size, and the points follow.
TEST_F(ProjectRestoreTest, EditsFollowTheWorkSize)
{
    // Large enough that the motif width decides the work size: here 160 mm gives 800 px and 240 mm
    // gives 1200 px, 5 px per mm.
    picture = savePicture(blockPicture(2000, 1000), QStringLiteral("Gross.png"));
    loadAndWait(picture, 2, 160);
    ASSERT_EQ(vm->workWidth(), 800);
    ASSERT_EQ(vm->workHeight(), 400);
    auto doc = documentOfLoadedPicture();
    EXPECT_EQ(doc["workWidth"], 800);
    EXPECT_EQ(doc["separationMotifWidthMM"], 160);
    doc["motifWidthMM"] = 240;  // the width was changed after the bridges were placed
    doc["layerStates"][1]["manualBridges"] = nlohmann::json::array({100, 100, 200, 100});
    doc["maskStrokes"] = nlohmann::json::parse(R"([{"x":40,"y":20,"r":8,"add":true}])");
    // Copied after the edits, so both documents hold the same bridge and stroke and differ only in
    // the three size keys.
    auto older = doc;
    older.erase("workWidth");
    older.erase("workHeight");
    older.erase("separationMotifWidthMM");

    openAndWait(bytes(doc), projectURL());
    // The stored size wins over the motif width, which alone would give 1200. The width itself is
    // still restored as 240.
    EXPECT_EQ(vm->workWidth(), 800);
    EXPECT_EQ(vm->workHeight(), 400);
    EXPECT_EQ(vm->motifWidthMM(), 240);
    EXPECT_EQ(vm->separationMotifWidthMM(), 160);
    ASSERT_EQ(vm->layers()[1].manualBridges.size(), 1u);
    EXPECT_EQ(vm->layers()[1].manualBridges[0].first, (stencil::Point{100, 100}));
    ASSERT_EQ(vm->maskStrokes().size(), 1u);
    EXPECT_EQ(vm->maskStrokes()[0], stencil::MaskStroke(40, 20, 8, true));
    EXPECT_FALSE(vm->isDirty());

    // An older file: the work size of its motif width, as it was read before.
    openAndWait(bytes(older), projectURL());
    // 240 mm at 5 px per mm. The file names no size the points belong to, so they are taken over
    // unscaled.
    EXPECT_EQ(vm->workWidth(), 1200);
    EXPECT_EQ(vm->layers()[1].manualBridges[0].first, (stencil::Point{100, 100}));
    EXPECT_EQ(vm->maskStrokes()[0], stencil::MaskStroke(40, 20, 8, true));
    EXPECT_EQ(json(*vm->exportProjectDocument(vm->motifWidthMM(), std::nullopt, false))["workWidth"], 1200);

    // The picture was replaced by a smaller one: the stored size cannot be made again.
    ASSERT_TRUE(blockPicture(600, 300).save(picture.toLocalFile(), "PNG"));
    openAndWait(bytes(doc), projectURL());
    // The picture has only 600 px, so the stored 800 is out of reach. The points shrink by 600 /
    // 800 = 0.75: 100 becomes 75 and 200 becomes 150.
    ASSERT_EQ(vm->workWidth(), 600);
    ASSERT_EQ(vm->workHeight(), 300);
    ASSERT_EQ(vm->layers()[1].manualBridges.size(), 1u);
    EXPECT_EQ(vm->layers()[1].manualBridges[0].first, (stencil::Point{75, 75}));
    EXPECT_EQ(vm->layers()[1].manualBridges[0].second, (stencil::Point{150, 75}));
    ASSERT_EQ(vm->maskStrokes().size(), 1u);
    // The radius is scaled with the position: (40, 20, 8) times 0.75 is (30, 15, 6).
    EXPECT_EQ(vm->maskStrokes()[0], stencil::MaskStroke(30, 15, 6, true));
    // A new export must name the size the scaled points now belong to, or the next opening would
    // scale them again.
    EXPECT_EQ(json(*vm->exportProjectDocument(vm->motifWidthMM(), std::nullopt, false))["workWidth"], 600);
    EXPECT_FALSE(vm->isDirty());
}

TEST_F(ProjectRestoreTest, SaveOpenSaveGivesTheSameBytes)
{
    loadAndWait(picture);
    vm->modifyLayers([](StencilProjectViewModel::LayerList& layers) { layers[1].manualBridges.push_back({{12, 14}, {40, 14}}); });
    vm->setLayerNames({{QString::fromStdString(vm->layers()[0].color.hex()), QStringLiteral("Gelb")}});
    vm->setActiveLayerIndex(1);
    vm->setMotifWidthMM(200);
    const QUrl first = QUrl::fromLocalFile(path(QStringLiteral("eins.pellmor")));
    // The 20 is handed to this save alone. The second save passes no such value and must still
    // write the same bytes.
    ASSERT_TRUE(vm->saveProject(first, std::nullopt, 20).written);

    auto reopened = std::make_unique<StencilProjectViewModel>(preferences);
    vm.swap(reopened);
    openAndWait(readFile(first.toLocalFile()), first);
    const QUrl second = QUrl::fromLocalFile(path(QStringLiteral("zwei.pellmor")));
    ASSERT_TRUE(vm->saveProject(second).written);
    // Comparing bytes also covers key order and number format. The two files have different names,
    // so a project's own file name must not enter its content.
    EXPECT_EQ(readFile(second.toLocalFile()), readFile(first.toLocalFile()));
}

// Every setting the file keeps comes back from it as it was saved, each at a value other than its default:
// a value the writer leaves out or the reader passes over shows as a difference of the whole record.
TEST_F(ProjectRestoreTest, EverySettingComesBackFromTheFile)
{
    loadAndWait(picture);
    const stencil::SettingValues saved = changedSettings();
    ViewModelSettings::apply(*vm, saved);
    ASSERT_TRUE(apptest::waitUntilQuiet());
    // Checks the record without a file in between, so that a difference found after the reopening
    // can be blamed on writing or reading.
    ASSERT_EQ(ViewModelSettings::current(*vm), saved) << "the view model holds the record it was given";
    const QUrl file = QUrl::fromLocalFile(path(QStringLiteral("alles.pellmor")));
    ASSERT_TRUE(vm->saveProject(file).written);

    auto reopened = std::make_unique<StencilProjectViewModel>(preferences);
    vm.swap(reopened);
    openAndWait(readFile(file.toLocalFile()), file);
    ASSERT_TRUE(apptest::waitUntilQuiet());

    // The file holds no overcut: the opening project keeps its own.
    stencil::SettingValues expected = saved;
    // The reopened view model is new, so the overcut it keeps is the default.
    expected.overcutMM = stencil::SettingValues::defaults().overcutMM;
    EXPECT_EQ(ViewModelSettings::current(*vm), expected);
}

// A restore belongs to its opening: overtaken by another opening or another picture, it does nothing.
TEST_F(ProjectRestoreTest, OvertakenRestoreDoesNothing)
{
    loadAndWait(picture);
    const auto doc = documentOfLoadedPicture();
    // Created after the first load, so it counts restores of the openings below.
    QSignalSpy restored(vm.get(), &StencilProjectViewModel::projectRestored);
    const QUrl firstURL = QUrl::fromLocalFile(path(QStringLiteral("a.pellmor")));
    const QUrl secondURL = QUrl::fromLocalFile(path(QStringLiteral("b.pellmor")));
    ASSERT_EQ(vm->loadProject(bytes(doc), firstURL), std::nullopt);
    // Started without returning to the event loop, so the first opening has not been restored yet
    // when the second overtakes it.
    ASSERT_EQ(vm->loadProject(bytes(doc), secondURL), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return restored.count() > 0; }, 30000));
    // The first signal is not enough: a late restore of the overtaken opening would arrive only
    // after it, so the count is read once all is quiet.
    ASSERT_TRUE(apptest::waitUntilQuiet());
    EXPECT_EQ(restored.count(), 1);
    EXPECT_EQ(vm->currentProjectURL(), secondURL);

    const QUrl otherPicture = savePicture(blockPicture(200, 200), QStringLiteral("Anders.png"));
    // Drops the URL left from the first half, so that an empty URL at the end shows that the
    // overtaken opening did not set one.
    vm->fileSession().forgetFile();
    ASSERT_EQ(vm->loadProject(bytes(doc), firstURL), std::nullopt);
    vm->loadImage(otherPicture, 3, 5, 200, true, 1, 2, false, false);
    // Both conditions are needed: not computing could also be true for a moment before the new
    // picture has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !vm->isComputing() && vm->loadedImageURL() == otherPicture; }, 30000));
    ASSERT_TRUE(apptest::waitUntilQuiet());
    EXPECT_EQ(restored.count(), 1);
    EXPECT_TRUE(vm->currentProjectURL().isEmpty());
}

TEST_F(ProjectRestoreTest, UnreadablePictureEndsTheOpeningWithoutRestore)
{
    loadAndWait(picture);
    const QUrl broken = QUrl::fromLocalFile(path(QStringLiteral("kaputt.png")));
    writeFile(broken.toLocalFile(), "no picture at all");
    auto doc = documentOfLoadedPicture();
    // The stored path leads to an existing file without picture data, and the document was
    // exported without a copy, so there is nothing to fall back on.
    doc["imageURLBookmark"] = broken.toLocalFile().toUtf8().toBase64().toStdString();
    QSignalSpy restored(vm.get(), &StencilProjectViewModel::projectRestored);
    // The picture is decoded before anything is applied: the opening fails as a whole.
    EXPECT_EQ(vm->loadProject(bytes(doc), projectURL()), locf("Das Bild „%@“ konnte nicht geladen werden.", {QStringLiteral("kaputt.png")}));
    EXPECT_FALSE(vm->isComputing());
    EXPECT_EQ(restored.count(), 0);
    EXPECT_TRUE(vm->currentProjectURL().isEmpty());
    EXPECT_EQ(vm->loadedImageURL(), picture);
}

} // namespace
