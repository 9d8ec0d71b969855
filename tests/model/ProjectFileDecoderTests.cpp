#include <gtest/gtest.h>

#include "StencilCore/model/ProjectFileDecoder.h"
#include "StencilCore/model/StencilProjectDocument.h"

#include "ProjectDocumentFixtures.h"

#include <functional>
#include <string>

using namespace stencil;

namespace {

using projectfixtures::requiredOnly;
using projectfixtures::withMembers;

// `count` copies of `element`, comma separated, in brackets.
std::string repeated(const std::string& element, int64_t count) {
    std::string s = "[";
    s.reserve(std::size_t(count) * (element.size() + 1) + 2);
    for (int64_t i = 0; i < count; ++i) {
        if (i) s += ',';
        s += element;
    }
    return s + "]";
}

// An object of `count` names under distinct keys.
std::string names(int64_t count) {
    std::string s = "{";
    for (int64_t i = 0; i < count; ++i) {
        if (i) s += ',';
        s += "\"Name " + std::to_string(i) + "\":\"x\"";
    }
    return s + "}";
}

const std::string stroke = R"({"x":1,"y":2,"r":3,"add":true})";
const std::string edit = R"({"x":0.5,"y":0.5,"tolerance":10,"maxDrift":5})";
const std::string pair = R"({"startX":1,"startY":2,"endX":3,"endY":4})";

}  // namespace

// Each limit of the program's own at its full size, the one place they are: at the limit a file decodes, one
// count more and it is refused, naming the count.
TEST(ProjectFileDecoderTest, CountsBeyondTheLimitsAreRefusedByName) {
    const ProjectFileLimits real;
    struct Case {
        const char* what;
        std::string atLimit;  // decodes
        std::string beyond;   // refused
    };
    const auto pairs = [](int64_t n) { return R"("manualBridgesPerLayer":{"0":)" + repeated(pair, n) + "}"; };
    // The layer state of layer 0 with `numbers` bridge numbers and the given name.
    const auto state = [](int64_t numbers, const std::string& name) {
        return R"({"layerIndex":0,"isPattern":false,"colorHex":"#102030",)" + name +
               R"("manualBridges":)" + repeated("1", numbers) + "}";
    };
    const auto brush = [](int64_t numbers) {
        return R"("areaEdits":[{"x":0,"y":0,"tolerance":1,"maxDrift":1,"kind":"brush","points":)" +
               repeated("0.5", numbers) + "}]";
    };
    std::string deep;
    for (int i = 0; i < real.jsonDepth; ++i) deep += '[';
    std::string deepAtLimit = deep.substr(2);
    for (int i = 0; i < real.jsonDepth - 2; ++i) deepAtLimit += ']';
    for (int i = 0; i < real.jsonDepth; ++i) deep += ']';
    std::string withoutBridges = requiredOnly;
    withoutBridges.erase(withoutBridges.find(R"(,"manualBridgesPerLayer":{})"), 27);
    const auto withoutBridgesAnd = [&](const std::string& members) {
        std::string s = withoutBridges;
        s.insert(s.size() - 1, "," + members);
        return s;
    };
    // The required members hold 11 values, the settings object and its array 2 more.
    const auto values = [](int64_t count) { return withMembers(R"("settings":{"x":)" + repeated("0", count - 13) + "}"); };
    const std::string states = R"("layerStates":)";
    const std::string named = R"("name":"Rot",)";
    const std::vector<Case> cases = {
        {"areaEdits", withMembers(R"("areaEdits":)" + repeated(edit, real.areaEdits)),
         withMembers(R"("areaEdits":)" + repeated(edit, real.areaEdits + 1))},
        {"maskStrokes", withMembers(R"("maskStrokes":)" + repeated(stroke, real.maskStrokes)),
         withMembers(R"("maskStrokes":)" + repeated(stroke, real.maskStrokes + 1))},
        // Either form may hold every bridge: a project restored from either writes both again.
        {"manualBridges", withoutBridgesAnd(pairs(real.manualBridges)), withoutBridgesAnd(pairs(real.manualBridges + 1))},
        {"manualBridges", withMembers(states + "[" + state(4 * real.manualBridges + 3, "") + "]"),
         withMembers(states + "[" + state(4 * real.manualBridges + 4, "") + "]")},
        {"manualBridges",
         withoutBridgesAnd(pairs(real.manualBridges) + "," + states + "[" + state(4 * real.manualBridges, "") + "]"),
         withoutBridgesAnd(pairs(real.manualBridges) + "," + states + "[" + state(4 * real.manualBridges + 4, "") + "]")},
        {"pointsPerAreaEdit", withMembers(brush(real.pointsPerAreaEdit)), withMembers(brush(real.pointsPerAreaEdit + 1))},
        {"layerStates", withMembers(states + repeated(state(0, ""), real.layerStates)),
         withMembers(states + repeated(state(0, ""), real.layerStates + 1))},
        {"layerNames", withMembers(R"("layerNames":)" + names(real.layerNames)),
         withMembers(R"("layerNames":)" + names(real.layerNames + 1))},
        // A layer state's name enters the names on opening: as one of them, unless its colour is named already.
        {"layerNames",
         withMembers(R"("layerNames":)" + names(real.layerNames - 1) + "," + states + "[" + state(0, named) + "]"),
         withMembers(R"("layerNames":)" + names(real.layerNames) + "," + states + "[" + state(0, named) + "]")},
        {"jsonValues", values(real.jsonValues), values(real.jsonValues + 1)},
        {"jsonDepth", withMembers(R"("settings":{"x":)" + deepAtLimit + "}"),
         withMembers(R"("settings":{"x":)" + deep + "}")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProjectFileDecoding fine = decodeProjectFile(c.atLimit);
        EXPECT_TRUE(fine.document.has_value()) << fine.error << fine.exceeded;
        const ProjectFileDecoding refused = decodeProjectFile(c.beyond);
        EXPECT_FALSE(refused.document.has_value());
        EXPECT_EQ(refused.failure, ProjectFileDecoding::Failure::limitExceeded);
        EXPECT_EQ(refused.exceeded, c.what);
    }
    EXPECT_FALSE(StencilProjectDocument::decode(cases.front().beyond).has_value());
    // The names of colours layerNames names already add none.
    std::string namedTwice = names(real.layerNames);
    namedTwice.insert(1, R"("#102030":"Rot",)");
    namedTwice.erase(namedTwice.rfind(','), std::string::npos);
    namedTwice += "}";
    const ProjectFileDecoding same =
        decodeProjectFile(withMembers(R"("layerNames":)" + namedTwice + "," + states + "[" + state(0, named) + "]"));
    EXPECT_TRUE(same.document.has_value()) << same.error << same.exceeded;
}

TEST(ProjectFileDecoderTest, MembersTheDocumentDoesNotReadCostNothing) {
    // Far more values than the tree may hold, in a member nobody reads, nested deeper than it may nest.
    std::string deep;
    for (int i = 0; i < 4 * ProjectFileLimits{}.jsonDepth; ++i) deep += '[';
    for (int i = 0; i < 4 * ProjectFileLimits{}.jsonDepth; ++i) deep += ']';
    const std::string text = withMembers(R"("someFutureKey":)" + repeated("[]", ProjectFileLimits{}.jsonValues + 1) +
                                         R"(,"another":)" + deep);
    const ProjectFileDecoding decoded = decodeProjectFile(text);
    ASSERT_TRUE(decoded.document.has_value()) << decoded.error << decoded.exceeded;
    EXPECT_EQ(decoded.document->baseName, "Katze");
    // Damaged text there is still damaged text.
    EXPECT_EQ(decodeProjectFile(withMembers(R"("someFutureKey":[1,)")).failure, ProjectFileDecoding::Failure::damaged);
}

TEST(ProjectFileDecoderTest, CarriedBytesReadAsTheParseWouldReadThem) {
    const std::vector<uint8_t> picture = {0x89, 'P', 'N', 'G', 0, 1, 2, 3, 250};
    const std::string base64 = Base64::encode(picture);
    // Longer than the slices an escaped text is decoded in, with "/" written as "\/" throughout.
    std::vector<uint8_t> large(300000);
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = uint8_t(i * 7 + i / 255);
    std::string escapedLong;
    for (char c : Base64::encode(large)) escapedLong += c == '/' ? std::string("\\/") : std::string(1, c);
    // Its padding ends the first slice, and a group follows.
    const std::string paddedEarly = "\\/" + std::string(65536 - 5, 'A') + "AA==" + "AAAA";
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"plain", withMembers(R"("embeddedImage":")" + base64 + R"(","embeddedImageExt":"png")")},
        {"escaped key", withMembers(R"("embedded\u0049mage":")" + base64 + R"(")")},
        {"escaped text", withMembers(R"("embeddedImage":")" + base64.substr(0, 4) + R"(\u0041)" + base64.substr(5) + R"(")")},
        {"escaped slashes in a long text", withMembers(R"("embeddedImage":")" + escapedLong + R"(")")},
        {"an escaped quote", withMembers(R"("embeddedImage":"AA\"A")")},
        {"a broken escape", withMembers(R"("embeddedImage":"AA\xA")")},
        {"a cut-off \\u escape", withMembers(R"("embeddedImage":"AAA\u004")")},
        {"an escaped line break", withMembers(R"("embeddedImage":"AA\nAA")")},
        {"an escaped letter beyond ASCII", withMembers(R"("embeddedImage":"AA\u00e9A")")},
        {"padding in the middle of a long escaped text",
         withMembers(R"("embeddedImage":")" + paddedEarly + R"(")")},
        {"twice, the last wins", withMembers(R"("embeddedImage":"AAAA","embeddedImage":")" + base64 + R"(")")},
        {"a null after it", withMembers(R"("embeddedImage":")" + base64 + R"(","embeddedImage":null)")},
        {"not Base64", withMembers(R"("embeddedImage":"no picture!")")},
        {"a number", withMembers(R"("embeddedImage":12)")},
        {"a text with a brace in a reserved member before it",
         withMembers(R"("libraryEntryID":"}{\"","patternFoilsData":")" + base64 + R"(")")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProjectFileDecoding decoded = decodeProjectFile(c.text);
        const auto reference = decodeJson<StencilProjectDocument>(c.text);
        ASSERT_EQ(decoded.document.has_value(), reference.has_value()) << decoded.error;
        if (!reference) continue;
        EXPECT_EQ(decoded.document->embeddedImage, reference->embeddedImage);
        EXPECT_EQ(decoded.document->patternFoilsData, reference->patternFoilsData);
        if (std::string(c.what) == "plain") {
            EXPECT_EQ(decoded.document->embeddedImage, picture);
        }
        if (std::string(c.what) == "escaped slashes in a long text") {
            EXPECT_EQ(decoded.document->embeddedImage, large);
        }
    }
}

TEST(ProjectFileDecoderTest, CancellingEndsTheParse) {
    const std::string text = withMembers(R"("maskStrokes":)" + repeated(stroke, 100000));
    CancellationSource source;
    source.cancel();
    const CancellationToken token = source.token();
    const ProjectFileDecoding decoded = decodeProjectFile(text, &token);
    EXPECT_FALSE(decoded.document.has_value());
    EXPECT_EQ(decoded.failure, ProjectFileDecoding::Failure::cancelled);
}

namespace {

// Every value of a tree, containers and the tree itself included: the reader's count, made here without it.
int64_t valuesInTree(const OrderedJson& value) {
    int64_t count = 1;
    if (value.is_structured())
        for (const OrderedJson& element : value) count += valuesInTree(element);
    return count;
}

// A brush edit with `numbers` coordinates.
AreaEdit brushWithNumbers(int64_t numbers) {
    AreaEdit edit;
    edit.kind = "brush";
    edit.points = std::vector<double>(std::size_t(numbers), 0.5);
    edit.radius = 0.01;
    return edit;
}

// A document whose layer 0 holds `pairs` manual bridges as pairs and `inState` in its layer's state; the program
// writes each bridge in both.
StencilProjectDocument withBridges(int64_t pairs, int64_t inState) {
    StencilProjectDocument document;
    document.manualBridgesPerLayer[0] =
        std::vector<StencilProjectDocument::BridgePair>(std::size_t(pairs), {Point{1, 2}, Point{3, 4}});
    document.layerStates = std::vector<ProjectLayerState>{
        ProjectLayerState(0, false, "#102030", std::nullopt, std::vector<double>(std::size_t(inState) * 4, 1.0))};
    return document;
}

}  // namespace

// The check a writer asks before it writes counts as the reader counts: at each limit the file opens and the
// check lets it be; one more and the reader refuses it, and the check has named that same count first. The counting
// is the same whatever the limits: they are lowered here, so that small documents reach them.
TEST(ProjectFileDecoderTest, TheWritersCheckCountsAsTheReaderDoes) {
    const ProjectFileLimits lowered{.areaEdits = 30,
                                    .pointsPerAreaEdit = 60,
                                    .maskStrokes = 40,
                                    .manualBridges = 20,
                                    .layerStates = 10,
                                    .layerNames = 25,
                                    .jsonValues = 1500};
    const ScopedProjectFileLimits scoped(lowered);
    struct Case {
        const char* what;
        std::function<void(StencilProjectDocument&, int64_t extra)> fill;
    };
    const std::vector<Case> cases = {
        {"areaEdits",
         [&](StencilProjectDocument& d, int64_t extra) {
             d.areaEdits = std::vector<AreaEdit>(std::size_t(lowered.areaEdits + extra));
         }},
        {"pointsPerAreaEdit",
         [&](StencilProjectDocument& d, int64_t extra) {
             d.areaEdits = std::vector<AreaEdit>{brushWithNumbers(lowered.pointsPerAreaEdit + extra)};
         }},
        {"maskStrokes",
         [&](StencilProjectDocument& d, int64_t extra) {
             d.maskStrokes = std::vector<MaskStroke>(std::size_t(lowered.maskStrokes + extra), MaskStroke(1, 2, 3, true));
         }},
        {"manualBridges",
         [&](StencilProjectDocument& d, int64_t extra) {
             d = withBridges(lowered.manualBridges + extra, lowered.manualBridges + extra);
         }},
        {"manualBridges",
         [&](StencilProjectDocument& d, int64_t extra) { d = withBridges(lowered.manualBridges + extra, 0); }},
        {"manualBridges",
         [&](StencilProjectDocument& d, int64_t extra) { d = withBridges(0, lowered.manualBridges + extra); }},
        {"layerStates",
         [&](StencilProjectDocument& d, int64_t extra) {
             d.layerStates = std::vector<ProjectLayerState>(std::size_t(lowered.layerStates + extra));
         }},
        {"layerNames",
         [&](StencilProjectDocument& d, int64_t extra) {
             d.layerNames.emplace();
             for (int64_t i = 0; i < lowered.layerNames + extra; ++i)
                 (*d.layerNames)["Farbe " + std::to_string(i)] = "Name";
         }},
        {"layerNames",
         [&](StencilProjectDocument& d, int64_t extra) {
             // The last name only in a layer state.
             d.layerNames.emplace();
             for (int64_t i = 0; i < lowered.layerNames - 1 + extra; ++i)
                 (*d.layerNames)["Farbe " + std::to_string(i)] = "Name";
             d.layerStates = std::vector<ProjectLayerState>{ProjectLayerState(0, false, "#102030", "Rot", {})};
         }},
        {"jsonValues",
         [&](StencilProjectDocument& d, int64_t extra) {
             // Full brush edits, and a last one that brings the values exactly to the limit (plus `extra`).
             d.areaEdits.emplace();
             const auto valuesWithOneMore = [&] {
                 StencilProjectDocument more = d;
                 more.areaEdits->push_back(brushWithNumbers(lowered.pointsPerAreaEdit));
                 more.areaEdits->push_back(brushWithNumbers(0));
                 return valuesInTree(more.toJson());
             };
             while (valuesWithOneMore() <= lowered.jsonValues)
                 d.areaEdits->push_back(brushWithNumbers(lowered.pointsPerAreaEdit));
             d.areaEdits->push_back(brushWithNumbers(0));
             const int64_t rest = lowered.jsonValues - valuesInTree(d.toJson());
             ASSERT_GE(rest, 0);
             ASSERT_LE(rest + extra, lowered.pointsPerAreaEdit);
             d.areaEdits->back() = brushWithNumbers(rest + extra);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const int64_t extra : {0, 1}) {
            StencilProjectDocument document;
            c.fill(document, extra);
            const std::optional<std::vector<uint8_t>> bytes = document.encode();
            ASSERT_TRUE(bytes.has_value());
            const ProjectFileDecoding read =
                decodeProjectFile(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
            const std::optional<ProjectFileLimitExcess> excess = exceededProjectFileLimit(document);
            if (extra == 0) {
                EXPECT_TRUE(read.document.has_value()) << read.exceeded << read.error;
                EXPECT_FALSE(excess.has_value()) << excess->exceeded;
            } else {
                EXPECT_EQ(read.failure, ProjectFileDecoding::Failure::limitExceeded);
                EXPECT_EQ(read.exceeded, c.what);
                ASSERT_TRUE(excess.has_value());
                EXPECT_EQ(excess->exceeded, c.what);
                EXPECT_EQ(excess->limit, read.limit);
            }
        }
    }
}

// The carried picture counts for no limit: a large one does not make the check refuse a document.
TEST(ProjectFileDecoderTest, TheWritersCheckLeavesCarriedBytesOut) {
    StencilProjectDocument document;
    const ScopedProjectFileLimits lowered(ProjectFileLimits{.jsonValues = 1000});
    document.embeddedImage = std::vector<uint8_t>(std::size_t(2000), 7);
    document.embeddedImageExt = "png";
    EXPECT_FALSE(exceededProjectFileLimit(document).has_value());
}
