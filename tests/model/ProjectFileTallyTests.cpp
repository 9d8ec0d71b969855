/*
 * Checks that ProjectFileTally, which keeps the JSON values and bytes of a project file as a
 * running count, agrees with the file really encoded. `written` builds a document, `tallyOf`
 * splits it into a frame and its lists and counts these separately, and `figuresOfFile` encodes
 * the whole and measures it. The tests go from single elements to whole documents, then to a tally
 * adjusted edit by edit, and last to the limits, where the tally must name the same excess as the
 * reader. The comparisons are exact, so a single comma or digit counted wrongly fails them.
 */
#include <gtest/gtest.h>

#include "StencilCore/model/ProjectFileTally.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>

using namespace stencil;

namespace {

// A document as the program writes it: every manual bridge as a pair and in its layer's state, the name of a
// layer colour in layerNames and in the states of the layers of that colour.
StencilProjectDocument written(const std::vector<std::vector<BridgeEnds>>& bridgesPerLayer,
                               const std::map<std::string, std::string>& names, std::vector<MaskStroke> strokes,
                               std::vector<AreaEdit> edits, std::optional<std::vector<uint8_t>> picture) {
    StencilProjectDocument d;
    d.version = 2;
    // The quotes are escaped in the file and take two bytes each there, so the byte count cannot
    // be the plain length of the name.
    d.baseName = "Katze \"am\" Fenster";
    d.imageURLBookmark = std::vector<uint8_t>{'/', 'b', 'i', 'l', 'd'};
    d.settings = ProjectSettings();
    d.settings->activeLayerIndex = 1;
    d.layerNames = names;
    d.maskStrokes = std::move(strokes);
    // Without edits the member stays absent, whereas maskStrokes and layerNames are set even when
    // empty. tallyOf relies on that and reads those two without a check.
    if (!edits.empty()) d.areaEdits = std::move(edits);
    d.layerStates.emplace();
    for (std::size_t i = 0; i < bridgesPerLayer.size(); ++i) {
        // Layers 0, 2, 4 share one colour and 1, 3, 5 the other, so one entry in `names` can turn
        // up in several layer states.
        const std::string hex = i % 2 ? "#A0B0C0" : "#102030";
        std::vector<StencilProjectDocument::BridgePair> pairs;
        for (const auto& [start, end] : bridgesPerLayer[i]) pairs.emplace_back(start, end);
        // A layer without bridges gets its entry too, which gives the tally one bridge list for
        // each layer.
        d.manualBridgesPerLayer[int64_t(i)] = pairs;
        const auto name = names.find(hex);
        d.layerStates->emplace_back(int64_t(i), false, hex,
                                    name == names.end() ? std::nullopt : std::optional<std::string>(name->second),
                                    ProjectLayerState::flatten(bridgesPerLayer[i]));
    }
    if (picture) {
        d.embeddedImage = std::move(picture);
        d.embeddedImageExt = "png";
    }
    d.workWidth = 640;
    d.workHeight = 480;
    return d;
}

// The tally of a document as written: its lists counted element by element, the rest as its frame.
ProjectFileTally tallyOf(const StencilProjectDocument& document) {
    ProjectFileTally tally;
    // The lists are emptied in this copy after they are counted. What is left in the frame must be
    // only what the lists do not count, or it would be counted twice.
    StencilProjectDocument frame = document;
    tally.maskStrokes = listOf(*document.maskStrokes);
    // Set but empty, so the member itself still belongs to the frame.
    frame.maskStrokes.emplace();
    if (document.areaEdits) tally.areaEdits = listOf(*document.areaEdits);
    // Absent rather than empty: a document without area edits does not have the member, so the
    // list has to account for it once it holds an edit.
    frame.areaEdits.reset();
    tally.layerNames = listOf(*document.layerNames);
    frame.layerNames.emplace();
    // The bridge lists follow the order of the map's entries. `written` numbers the layers from 0,
    // and the test that adds bridges takes position 1 for layer 1.
    for (auto& [position, pairs] : frame.manualBridgesPerLayer) {
        std::vector<BridgeEnds> bridges;
        for (const auto& pair : pairs) bridges.emplace_back(pair.start(), pair.end());
        tally.bridgesPerLayer.push_back(listOf(bridges));
        pairs.clear();
    }
    // The figures of one bridge cover both places it is written in, so the numbers in the layer
    // states have to go as well as the pairs.
    for (ProjectLayerState& state : *frame.layerStates) state.manualBridges.clear();
    if (document.embeddedImage) {
        // For the picture its size is enough, because the length of Base64 text follows from the
        // number of bytes. The frame keeps an empty picture in its place.
        tally.carriedPictureBytes = int64_t(document.embeddedImage->size());
        frame.embeddedImage.emplace();
    }
    // Has to come last, when all lists have been taken out of the frame.
    tally.frame = countFrame(frame);
    return tally;
}

// What the reader counts in the document's file and how long the file is.
ProjectFileFigures figuresOfFile(const StencilProjectDocument& document) {
    const std::optional<ProjectFileValueCount> values = countProjectFileValues(document);
    const std::optional<std::vector<uint8_t>> bytes = document.encode();
    // No count can be negative, so a document that cannot be counted or encoded fails the
    // comparison instead of matching by chance.
    if (!values || !bytes) return {-1, -1};
    return {values->values, int64_t(bytes->size())};
}

// Numbers of every form the encoder writes: whole, fractions, exponents, signs, the extremes.
std::vector<double> numbers(std::mt19937& random, int count) {
    // The fixed values come first and are returned whatever `count` is; random ones only fill up
    // to it. They include both zeros, the smallest positive double and sizes at which number
    // writers tend to switch to an exponent.
    std::vector<double> out = {0.0,   -0.0,   1.0,    -1.5,    0.1,     1e21,   1e-7, 123456789.125, 5e-324,
                               1e300, -1e-300, 1e15, 1e16, 0.5, 2.0 / 3.0, 99999.0, 1e-5};
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> exponent(-12, 12);
    while (int(out.size()) < count) {
        const double value = unit(random) * std::pow(10.0, exponent(random));
        // Every third number is rounded to a whole one, since whole numbers and fractions may be
        // written in different forms.
        out.push_back(out.size() % 3 ? value : std::round(value));
    }
    return out;
}

}  // namespace

// Each element is counted as the encoder writes it, down to the length of every number.
TEST(ProjectFileTallyTest, AnElementCountsAsItIsWritten) {
    // The fixed seed keeps a failure repeatable.
    std::mt19937 random(7);
    const std::vector<double> values = numbers(random, 300);
    // A window of four neighbours moves over the list, so the numbers come up in different
    // coordinates. Adding 3 to `i` instead of subtracting it from the unsigned size cannot wrap
    // around.
    for (std::size_t i = 0; i + 3 < values.size(); ++i) {
        SCOPED_TRACE(values[i]);
        const MaskStroke stroke(values[i], values[i + 1], values[i + 2], i % 2 == 0);
        EXPECT_EQ(figuresOf(stroke).bytes, int64_t(dumpJson(stroke.toJson()).size()));
        const BridgeEnds bridge{{values[i], values[i + 1]}, {values[i + 2], values[i + 3]}};
        // A bridge stands in the file twice, as a pair and as four numbers in the layer state, and
        // its figure is the sum of both texts.
        const std::string pair = dumpJson(StencilProjectDocument::BridgePair(bridge.first, bridge.second).toJson());
        const std::string numbers = dumpJson(ProjectLayerState(0, false, "", std::nullopt,
                                                               ProjectLayerState::flatten({bridge})).toJson()["manualBridges"]);
        // The state's four numbers without their brackets and commas, which the list counts.
        EXPECT_EQ(figuresOf(bridge).bytes, int64_t(pair.size() + numbers.size() - 2 - 3));
    }
    const std::vector<AreaEdit> edits = {
        AreaEdit(0.5, 0.25, 10, 0, std::vector<int64_t>{1, 2, 300}, "replace", std::nullopt, std::nullopt),
        AreaEdit(0.1, 0.2, 0, 5, std::nullopt, "brush", values, 0.01, true, false, true),
        AreaEdit(0.1, 0.2, 0, 5, std::nullopt, "brush", std::vector<double>{}, 0.01),
        AreaEdit(),
    };
    for (const AreaEdit& edit : edits) {
        const OrderedJson tree = edit.toJson();
        // One for the object, one for each member, and one for each element of the two arrays. The
        // arrays themselves are already among the members, so an edit with a colour of three
        // numbers has 1 + members + 3 values.
        const int64_t values = 1 + int64_t(tree.size()) + (edit.points ? int64_t(edit.points->size()) : 0) +
                               (edit.color ? int64_t(edit.color->size()) : 0);
        EXPECT_EQ(figuresOf(edit), (ProjectFileFigures{values, int64_t(dumpJson(tree).size())}));
    }
    // The key is no value, so the entry counts as one. The raw text holds 25 characters with its
    // escapes as written, the closing quote adds 1 and the letter beyond ASCII 2 in UTF-8: 28
    // bytes.
    EXPECT_EQ(figuresOfLayerName("#FF0000", "Rot \"hell\"\n\u00e4"),
              (ProjectFileFigures{1, int64_t(std::string(R"("#FF0000":"Rot \"hell\"\n)").size() + 1 + 2)}));
}

// The running count of a whole file, put together from its frame and its lists, is what the reader counts in
// the encoded file and the file's length, whatever the lists hold: none, one, many, with or without a picture.
TEST(ProjectFileTallyTest, TheTallyOfAFileIsWhatTheReaderCountsAndTheFileIsLong) {
    std::mt19937 random(11);
    const std::vector<double> n = numbers(random, 400);
    const auto strokes = [&](std::size_t count) {
        std::vector<MaskStroke> out;
        for (std::size_t i = 0; i < count; ++i) out.emplace_back(n[i], n[i + 1], n[i + 2], i % 3 == 0);
        return out;
    };
    // `from` lets the layers start at different numbers. The highest index used below stays far
    // under the 400 drawn.
    const auto bridges = [&](std::size_t from, std::size_t count) {
        std::vector<BridgeEnds> out;
        for (std::size_t i = from; i < from + count; ++i) out.push_back({{n[i], n[i + 1]}, {n[i + 2], n[i + 3]}});
        return out;
    };
    const std::vector<AreaEdit> edits = {
        AreaEdit(0.5, 0.25, 10, 0, std::vector<int64_t>{1, 2, 3}, "replace", std::nullopt, std::nullopt),
        AreaEdit(n[5], n[6], 0, 5, std::nullopt, "brush", std::vector<double>(n.begin(), n.begin() + 200), n[7]),
        AreaEdit(0.3, 0.4, 12, 1, std::nullopt, "family", std::nullopt, std::nullopt, false, true, false)};
    // The second colour belongs to no layer, so its name is written only in layerNames. Its tab
    // and quotes need escapes.
    const std::map<std::string, std::string> names = {{"#102030", "Grund"}, {"#FFEEDD", "Alt\t\"1\""}};
    struct Case {
        const char* what;
        StencilProjectDocument document;
    };
    // Lists of none, one and many matter because commas stand only between elements. The picture
    // of 1001 bytes is no multiple of three, so its Base64 text is padded: 334 groups of four,
    // 1336 characters.
    const std::vector<Case> cases = {
        {"nothing in the lists", written({}, {}, {}, {}, std::nullopt)},
        {"layers without bridges", written({{}, {}, {}}, {}, {}, {}, std::nullopt)},
        {"one of each", written({bridges(0, 1), {}}, {{"#102030", "Rot"}}, strokes(1), {edits[0]}, std::nullopt)},
        {"many of each", written({bridges(3, 40), bridges(50, 1), {}, bridges(60, 7)}, names, strokes(150), edits,
                                 std::nullopt)},
        {"names of colours no layer has", written({{}, {}}, names, {}, {}, std::nullopt)},
        {"a carried picture", written({bridges(0, 2)}, names, strokes(3), edits, std::vector<uint8_t>(1001, 7))},
        {"a carried picture of no bytes", written({}, {}, {}, {}, std::vector<uint8_t>{})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tallyOf(c.document).total(), figuresOfFile(c.document));
    }
}

// Elements added and removed one at a time keep the count of the whole file, as each edit does.
TEST(ProjectFileTallyTest, ElementsAddedAndRemovedKeepTheCount) {
    StencilProjectDocument document = written({{}, {}}, {}, {}, {}, std::nullopt);
    // Counted from the document only here. From now on the tally is only adjusted, so an error in
    // any step would carry into the later comparisons.
    ProjectFileTally tally = tallyOf(document);
    const MaskStroke stroke(12.5, 7, 3, true);
    const BridgeEnds bridge{{1.25, 2}, {30, 40.5}};
    const AreaEdit edit(0.5, 0.5, 0, 0, std::nullopt, "brush", std::vector<double>{0.25, 0.5, 0.75, 1}, 0.01);
    for (int step = 0; step < 3; ++step) {
        document.maskStrokes->push_back(stroke);
        tally.maskStrokes.add(figuresOf(stroke));
        // In the first round the member itself appears along with its first edit, and the tally
        // must take in both through a single add.
        if (!document.areaEdits) document.areaEdits.emplace();
        document.areaEdits->push_back(edit);
        tally.areaEdits.add(figuresOf(edit));
        document.manualBridgesPerLayer[1].emplace_back(bridge.first, bridge.second);
        const std::vector<double> numbers = ProjectLayerState::flatten({bridge});
        (*document.layerStates)[1].manualBridges.insert((*document.layerStates)[1].manualBridges.end(),
                                                        numbers.begin(), numbers.end());
        // One add stands for the two changes to the document above, the pair and the four numbers
        // in the state.
        tally.bridgesPerLayer[1].add(figuresOf(bridge));
        EXPECT_EQ(tally.total(), figuresOfFile(document)) << "after adding, step " << step;
    }
    document.areaEdits.reset();
    // An empty list stands for an absent member, so its key disappears from the count too.
    tally.areaEdits = {};
    EXPECT_EQ(tally.total(), figuresOfFile(document)) << "without area edits";
    document.maskStrokes->pop_back();
    // The caller passes the figures of the element that went. The comma that stood between it and
    // its neighbour has to be taken off as well.
    tally.maskStrokes.remove(figuresOf(stroke));
    EXPECT_EQ(tally.total(), figuresOfFile(document)) << "a stroke removed";
}

// The first limit the tally finds passed is the one the reader refuses the file for: each count, the values and
// the size, at the limit and one past it (limits lowered, so that small documents reach them).
TEST(ProjectFileTallyTest, ItFindsTheLimitTheReaderRefuses) {
    const ProjectFileLimits lowered{.areaEdits = 4,
                                    .pointsPerAreaEdit = 40,
                                    .maskStrokes = 6,
                                    .manualBridges = 5,
                                    .layerStates = 8,
                                    .layerNames = 3,
                                    .jsonValues = 20000,
                                    .fileBytes = int64_t(1) << 20};
    // Sets the limits for the reader, which takes those in force, while the tally gets the same
    // ones as an argument below. It has to live until the end of the loop.
    const ScopedProjectFileLimits scoped(lowered);
    const MaskStroke stroke(1, 2, 3, true);
    const BridgeEnds bridge{{1, 2}, {3, 4}};
    const AreaEdit edit(0.5, 0.5, 0, 0, std::nullopt, "brush", std::vector<double>{0.5, 0.5}, 0.01);
    const auto namesOf = [](int64_t count) {
        std::map<std::string, std::string> out;
        // Starting at 10 keeps the keys at six digits, as in "#000010". None is the colour of a
        // layer, so the layer states add no further names.
        for (int64_t i = 0; i < count; ++i) out["#0000" + std::to_string(10 + i)] = "Name";
        return out;
    };
    struct Case {
        const char* what;
        std::function<StencilProjectDocument(int64_t extra)> make;
    };
    const std::vector<Case> cases = {
        {"maskStrokes",
         [&](int64_t extra) {
             return written({{}, {}}, {}, std::vector<MaskStroke>(std::size_t(6 + extra), stroke), {}, std::nullopt);
         }},
        {"areaEdits",
         [&](int64_t extra) {
             return written({{}, {}}, {}, {}, std::vector<AreaEdit>(std::size_t(4 + extra), edit), std::nullopt);
         }},
        {"manualBridges",
         [&](int64_t extra) {
             // Three and two bridges make the limit of five, so it is the sum over the layers that
             // counts, not the number in each.
             return written({std::vector<BridgeEnds>(3, bridge), std::vector<BridgeEnds>(std::size_t(2 + extra), bridge)},
                            {}, {}, {}, std::nullopt);
         }},
        {"layerNames", [&](int64_t extra) { return written({{}, {}}, namesOf(3 + extra), {}, {}, std::nullopt); }},
        {"jsonValues",
         [&](int64_t extra) {
             // Some of each list, and the values still free filled up by members of a reserved key.
             StencilProjectDocument d = written({{bridge}, {}}, namesOf(1), std::vector<MaskStroke>(6, stroke),
                                                std::vector<AreaEdit>(3, edit), std::nullopt);
             d.addOnImageFilterValues.emplace();
             // Measured with the object already in place, so that its own value is included and
             // each entry added below is exactly one more. The entries are short enough to keep
             // the file well under its size limit.
             const int64_t free = lowered.jsonValues - figuresOfFile(d).values;
             for (int64_t i = 0; i < free + extra; ++i) (*d.addOnImageFilterValues)["k" + std::to_string(i)] = 1;
             return d;
         }},
        {"fileBytes",
         [&](int64_t extra) {
             // A carried picture that fills the file, and a name as long as the last few bytes.
             StencilProjectDocument d = written({{bridge}, {}}, namesOf(1), {stroke}, {edit}, std::vector<uint8_t>{});
             // Measured with an empty picture set, so everything around the picture's text is
             // already in the count.
             const int64_t room = lowered.fileBytes - figuresOfFile(d).bytes;
             // Dividing first gives whole groups of three bytes and therefore no padding. With
             // room for 1003 characters, 750 bytes fill 1000 and the name takes the other 3.
             // Multiplying first would give 752 bytes and 1004 characters, one too many.
             d.embeddedImage = std::vector<uint8_t>(std::size_t(room / 4 * 3), 1);
             d.baseName += std::string(std::size_t(room % 4 + extra), 'x');
             return d;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const int64_t extra : {0, 1}) {
            const StencilProjectDocument document = c.make(extra);
            const ProjectFileTally tally = tallyOf(document);
            // The reader stops counting at a limit passed.
            if (!exceededProjectFileLimit(document)) {
                ASSERT_EQ(tally.total(), figuresOfFile(document));
            }
            const std::optional<ProjectFileLimitExcess> excess = tally.exceeded(lowered);
            const std::optional<ProjectFileLimitExcess> reader = exceededProjectFileLimit(document);
            if (extra == 0) {
                // The streamed text is evaluated only when the check fails, so the empty optional
                // is not read when all is well.
                EXPECT_FALSE(excess.has_value()) << excess->exceeded;
                EXPECT_FALSE(reader.has_value()) << reader->exceeded;
                EXPECT_LE(tally.total().bytes, lowered.fileBytes);
            } else {
                ASSERT_TRUE(excess.has_value());
                EXPECT_EQ(excess->exceeded, c.what);
                // For the file size the excess itself is checked, exactly one byte over. The other
                // limits are compared with the reader's finding, by name and by value.
                if (std::string(c.what) == "fileBytes") {
                    EXPECT_EQ(tally.total().bytes, lowered.fileBytes + 1);
                } else {
                    ASSERT_TRUE(reader.has_value());
                    EXPECT_EQ(reader->exceeded, c.what);
                    EXPECT_EQ(reader->limit, excess->limit);
                }
            }
        }
    }
}
