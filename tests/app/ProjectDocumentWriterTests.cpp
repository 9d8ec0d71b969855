// The project document as the view model writes it.

#include "ProjectFileFixtures.h"

#include "StencilCore/model/StencilColor.h"
#include "viewmodel/ViewModelSettings.h"

using namespace projectfiles;
using stencil::StencilColor;

namespace {

// Adds a ready three-layer project to the base fixture, which supplies the temporary folder and a
// view model on in-memory preferences. A test that needs a document calls setUpThreeLayers before
// exporting, as an export without a picture gives nothing.
class ProjectDocumentWriterTest : public ProjectFilesTest {
protected:
    // Three layers, manual bridges only on the second; the picture is a real file named `pictureName`.
    void setUpThreeLayers(const QString& pictureName = QStringLiteral("Katze.JPG"))
    {
        // The text is no valid image, which suffices because the export copies the file's bytes
        // without decoding them. The length of 30 covers the whole text without its terminating
        // zero.
        pictureBytes = QByteArray("not decoded here, only carried", 30);
        writeFile(path(pictureName), pictureBytes);
        vm->setLoadedImageURL(QUrl::fromLocalFile(path(pictureName)));
        vm->setBaseName(QStringLiteral("Katze"));
        // 20 × 10 matches the 200-byte masks that layer() makes.
        vm->setWorkWidth(20);
        vm->setWorkHeight(10);
        // StencilColor takes blue, green, red: (10, 20, 250) is written as #FA140A, the key under
        // which the tests name this layer. The second layer's two bridges are each given as a
        // start and an end point.
        vm->setLayers({layer(0, StencilColor(200, 200, 200)),
                       layer(1, StencilColor(10, 20, 250), {{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}}),
                       layer(2, StencilColor(0, 0, 0))});
    }

    // Kept so that a test can compare the decoded embedded picture with what was put on disk.
    QByteArray pictureBytes;
};

TEST_F(ProjectDocumentWriterTest, KeysAndValuesAsWritten)
{
    setUpThreeLayers();
    // Names are keyed by colour, not by layer index; only the second layer has this colour, so
    // only its state gets a name below.
    vm->setLayerNames({{QStringLiteral("#FA140A"), QStringLiteral("Rot")}});
    // The arguments are the motif width, an optional frame margin and whether to embed the
    // picture. Without a margin, and with none remembered from an earlier export, the key is left
    // out.
    const auto bytes = vm->exportProjectDocument(180, std::nullopt, true);
    ASSERT_TRUE(bytes);
    const auto doc = json(*bytes);

    EXPECT_EQ(doc["version"], 2);
    EXPECT_EQ(doc["motifWidthMM"], 180);
    // Every layer has an entry, an empty array where it has no bridges. Parsed JSON compares
    // numbers by value, so the 1 here matches the 1.0 in the written text.
    EXPECT_EQ(doc["manualBridgesPerLayer"],
              nlohmann::json::parse(R"({"0":[],"1":[{"startX":1,"startY":2,"endX":3,"endY":4},)"
                                    R"({"startX":5,"startY":6,"endX":7,"endY":8}],"2":[]})"));
    ASSERT_EQ(doc["layerStates"].size(), 3u);
    EXPECT_EQ(doc["layerStates"][0]["manualBridges"].size(), 0u);
    // The same bridges appear a second time as one flat list, four numbers per bridge: start x,
    // start y, end x, end y. Both forms have to stay in step.
    EXPECT_EQ(doc["layerStates"][1]["manualBridges"], nlohmann::json::parse("[1,2,3,4,5,6,7,8]"));
    EXPECT_EQ(doc["layerStates"][1]["colorHex"], "#FA140A");
    EXPECT_EQ(doc["layerStates"][1]["name"], "Rot");
    EXPECT_FALSE(doc["layerStates"][0].contains("name"));
    EXPECT_EQ(doc["layerNames"], nlohmann::json::parse(R"({"#FA140A":"Rot"})"));
    // Empty mask strokes are still written as an empty array, whereas empty area edits leave their
    // key out.
    EXPECT_EQ(doc["maskStrokes"], nlohmann::json::array());
    EXPECT_FALSE(doc.contains("areaEdits"));
    EXPECT_FALSE(doc["settings"].contains("subFoilCount"));
    EXPECT_FALSE(doc["settings"].contains("frameMarginMM"));
    EXPECT_EQ(doc["settings"]["tracingEngine"], "smoothFit");
    EXPECT_EQ(doc["settings"]["substrate"], "white");
    // The extension comes from the file name Katze.JPG and is written in lower case.
    EXPECT_EQ(doc["embeddedImageExt"], "jpg");
    EXPECT_EQ(doc["workWidth"], 20);
    EXPECT_EQ(doc["workHeight"], 10);
    // None of these keys may appear in a document written from this project.
    for (const char* reserved : {"libraryEntryID", "layerRecipeTexts", "addOnTracerID", "patternFoilsData",
                                 "bridgeOverrides", "accentColors"}) {
        EXPECT_FALSE(doc.contains(reserved)) << reserved;
    }
    // The bookmark is the picture's absolute path as UTF-8 bytes.
    const auto bookmark = QByteArray::fromBase64(QByteArray::fromStdString(doc["imageURLBookmark"].get<std::string>()));
    EXPECT_EQ(bookmark, path(QStringLiteral("Katze.JPG")).toUtf8());
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(doc["embeddedImage"].get<std::string>())), pictureBytes);
}

// Files on disk rely on the format: a project with every setting changed and every kind of edit is
// written as these bytes (only the picture's path, which the test folder decides, is filled in).
TEST_F(ProjectDocumentWriterTest, BytesOfAProjectWithEverySettingChanged)
{
    using ViewModelSettings::Field;
    // Before the layers, so that the tracer change re-traces nothing; the sizes are handed over as a save
    // hands them.
    ViewModelSettings::apply(*vm, changedSettings(),
                             ViewModelSettings::Fields::all().remove({Field::motifWidthMM, Field::frameMarginMM}));
    setUpThreeLayers();
    vm->setLayerNames({{QStringLiteral("#FA140A"), QStringLiteral("Rot")}});
    // The two strokes differ in every member, including the add flag, so swapped or dropped values
    // show in the bytes.
    vm->setMaskStrokes({stencil::MaskStroke(4, 5, 2.5, true), stencil::MaskStroke(6, 7, 1, false)});
    // The two empty optionals at the end produce no keys in the expected edit, while the colour
    // and kind that are given do.
    vm->setAreaEdits({stencil::AreaEdit(0.5, 0.25, 10, 2, std::vector<int64_t>{1, 2, 3}, "replace", std::nullopt,
                                        std::nullopt)});
    vm->setActiveLayerIndex(2);
    // Differs from the exported motif width of 180, so a mix-up of the two widths would show.
    vm->setSeparationMotifWidthMM(160);
    const auto bytes = vm->exportProjectDocument(180, 12.5, true);
    ASSERT_TRUE(bytes);

    // The temporary folder's path changes with each run, so this part has to be computed; the rest
    // of the text is fixed.
    const std::string bookmark = path(QStringLiteral("Katze.JPG")).toUtf8().toBase64().toStdString();
    // The text pins what parsed JSON would hide: key order, and 180.0 for a floating-point value
    // against 3 for an integer. The spray seed is above 2^53, so passing it through a double would
    // change its digits. kLayers stays at the setting's 5 although three layers exist.
    const std::string expected =
        R"({"version":2,"baseName":"Katze","imageURLBookmark":")" + bookmark +
        R"(","kLayers":5,"bridgeWidth":7.5,"splitMode":false,"isBleachMode":true,"isAdhesive":true,)"
        R"("rdpEpsilon":2.5,"motifWidthMM":180.0,"manualBridgesPerLayer":{"0":[],"1":[{"startX":1.0,"startY":2.0,)"
        R"("endX":3.0,"endY":4.0},{"startX":5.0,"startY":6.0,"endX":7.0,"endY":8.0}],"2":[]},"bridgeStyle":"curved",)"
        R"("maxBridgeLengthMM":25.5,"removeBackground":true,"backgroundMaskGrow":-2,"layerNames":{"#FA140A":"Rot"},)"
        R"("maskStrokes":[{"x":4.0,"y":5.0,"r":2.5,"add":true},{"x":6.0,"y":7.0,"r":1.0,"add":false}],)"
        R"("areaEdits":[{"x":0.5,"y":0.25,"tolerance":10.0,"maxDrift":2.0,"color":[1,2,3],"kind":"replace"}],)"
        R"("layerStates":[{"layerIndex":0,"isPattern":false,"colorHex":"#C8C8C8","manualBridges":[]},)"
        R"({"layerIndex":1,"isPattern":false,"colorHex":"#FA140A","name":"Rot","manualBridges":[1.0,2.0,3.0,4.0,5.0,)"
        R"(6.0,7.0,8.0]},{"layerIndex":2,"isPattern":false,"colorHex":"#000000","manualBridges":[]}],)"
        R"("settings":{"substrate":"walnut","tracingEngine":"visionPoly","bleedPx":3,"cleanVal":4,)"
        R"("frameMarginMM":12.5,"minWebMM":1.5,"passmarksEnabled":false,"engraveText":false,"weedingLines":true,)"
        R"("weedingGridMM":40.5,"weedingGapMM":2.5,"spraySimEnabled":true,"spraySoftness":5.5,"sprayGrain":0.45,)"
        R"("spraySpatter":0.3,"sprayFlow":0.8,"sprayGunID":"iwata-micron-015","spraySeed":1234567890123456789,)"
        R"("activeLayerIndex":2,"substrateToleranceDE":12.5,"stableBridges":false,"bridgeMaxSpanMM":45.5,)"
        R"("formatID":"custom","formatLandscape":true,"formatCustomW":320.5,"formatCustomH":410.5,"subFoilCount":3},)"
        R"("embeddedImage":"bm90IGRlY29kZWQgaGVyZSwgb25seSBjYXJyaWVk","embeddedImageExt":"jpg","workWidth":20,)"
        R"("workHeight":10,"separationMotifWidthMM":160.0})";
    // Compared as text, so a reordered key or a differently formatted number fails even when the
    // JSON means the same.
    EXPECT_EQ(bytes->toStdString(), expected);
}

TEST_F(ProjectDocumentWriterTest, ConditionalKeys)
{
    // A name without an extension, for which the document falls back to "png" below.
    setUpThreeLayers(QStringLiteral("ohne_endung"));
    vm->setSubFoilCount(2);
    // An edit with all its optional members empty is enough for the areaEdits key to appear.
    vm->setAreaEdits({stencil::AreaEdit(0.5, 0.5, 10, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt)});
    const auto doc = json(*vm->exportProjectDocument(200, 12.5, true));
    EXPECT_EQ(doc["settings"]["subFoilCount"], 2);
    EXPECT_EQ(doc["areaEdits"].size(), 1u);
    EXPECT_EQ(doc["settings"]["frameMarginMM"], 12.5);
    EXPECT_EQ(doc["embeddedImageExt"], "png");
    // The margin is remembered for documents written without one.
    EXPECT_EQ(json(*vm->exportProjectDocument(200, std::nullopt, false))["settings"]["frameMarginMM"], 12.5);
    // With the last argument false the picture's bytes are left out of the document.
    EXPECT_FALSE(json(*vm->exportProjectDocument(200, std::nullopt, false)).contains("embeddedImage"));
}

TEST_F(ProjectDocumentWriterTest, NoPictureGivesNoDocumentAndKeepsTheMargin)
{
    // No picture was set, so the export returns nothing. It must not remember the margin of 30
    // either, or a failed export would carry it into later documents.
    EXPECT_FALSE(vm->exportProjectDocument(200, 30, true));
    EXPECT_FALSE(vm->frameMarginMM());
    EXPECT_FALSE(vm->projectFingerprint());
}

TEST_F(ProjectDocumentWriterTest, SavedWidthAndMarginReaders)
{
    setUpThreeLayers();
    // The readers work on the raw bytes of a document, without opening the project.
    const auto withMargin = *vm->exportProjectDocument(240, 15, false);
    EXPECT_EQ(StencilProjectViewModel::savedMotifWidthMM(withMargin), 240);
    EXPECT_EQ(StencilProjectViewModel::savedFrameMarginMM(withMargin), 15);
    // The document is cut down step by step: first the margin is removed, then the whole settings
    // object. Either way the reader returns nothing.
    auto doc = json(withMargin);
    doc["settings"].erase("frameMarginMM");
    EXPECT_FALSE(StencilProjectViewModel::savedFrameMarginMM(QByteArray::fromStdString(doc.dump())));
    doc.erase("settings");
    EXPECT_FALSE(StencilProjectViewModel::savedFrameMarginMM(QByteArray::fromStdString(doc.dump())));
    EXPECT_FALSE(StencilProjectViewModel::savedMotifWidthMM("{\"version\":2}"));
    // Text that is not JSON also gives an empty result; no exception may escape the reader.
    EXPECT_FALSE(StencilProjectViewModel::savedFrameMarginMM("kein JSON"));
}

// The cached picture bytes serve only while the file is the one they were read from.
TEST_F(ProjectDocumentWriterTest, EmbeddedPictureFollowsAChangedFile)
{
    setUpThreeLayers();
    const QString picture = path(QStringLiteral("Katze.JPG"));
    // Exports anew on each call and decodes the embedded picture, so each check sees what a save
    // at that moment would contain.
    auto embedded = [&] {
        const auto doc = json(*vm->exportProjectDocument(200, std::nullopt, true));
        return QByteArray::fromBase64(QByteArray::fromStdString(doc["embeddedImage"].get<std::string>()));
    };
    EXPECT_EQ(embedded(), pictureBytes);
    // The first export has filled the cache; without it the following steps would not exercise a
    // stale entry.
    ASSERT_TRUE(vm->embeddedImageCache());

    const QByteArray edited("the picture after editing it elsewhere");
    writeFile(picture, edited);
    // Besides returning the new content, this export replaces the cached bytes. The check after
    // the removal relies on that: it expects the edited picture, not the first one.
    EXPECT_EQ(embedded(), edited);

    // A file that is gone keeps the bytes last read from it.
    ASSERT_TRUE(QFile::remove(picture));
    EXPECT_EQ(embedded(), edited);
}

} // namespace
