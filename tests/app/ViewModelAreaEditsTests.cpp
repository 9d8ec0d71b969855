// Area edits through the view model: records, replay on the unedited work image, the order of
// overlapping replays, replays across a picture load, pixel reads and the subject-mask cache.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "FakeDelay.h"
#include "LayerFixtures.h"
#include "StencilCore/engine/ImageEditing.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "ViewModelTestSupport.h"

using namespace stencil;
using namespace viewmodeltest;

namespace {

// Unequal sides, so that a mix-up of x and y shows in the relative positions checked below.
constexpr int width = 40;
constexpr int height = 20;

// Returns the premultiplied channels, which equal the plain colour only where a pixel is opaque.
std::array<uint8_t, 3> rgbAt(const ImageRef& picture, int x, int y)
{
    const PremultipliedPixel p = picture->pixel(x, y);
    return {p.r, p.g, p.b};
}

// Holds a model showing a flat light picture, with a gate that can stop chosen replays on their
// background thread. That lets a test fix the order in which overlapping replays finish.
class ViewModelAreaEdits : public ::testing::Test {
protected:
    void SetUp() override { showPicture(fixtures::flatPicture(width, height, 250, 250, 250)); }
    void TearDown() override
    {
        // The gate opens first, or draining would wait for a replay that is still held there. The
        // events are then handled while the model still exists.
        gate->open();
        drainBackgroundWork();
        QCoreApplication::processEvents();
    }

    // As a picture load leaves it: the unedited work image shown, no edits.
    void showPicture(const ImageRef& picture)
    {
        model.setUneditedWorkCGImage(picture);
        model.setCurrentWorkCGImage(picture);
        model.setWorkWidth(picture->width());
        model.setWorkHeight(picture->height());
        model.setLoadedImage(picture);
    }
    // Counts from the creation of the spy, so the expected number is the total so far and not the
    // number of new replays. It gives up after ten seconds and returns false.
    bool waitForReplay(QSignalSpy& replays, int count)
    {
        return QTest::qWaitFor([&] { return replays.count() >= count; }, 10000);
    }
    // Replays whose edit list has `slowCount` entries wait for the gate.
    void delayReplaysOfLength(size_t slowCount)
    {
        // The lambda holds its own share of the gate, so a replay still running keeps it alive.
        // Apart from the wait it does the real work, so results can be checked pixel by pixel.
        model.setAreaEditReplayer([gate = gate, slowCount](const std::vector<AreaEdit>& edits, const ImageRef& base) {
            if (edits.size() == slowCount) gate->wait();
            return ImageEditing::apply(edits, base);
        });
    }

    std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    InMemoryPreferencesStore preferences;
    StencilProjectViewModel model{preferences};
};

TEST_F(ViewModelAreaEdits, BrushEditIsRecordedAndReplayed)
{
    QSignalSpy replays(&model, &StencilProjectViewModel::areaEditsReplayed);
    // Without a tolerance the stroke paints everything it covers and is recorded as not smart.
    model.addBrushEdit({{10, 10}, {30, 10}}, 3, std::vector<int64_t>{200, 0, 0}, std::nullopt);
    ASSERT_EQ(model.areaEdits().size(), 1u);
    EXPECT_EQ(model.areaEdits()[0].kind, "brush");
    EXPECT_EQ(model.areaEdits()[0].smart, false);
    EXPECT_EQ(rgbAt(model.loadedImage(), 20, 10), (std::array<uint8_t, 3>{250, 250, 250})) << "not before the replay";

    ASSERT_TRUE(waitForReplay(replays, 1));
    EXPECT_EQ(rgbAt(model.loadedImage(), 20, 10), (std::array<uint8_t, 3>{200, 0, 0}));
    // One picture serves as both the loaded and the work image, while the unedited one below stays
    // untouched as the base for later replays.
    EXPECT_EQ(model.currentWorkCGImage(), model.loadedImage());
    EXPECT_EQ(rgbAt(model.uneditedWorkCGImage(), 20, 10), (std::array<uint8_t, 3>{250, 250, 250}));
    EXPECT_TRUE(model.autoSaveTask().isActive());
    EXPECT_EQ(model.workPixelColor(20, 10), (std::vector<int64_t>{200, 0, 0}));

    model.addReplaceEdit(std::vector<int64_t>{0, 0, 255}, 0, 0, 5);
    ASSERT_TRUE(waitForReplay(replays, 2));
    EXPECT_EQ(model.areaEdits()[1].kind, "replace");
    // Positions are stored relative to the work size and at the pixel's centre: pixel 0 gives 0.5
    // / 40 = 0.0125 across and 0.5 / 20 = 0.025 down.
    EXPECT_DOUBLE_EQ(model.areaEdits()[1].x, 0.5 / width);
    EXPECT_DOUBLE_EQ(model.areaEdits()[1].y, 0.5 / height);
    EXPECT_EQ(rgbAt(model.loadedImage(), 0, 0), (std::array<uint8_t, 3>{0, 0, 255}));

    // Undo drops the last record and replays the rest from the unedited image, so the blue goes
    // and the brush stroke stays.
    model.undoLastAreaEdit();
    ASSERT_TRUE(waitForReplay(replays, 3));
    EXPECT_EQ(rgbAt(model.loadedImage(), 0, 0), (std::array<uint8_t, 3>{250, 250, 250}));
    EXPECT_EQ(rgbAt(model.loadedImage(), 20, 10), (std::array<uint8_t, 3>{200, 0, 0}));

    model.clearAreaEdits();
    // Clearing announces itself like a replay, although no edit is left to apply.
    ASSERT_TRUE(waitForReplay(replays, 4));
    EXPECT_TRUE(model.areaEdits().empty());
    EXPECT_EQ(model.loadedImage(), model.uneditedWorkCGImage()) << "the unedited work image is shown again";
}

TEST_F(ViewModelAreaEdits, NothingToDoMeansNoReplay)
{
    QSignalSpy edits(&model, &StencilProjectViewModel::areaEditsChanged);
    // Each call lacks something: a record to remove, points for the stroke or, from the zero width
    // on, a work size to relate positions to.
    model.undoLastAreaEdit();
    model.clearAreaEdits();
    model.addBrushEdit({}, 3, std::vector<int64_t>{1, 2, 3}, 4.0);
    model.setWorkWidth(0);
    model.addBrushEdit({{1, 1}}, 3, std::vector<int64_t>{1, 2, 3}, 4.0);
    model.addReplaceEdit(std::vector<int64_t>{1, 2, 3}, 1, 1, 4);
    // No change signal, no pending autosave and no replay ticket: a call without effect must not
    // mark the project as worked on.
    EXPECT_EQ(edits.count(), 0);
    EXPECT_FALSE(model.autoSaveTask().isActive());
    EXPECT_FALSE(model.areaEditTask().holdsTicket());

    // Without either work image a replay has no base and does nothing.
    model.setCurrentWorkCGImage(nullptr);
    model.setUneditedWorkCGImage(nullptr);
    model.reapplyAreaEdits();
    EXPECT_FALSE(model.areaEditTask().holdsTicket());
}

TEST_F(ViewModelAreaEdits, AnOlderReplayFinishingLastDoesNotOverwriteTheNewerOne)
{
    QSignalSpy replays(&model, &StencilProjectViewModel::areaEditsReplayed);
    delayReplaysOfLength(1);
    model.addBrushEdit({{5, 5}}, 2, std::vector<int64_t>{200, 0, 0}, std::nullopt);  // held at the gate
    // The second edit must wait until the first replay has reached the gate; otherwise the older
    // replay might not be running yet and the overlap would not be tested.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting() == 1; }, 10000));
    model.addReplaceEdit(std::vector<int64_t>{0, 200, 0}, 30, 15, 5);                 // runs through
    // This first signal comes from the newer replay. It starts from the unedited image with the
    // whole list, so its result already holds both edits and nothing is missing without the older
    // one.
    ASSERT_TRUE(waitForReplay(replays, 1));
    const ImageRef newest = model.loadedImage();
    EXPECT_EQ(rgbAt(newest, 30, 15), (std::array<uint8_t, 3>{0, 200, 0}));
    EXPECT_EQ(rgbAt(newest, 5, 5), (std::array<uint8_t, 3>{200, 0, 0}));

    gate->open();
    // Draining lets the older replay finish and handling the events delivers its result, so the
    // checks below run after it had its chance to overwrite the picture.
    drainBackgroundWork();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.loadedImage(), newest);
    EXPECT_EQ(model.currentWorkCGImage(), newest);
    EXPECT_EQ(replays.count(), 1);
}

TEST_F(ViewModelAreaEdits, AReplayRunningAcrossAPictureLoadDoesNotBringTheOldPictureBack)
{
    QTemporaryDir folder;
    const QUrl first = writePicture(folder, "first.png", threeColourPicture());
    const QUrl second = writePicture(folder, "second.png", twoColourPicture());
    model.loadImage(first, 3, 5, 200, true, 1, 2, false, false);
    ASSERT_TRUE(settle(model));

    // Set after the first load has settled; from here on a replay of a single edit stops at the
    // gate.
    delayReplaysOfLength(1);
    model.addBrushEdit({{5, 5}}, 4, std::vector<int64_t>{0, 0, 0}, std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting() == 1; }, 10000));

    model.loadImage(second, 3, 5, 200, true, 1, 2, false, false);
    ASSERT_TRUE(settle(model));
    // Kept for the comparison after the gate opens: the late replay was computed from the first
    // picture and must not replace this one.
    const ImageRef secondPicture = model.loadedImage();
    ASSERT_EQ(model.loadedImageURL(), second);
    EXPECT_TRUE(model.areaEdits().empty());

    // Created after the second load, so it can count only what the held replay announces once
    // released; the result must be dropped without a signal.
    QSignalSpy replays(&model, &StencilProjectViewModel::areaEditsReplayed);
    gate->open();
    drainBackgroundWork();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.loadedImage(), secondPicture);
    EXPECT_EQ(model.currentWorkCGImage(), secondPicture);
    EXPECT_EQ(replays.count(), 0);
}

TEST_F(ViewModelAreaEdits, PixelReadsAndFamilyPreview)
{
    // Half a pixel left of the edge still reads column 0, while x = 40 is one past the last
    // column, 39, and gives no colour.
    EXPECT_EQ(model.workPixelColor(-0.5, 0), (std::vector<int64_t>{250, 250, 250}));
    EXPECT_FALSE(model.workPixelColor(width, 0).has_value());
    const auto [overlay, count] = model.familySelectionPreview(3, 3, false, 5, true);
    // In a picture of one colour the family covers every pixel: 40 x 20 = 800.
    EXPECT_EQ(count, width * height);
    EXPECT_NE(overlay, nullptr);

    model.setCurrentWorkCGImage(nullptr);
    EXPECT_FALSE(model.workPixelColor(1, 1).has_value());
    const auto [none, zero] = model.familySelectionPreview(3, 3, false, 5, true);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(zero, 0);
}

// Stands in for the real segmenter and counts its calls. It either fails or returns a map of two
// pixels, the left one subject and the right one background.
class CountingSegmenter final : public ForegroundSegmenter {
public:
    explicit CountingSegmenter(bool finds) : finds_(finds) {}
    std::optional<ForegroundMap> foreground(const ImageRef& picture) const override
    {
        ++calls;
        if (!finds_ || !picture) return std::nullopt;
        return ForegroundMap{2, 1, 2, ForegroundMap::Format::Byte, {255, 0}};
    }
    // Mutable because the overridden method is const and still has to count.
    mutable std::atomic<int> calls{0};

private:
    bool finds_;
};

TEST(ViewModelSubjectMask, ComputedOncePerShownPictureAlsoWhenItFails)
{
    for (bool finds : {true, false}) {
        auto segmenter = std::make_shared<CountingSegmenter>(finds);
        InMemoryPreferencesStore preferences;
        StencilProjectViewModel model(preferences, segmenter);
        EXPECT_EQ(model.currentSubjectMask(), nullptr) << "no picture";

        const ImageRef picture = fixtures::flatPicture(8, 6, 10, 20, 30);
        model.setWorkWidth(8);
        model.setWorkHeight(6);
        model.setLoadedImage(picture);
        const Mask first = model.currentSubjectMask();
        const Mask second = model.currentSubjectMask();
        // One call after three requests: the one without a picture did not reach the segmenter,
        // and the second one with a picture was answered from the cache, even when the first had
        // failed.
        EXPECT_EQ(segmenter->calls, 1) << finds;
        EXPECT_EQ(first, second);
        if (finds) {
            ASSERT_NE(first, nullptr);
            // The 2 x 1 map is stretched to the work size of 8 x 6 = 48 entries. Index 0 lies in
            // the subject half, and index 7, the end of the first row, in the background half.
            EXPECT_EQ(first->size(), 48u);
            EXPECT_EQ((*first)[0], 255);
            EXPECT_EQ((*first)[7], 0);
        } else {
            EXPECT_EQ(first, nullptr);
        }

        model.setLoadedImage(picture);  // storing the picture again resets the cache
        model.currentSubjectMask();
        EXPECT_EQ(segmenter->calls, 2) << finds;
    }
}

}  // namespace
