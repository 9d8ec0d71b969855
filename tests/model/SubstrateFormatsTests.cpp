/*
 * Checks the catalogue of substrate formats and the geometry that centres a motif on a format. The
 * catalogue tests write small JSON files through TempFile and load them back, expecting the
 * built-in list when the input is unusable. The layout tests compare FormatLayout::compute with
 * hand-worked values in coordinates that start at a corner of the motif, so a format larger than
 * the motif begins at negative positions.
 */
#include <gtest/gtest.h>

#include "StencilCore/model/FormatLayout.h"
#include "StencilCore/model/SubstrateFormats.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace stencil;

namespace {

// Keeps a file on disk for as long as the object lives, so a test must hold it in scope until
// loading is done. The process id and the counter keep names apart between and within running test
// processes.
class TempFile {
public:
    explicit TempFile(const std::string& content) {
        path_ = std::filesystem::temp_directory_path() /
                ("formats-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++) + ".json");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a test reads it.
        std::ofstream(path_) << content;
    }
    ~TempFile() { std::filesystem::remove(path_); }
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
    static inline int counter_ = 0;
};

} // namespace

TEST(SubstrateFormatsTest, BuiltInCatalogue) {
    const auto& list = SubstrateFormats::builtIn();
    ASSERT_EQ(list.size(), 24u);
    EXPECT_EQ(list.front().id, "din-a5");
    EXPECT_EQ(list.back().id, "keilrahmenus-24\u00D736\"");
    EXPECT_EQ(list.back().name, "24\u00D736\"");
    EXPECT_EQ(list.back().group, "Keilrahmen US");
    // Inches times 25.4: 24 gives 609.6 and 36 gives 914.4.
    EXPECT_DOUBLE_EQ(list.back().widthMM, 609.6);
    EXPECT_DOUBLE_EQ(list.back().heightMM, 914.4);
    const auto letter = std::find_if(list.begin(), list.end(), [](auto& f) { return f.id == "us-letter"; });
    ASSERT_NE(letter, list.end());
    EXPECT_DOUBLE_EQ(letter->widthMM, 215.9);
    EXPECT_DOUBLE_EQ(letter->heightMM, 279.4);
    const auto frame = std::find_if(list.begin(), list.end(), [](auto& f) { return f.id == "keilrahmen-30\u00D740cm"; });
    ASSERT_NE(frame, list.end());
    EXPECT_EQ(frame->name, "30\u00D740 cm");
    EXPECT_EQ(frame->widthMM, 300);
    EXPECT_EQ(frame->heightMM, 400);
    for (const auto& f : list) EXPECT_LE(f.widthMM, f.heightMM) << f.id;  // portrait order
}

TEST(SubstrateFormatsTest, LoadFallsBackToBuiltIn) {
    const TempFile empty("[]");
    const TempFile missingHeight(R"([{"id":"x","group":"G","name":"N","widthMM":10}])");
    const TempFile malformed("[{");
    const TempFile wrongType(R"([{"id":"x","group":"G","name":"N","widthMM":"10","heightMM":20}])");
    // 1e999 is valid JSON syntax but exceeds the range of a double, so it must count as a failed
    // load.
    const TempFile overflow(R"([{"id":"x","group":"G","name":"N","widthMM":1e999,"heightMM":20}])");
    // A folder (or a device) as the catalogue is no file to read, not an error to throw.
    const std::optional<std::string> cases[] = {std::nullopt, std::string("/nonexistent/Malgrundformate.json"),
                                                empty.path(), missingHeight.path(), malformed.path(),
                                                wrongType.path(), overflow.path(),
                                                std::filesystem::temp_directory_path().string(),
                                                std::string("/dev/null"), std::string("")};
    for (const auto& path : cases) {
        EXPECT_EQ(SubstrateFormats::load(path), SubstrateFormats::builtIn()) << path.value_or("(none)");
    }
}

TEST(SubstrateFormatsTest, LoadValidFileKeepsEntriesAsGiven) {
    const TempFile one(R"([{"id":"x","group":"G","name":"N","widthMM":10,"heightMM":20.5,"extra":true}])");
    const auto list = SubstrateFormats::load(one.path());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (SubstrateFormat{"x", "G", "N", 10, 20.5}));
}

TEST(SubstrateFormatsTest, SizeByOrientation) {
    const SubstrateFormat a4{"din-a4", "DIN", "A4", 210, 297};
    const SubstrateFormat turned{"t", "DIN", "A4", 297, 210};
    const SubstrateFormat square{"s", "K", "S", 300, 300};
    EXPECT_EQ(SubstrateFormats::size(a4, false), (Size{210, 297}));
    EXPECT_EQ(SubstrateFormats::size(a4, true), (Size{297, 210}));
    // Passing false asks for portrait whichever way round the entry is stored, so 297 x 210 comes
    // out as 210 x 297.
    EXPECT_EQ(SubstrateFormats::size(turned, false), (Size{210, 297}));
    EXPECT_EQ(SubstrateFormats::size(square, false), SubstrateFormats::size(square, true));
}

TEST(FormatLayoutTest, MotifOnA4WithMarks) {
    const auto layout = FormatLayout::compute(200, 100, 210, 297, 20, 4, true);
    // Centring gives (200 - 210) / 2 = -5 and (100 - 297) / 2 = -98.5. The mark centres lie 10
    // beyond the motif edges, half of the 20 passed. The inner rectangle is the format inset by
    // the radius less 0.01: -5 + 3.99 = -1.01, so a mark at x = -10 falls outside it.
    EXPECT_EQ(layout.formatRect, (Rect{-5, -98.5, 210, 297}));
    const std::vector<Point> centers{{-10, -10}, {210, -10}, {-10, 110}, {210, 110}};
    EXPECT_EQ(layout.passmarkCenters, centers);
    EXPECT_TRUE(layout.passmarksOutside);  // inner rectangle starts at x = -1.01
    EXPECT_FALSE(layout.motifOutside);
}

TEST(FormatLayoutTest, MotifOnLargeFormatFits) {
    const auto layout = FormatLayout::compute(200, 100, 300, 400, 20, 4, true);
    EXPECT_EQ(layout.formatRect, (Rect{-50, -150, 300, 400}));
    EXPECT_FALSE(layout.passmarksOutside);
    EXPECT_FALSE(layout.motifOutside);
}

TEST(FormatLayoutTest, MotifToleranceTable) {
    struct Case {
        double motifW, motifH;
        bool outside;
    };
    // The 0.01 tolerance applies to the whole dimension, not to each side: 297.011 overhangs by
    // 0.0055 per side yet counts as outside.
    const Case cases[] = {
        {210.005, 100, false}, {210.02, 100, true}, {100, 297.009, false}, {100, 297.011, true}, {210, 297, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatLayout::compute(c.motifW, c.motifH, 210, 297, 20, 4, false).motifOutside, c.outside)
            << c.motifW << " x " << c.motifH;
    }
}

TEST(FormatLayoutTest, MarkRadiusTolerance) {
    // A mark at (-10,-10) on a format starting at -50: the radius may reach 40.01 and still fit.
    EXPECT_FALSE(FormatLayout::compute(200, 100, 300, 400, 20, 40.005, true).passmarksOutside);
    // The inner edge lands at -50 + 40.01 = -9.99, just past the mark at -10; with 40.005 it is
    // -10.005 and the mark fits.
    EXPECT_TRUE(FormatLayout::compute(200, 100, 300, 400, 20, 40.02, true).passmarksOutside);
}

TEST(FormatLayoutTest, NoMarksRequested) {
    // A radius of 1000 could not fit this format, so the result shows that it is ignored when no
    // marks are requested.
    const auto layout = FormatLayout::compute(200, 100, 210, 297, 20, 1000, false);
    EXPECT_TRUE(layout.passmarkCenters.empty());
    EXPECT_FALSE(layout.passmarksOutside);
}

TEST(FormatLayoutTest, VanishedInnerRectangleMeansMarksOutside) {
    // Radius - 0.01 beyond half the smaller side (150): the inner rectangle is gone.
    const auto layout = FormatLayout::compute(10, 10, 300, 400, 0, 150.02, true);
    EXPECT_TRUE(layout.passmarksOutside);
}
