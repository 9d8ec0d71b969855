// The project document as the view model writes it.

#include "ProjectFileFixtures.h"

#include "StencilCore/model/StencilColor.h"

using namespace projectfiles;
using stencil::StencilColor;

namespace {

class ProjectDocumentWriterTest : public ProjectFilesTest {
protected:
    // Three layers, manual bridges only on the second; the picture is a real file named `pictureName`.
    void setUpThreeLayers(const QString& pictureName = QStringLiteral("Katze.JPG"))
    {
        pictureBytes = QByteArray("not decoded here, only carried", 30);
        writeFile(path(pictureName), pictureBytes);
        vm->setLoadedImageURL(QUrl::fromLocalFile(path(pictureName)));
        vm->setBaseName(QStringLiteral("Katze"));
        vm->setWorkWidth(20);
        vm->setWorkHeight(10);
        vm->setLayers({layer(0, StencilColor(200, 200, 200)),
                       layer(1, StencilColor(10, 20, 250), {{{1, 2}, {3, 4}}, {{5, 6}, {7, 8}}}),
                       layer(2, StencilColor(0, 0, 0))});
    }

    QByteArray pictureBytes;
};

TEST_F(ProjectDocumentWriterTest, KeysAndValuesAsWritten)
{
    setUpThreeLayers();
    vm->setLayerNames({{QStringLiteral("#FA140A"), QStringLiteral("Rot")}});
    const auto bytes = vm->exportProjectDocument(180, std::nullopt, true);
    ASSERT_TRUE(bytes);
    const auto doc = json(*bytes);

    EXPECT_EQ(doc["version"], 2);
    EXPECT_EQ(doc["motifWidthMM"], 180);
    EXPECT_EQ(doc["manualBridgesPerLayer"],
              nlohmann::json::parse(R"({"0":[],"1":[{"startX":1,"startY":2,"endX":3,"endY":4},)"
                                    R"({"startX":5,"startY":6,"endX":7,"endY":8}],"2":[]})"));
    ASSERT_EQ(doc["layerStates"].size(), 3u);
    EXPECT_EQ(doc["layerStates"][0]["manualBridges"].size(), 0u);
    EXPECT_EQ(doc["layerStates"][1]["manualBridges"], nlohmann::json::parse("[1,2,3,4,5,6,7,8]"));
    EXPECT_EQ(doc["layerStates"][1]["colorHex"], "#FA140A");
    EXPECT_EQ(doc["layerStates"][1]["name"], "Rot");
    EXPECT_FALSE(doc["layerStates"][0].contains("name"));
    EXPECT_EQ(doc["layerNames"], nlohmann::json::parse(R"({"#FA140A":"Rot"})"));
    EXPECT_EQ(doc["maskStrokes"], nlohmann::json::array());
    EXPECT_FALSE(doc.contains("areaEdits"));
    EXPECT_FALSE(doc["settings"].contains("subFoilCount"));
    EXPECT_FALSE(doc["settings"].contains("frameMarginMM"));
    EXPECT_EQ(doc["settings"]["tracingEngine"], "smoothFit");
    EXPECT_EQ(doc["settings"]["substrate"], "white");
    EXPECT_EQ(doc["embeddedImageExt"], "jpg");
    EXPECT_EQ(doc["workWidth"], 20);
    EXPECT_EQ(doc["workHeight"], 10);
    for (const char* reserved : {"libraryEntryID", "layerRecipeTexts", "addOnTracerID", "patternFoilsData",
                                 "bridgeOverrides", "accentColors"}) {
        EXPECT_FALSE(doc.contains(reserved)) << reserved;
    }
    // The bookmark is the picture's absolute path as UTF-8 bytes.
    const auto bookmark = QByteArray::fromBase64(QByteArray::fromStdString(doc["imageURLBookmark"].get<std::string>()));
    EXPECT_EQ(bookmark, path(QStringLiteral("Katze.JPG")).toUtf8());
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(doc["embeddedImage"].get<std::string>())), pictureBytes);
}

TEST_F(ProjectDocumentWriterTest, ConditionalKeys)
{
    setUpThreeLayers(QStringLiteral("ohne_endung"));
    vm->setSubFoilCount(2);
    vm->setAreaEdits({stencil::AreaEdit(0.5, 0.5, 10, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt)});
    const auto doc = json(*vm->exportProjectDocument(200, 12.5, true));
    EXPECT_EQ(doc["settings"]["subFoilCount"], 2);
    EXPECT_EQ(doc["areaEdits"].size(), 1u);
    EXPECT_EQ(doc["settings"]["frameMarginMM"], 12.5);
    EXPECT_EQ(doc["embeddedImageExt"], "png");
    // The margin is remembered for documents written without one.
    EXPECT_EQ(json(*vm->exportProjectDocument(200, std::nullopt, false))["settings"]["frameMarginMM"], 12.5);
    EXPECT_FALSE(json(*vm->exportProjectDocument(200, std::nullopt, false)).contains("embeddedImage"));
}

TEST_F(ProjectDocumentWriterTest, NoPictureGivesNoDocumentAndKeepsTheMargin)
{
    EXPECT_FALSE(vm->exportProjectDocument(200, 30, true));
    EXPECT_FALSE(vm->frameMarginMM());
    EXPECT_FALSE(vm->projectFingerprint());
}

TEST_F(ProjectDocumentWriterTest, SavedWidthAndMarginReaders)
{
    setUpThreeLayers();
    const auto withMargin = *vm->exportProjectDocument(240, 15, false);
    EXPECT_EQ(StencilProjectViewModel::savedMotifWidthMM(withMargin), 240);
    EXPECT_EQ(StencilProjectViewModel::savedFrameMarginMM(withMargin), 15);
    auto doc = json(withMargin);
    doc["settings"].erase("frameMarginMM");
    EXPECT_FALSE(StencilProjectViewModel::savedFrameMarginMM(QByteArray::fromStdString(doc.dump())));
    doc.erase("settings");
    EXPECT_FALSE(StencilProjectViewModel::savedFrameMarginMM(QByteArray::fromStdString(doc.dump())));
    EXPECT_FALSE(StencilProjectViewModel::savedMotifWidthMM("{\"version\":2}"));
    EXPECT_FALSE(StencilProjectViewModel::savedFrameMarginMM("kein JSON"));
}

// The cached picture bytes serve only while the file is the one they were read from.
TEST_F(ProjectDocumentWriterTest, EmbeddedPictureFollowsAChangedFile)
{
    setUpThreeLayers();
    const QString picture = path(QStringLiteral("Katze.JPG"));
    auto embedded = [&] {
        const auto doc = json(*vm->exportProjectDocument(200, std::nullopt, true));
        return QByteArray::fromBase64(QByteArray::fromStdString(doc["embeddedImage"].get<std::string>()));
    };
    EXPECT_EQ(embedded(), pictureBytes);
    ASSERT_TRUE(vm->embeddedImageCache());

    const QByteArray edited("the picture after editing it elsewhere");
    writeFile(picture, edited);
    EXPECT_EQ(embedded(), edited);

    // A file that is gone keeps the bytes last read from it.
    ASSERT_TRUE(QFile::remove(picture));
    EXPECT_EQ(embedded(), edited);
}

} // namespace
