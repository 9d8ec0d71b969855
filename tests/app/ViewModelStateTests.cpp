// The view model's state: defaults, the publishing rules of its setters, and the observers that run on
// every write.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>
#include <optional>
#include <vector>

#include "StencilCore/engine/ForegroundMasker.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "ViewModelTestSupport.h"

using namespace stencil;
using namespace viewmodeltest;

namespace {

// Each test builds its view models as locals on the fixture's in-memory preferences, writes
// through the setters and then checks what was stored and which signals went out. Signal spies
// count the announcements of a write as it happens. The dirty check and the autosave come from
// timers, so their tests have to run the event loop until the signal arrives. The local models are
// gone when the test body ends, and only then does the teardown wait for the background pool, so
// pool work does not run on into the next test.
class ViewModelState : public ::testing::Test {
protected:
    void TearDown() override { drainBackgroundWork(); }
    // GoogleTest builds a new fixture for each test, so a preference written in one test cannot
    // reach another. Models within one test that are given this store do share what they write.
    InMemoryPreferencesStore preferences;
};

TEST_F(ViewModelState, NewObjectHasTheProjectDefaultsAndNoPicture)
{
    StencilProjectViewModel model(preferences);
    EXPECT_EQ(model.kLayers(), 3);
    EXPECT_EQ(model.bleedPx(), 1);
    EXPECT_EQ(model.cleanVal(), 2);
    EXPECT_DOUBLE_EQ(model.bridgeWidth(), 5.0);
    EXPECT_DOUBLE_EQ(model.rdpEpsilon(), 3.0);
    EXPECT_EQ(StencilProjectViewModel::minContourPoints, 5);
    EXPECT_TRUE(model.splitMode());
    EXPECT_EQ(model.selectedEngine(), TracingEngine::smoothFit);
    EXPECT_EQ(model.bridgeStyle(), BridgeStyle::straight);
    EXPECT_TRUE(model.stableBridges());
    EXPECT_DOUBLE_EQ(model.bridgeMaxSpanMM(), 60.0);
    EXPECT_EQ(model.substrate(), SubstrateBackground::white);
    EXPECT_DOUBLE_EQ(model.substrateToleranceDE(), 10.0);
    EXPECT_EQ(model.sprayGunID(), QStringLiteral("custom"));
    EXPECT_EQ(model.spraySeed(), 1u);
    EXPECT_EQ(model.formatID(), QStringLiteral("none"));
    EXPECT_DOUBLE_EQ(model.formatCustomW(), 300.0);
    EXPECT_DOUBLE_EQ(model.formatCustomH(), 400.0);
    EXPECT_EQ(model.baseName(), QStringLiteral("Stencil"));
    EXPECT_DOUBLE_EQ(model.motifWidthMM(), 200.0);
    EXPECT_DOUBLE_EQ(model.minWebMM(), 1.2);
    EXPECT_DOUBLE_EQ(model.overcutMM(), 0.5);
    EXPECT_DOUBLE_EQ(model.tileBedH(), 900.0);
    EXPECT_TRUE(model.passmarksEnabled());
    EXPECT_TRUE(model.enableEngraveText());
    EXPECT_FALSE(model.enableWeedingLines());

    EXPECT_TRUE(model.loadedImageURL().isEmpty());
    EXPECT_EQ(model.loadedImage(), nullptr);
    EXPECT_EQ(model.currentWorkCGImage(), nullptr);
    EXPECT_EQ(model.workWidth(), 0);
    EXPECT_EQ(model.workHeight(), 0);
    EXPECT_TRUE(model.layers().empty());
    EXPECT_FALSE(model.isComputing());
    EXPECT_FALSE(model.canUndo());
    EXPECT_FALSE(model.canRedo());
    EXPECT_FALSE(model.isDirty());
}

TEST_F(ViewModelState, PublishedWritesAnnounceEvenEqualValuesPlainWritesNothing)
{
    StencilProjectViewModel model(preferences);
    QSignalSpy willChange(&model, &StencilProjectViewModel::objectWillChange);
    QSignalSpy splitChanged(&model, &StencilProjectViewModel::splitModeChanged);
    QSignalSpy gridChanged(&model, &StencilProjectViewModel::weedingGridMMChanged);

    // The setter does not compare with the old value: writing true over true still sends both
    // signals.
    model.setSplitMode(true);  // equal to the default
    model.setSplitMode(false);
    model.setWeedingGridMM(50.0);  // equal to the default
    // One general announcement for each of the three published writes; the specific signals split
    // them into two for the split mode and one for the grid.
    EXPECT_EQ(willChange.count(), 3);
    EXPECT_EQ(splitChanged.count(), 2);
    EXPECT_EQ(gridChanged.count(), 1);
    EXPECT_FALSE(model.splitMode());

    // These three values are stored without any announcement, so the count has to stay at the 3
    // reached above.
    model.setKLayers(7);
    model.setBridgeWidth(2.5);
    model.setPendingRetrace(false);
    EXPECT_EQ(willChange.count(), 3);
}

TEST_F(ViewModelState, ObjectWillChangeComesBeforeTheValueIsStored)
{
    StencilProjectViewModel model(preferences);
    std::vector<QString> seen;
    // A lambda connected without a context object runs directly inside the emit, so it reads the
    // name at the very moment of the announcement and not after the setter has returned.
    QObject::connect(&model, &StencilProjectViewModel::objectWillChange, [&] { seen.push_back(model.baseName()); });
    model.setBaseName(QStringLiteral("Neu"));
    // Has to stop the test on failure, because the next line indexes the first entry.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], QStringLiteral("Stencil"));
    EXPECT_EQ(model.baseName(), QStringLiteral("Neu"));
}

TEST_F(ViewModelState, IllustrationModeIsReadFromPreferencesAndWrittenBackOnChange)
{
    const std::string key = StencilProjectViewModel::illustrationModeKey;
    {
        // The block ends this model before the next one is built, so the second can know the
        // changed mode only from the store.
        StencilProjectViewModel model(preferences);
        EXPECT_TRUE(model.backgroundIllustrationMode());
        EXPECT_FALSE(preferences.contains(key));  // reading writes nothing back

        model.setBackgroundIllustrationMode(false);
        EXPECT_TRUE(preferences.contains(key));
    }
    {
        StencilProjectViewModel next(preferences);
        EXPECT_FALSE(next.backgroundIllustrationMode());
    }
    // A value that does not read as a Boolean counts as on.
    preferences.setData(key, {1, 2, 3});
    // The store held false before the three bytes replaced it, so reading true here comes from the
    // fallback and not from the earlier value.
    StencilProjectViewModel unreadable(preferences);
    EXPECT_TRUE(unreadable.backgroundIllustrationMode());
}

// Two windows' view models, one refining masks for illustrations and one not, each find the subject in
// their own mode, however the other was set last.
TEST_F(ViewModelState, TwoViewModelsWithDifferentIllustrationModesEachFindTheSubjectInTheirOwn)
{
    // A dark ring on white, found as the ring: only the illustration mode gives its hole to the subject.
    constexpr int side = 120;
    // Tests the pixel's centre against a ring around (60, 60) with radii 18 and 40, both
    // inclusive. Pixel (90, 60) gives 30.5² + 0.5² = 930.5, between 324 and 1600, so it is on the
    // ring.
    const auto onRing = [](int x, int y) {
        const double dx = x + 0.5 - 60, dy = y + 0.5 - 60, d2 = dx * dx + dy * dy;
        return d2 <= 40.0 * 40 && d2 >= 18.0 * 18;
    };
    // Answers with the ring whatever picture it is asked about. A local class cannot use the
    // enclosing function's lambda, so the ring test is handed in through the constructor.
    class RingSegmenter final : public ForegroundSegmenter {
    public:
        explicit RingSegmenter(std::function<bool(int, int)> ring) : ring_(std::move(ring)) {}
        std::optional<ForegroundMap> foreground(const ImageRef&) const override
        {
            ForegroundMap map;
            // Rows have no padding, so a pixel's byte is at y * side + x.
            map.width = map.height = map.bytesPerRow = side;
            map.data.assign(size_t(side) * side, 0);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    if (ring_(x, y)) map.data[size_t(y) * side + size_t(x)] = 255;
            return map;
        }

    private:
        std::function<bool(int, int)> ring_;
    };
    std::vector<uint8_t> pixels(size_t(side) * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            uint8_t* p = &pixels[(size_t(y) * side + size_t(x)) * 4];
            const bool ring = onRing(x, y);
            p[0] = ring ? 160 : 255;
            p[1] = ring ? 40 : 255;
            p[2] = ring ? 40 : 255;
            // Full alpha everywhere, so the premultiplied colour values equal the plain ones.
            p[3] = 255;
        }
    const ImageRef picture = Image::make(side, side, PixelLayout::BGRAPremultipliedFirst, std::move(pixels));
    // Both models share one segmenter and one picture, which leaves the illustration mode as the
    // only setting in which they differ.
    const auto segmenter = std::make_shared<RingSegmenter>(onRing);

    // Changing the mode writes it to the preferences, so each model needs its own store to keep
    // the two settings apart there as well.
    InMemoryPreferencesStore otherPreferences;
    StencilProjectViewModel refining(preferences, segmenter), plain(otherPreferences, segmenter);
    refining.setBackgroundIllustrationMode(true);
    plain.setBackgroundIllustrationMode(false);
    for (StencilProjectViewModel* model : {&refining, &plain}) {
        model->setCurrentWorkCGImage(picture);
        model->setRemoveBackground(true);
    }
    // Index 60 * 120 + 60 = 7260. This pixel's centre is at squared distance 0.5 from the middle,
    // far inside the inner limit of 324, so the segmenter itself marks it 0.
    const size_t holeCentre = size_t(60) * side + 60;
    // In round 0 the plain model's mode was written last, in round 1 the refining one's, so a
    // setting shared between them would fail in one of the rounds.
    for (int round = 0; round < 2; ++round) {
        const auto refined = refining.keptSubjectSearch()(CancellationToken());
        const auto unrefined = plain.keptSubjectSearch()(CancellationToken());
        // Both results are dereferenced below, so a search that finds nothing must end the test
        // here.
        ASSERT_TRUE(refined && unrefined);
        EXPECT_EQ((*refined)[holeCentre], 255) << "round " << round;
        EXPECT_EQ((*unrefined)[holeCentre], 0) << "round " << round;
        // Set the other way round once more: the last write of either must not decide for both.
        plain.setBackgroundIllustrationMode(false);
        refining.setBackgroundIllustrationMode(true);
    }
}

TEST_F(ViewModelState, StoringAPictureDropsEverythingDerivedFromTheOldOne)
{
    StencilProjectViewModel model(preferences);
    const ImageRef picture = Image::make(2, 2, PixelLayout::Gray, {0, 1, 2, 3});
    model.setLoadedImage(picture);
    model.setLayerSuggestion(LayerSuggestion{2, 3, 4, {}});
    model.setWorkshop(WorkshopAnalysis{});
    // Set by hand to a finished state, so that the reset can be seen without running a subject
    // search.
    model.subjectMaskCacheForTesting().state = StencilProjectViewModel::SubjectMaskCache::State::noMask;

    // Storing the identical image reference must still clear the suggestion, the workshop and the
    // mask cache; the setter may not skip a picture it already holds.
    model.setLoadedImage(picture);  // the same picture again
    EXPECT_FALSE(model.layerSuggestion().has_value());
    EXPECT_FALSE(model.workshop().has_value());
    EXPECT_EQ(model.subjectMaskCache().state, StencilProjectViewModel::SubjectMaskCache::State::notComputed);
}

TEST_F(ViewModelState, EveryWriteOfLayerDataRaisesTheRevision)
{
    StencilProjectViewModel model(preferences);
    const Uuid id = Uuid::random();
    // Counts are taken relative to this, so the test does not depend on where a new model's
    // revision begins.
    const int64_t start = model.layersRevision();
    model.setAdhesiveSelection({id});
    model.setAdhesiveSelection({});
    EXPECT_TRUE(model.adhesiveSelection().empty());
    EXPECT_EQ(model.layersRevision(), start + 2);

    model.setLayers({handMadeLayer(0)});
    // Writing an empty value where nothing was set still counts as a write.
    model.setSingleAdhesivePaths({});
    model.modifyLayers([](StencilProjectViewModel::LayerList& layers) { layers[0].isPattern = true; });
    // Two selection writes, then the layers, the single paths and one modifyLayers call make five.
    // An edit in place counts once per call.
    EXPECT_EQ(model.layersRevision(), start + 5);
    EXPECT_TRUE(model.layers()[0].isPattern);
}

TEST_F(ViewModelState, HandSetSprayValuesTurnTheGunIntoCustomUnlessAGunIsApplied)
{
    StencilProjectViewModel model(preferences);
    model.setSprayGunID(QStringLiteral("gun-1"));
    // While this flag is on, the four spray setters leave the gun's ID alone. It has to be
    // switched off afterwards, or later changes by hand would keep the gun's name.
    model.setApplyingSprayGun(true);
    model.setSpraySoftness(2.0);
    model.setSprayGrain(0.2);
    model.setSpraySpatter(0.1);
    model.setSprayFlow(0.8);
    model.setApplyingSprayGun(false);
    EXPECT_EQ(model.sprayGunID(), QStringLiteral("gun-1"));

    // 0.8 is already stored, so what turns the gun into custom is the write outside the flag, not
    // a different value.
    model.setSprayFlow(0.8);  // the gun's own value, set by hand
    EXPECT_EQ(model.sprayGunID(), QStringLiteral("custom"));
}

TEST_F(ViewModelState, ABurstOfPublishedWritesAsksForOneDirtyCheckPlainWritesForNone)
{
    StencilProjectViewModel model(preferences);
    QSignalSpy dirtyChecks(&model, &StencilProjectViewModel::dirtyCheckDue);
    // A reference to the model's own timer, so each later query sees its current state.
    const QTimer& debounce = model.dirtyCheckDebounce();
    model.setKLayers(5);
    model.setRdpEpsilon(2);
    EXPECT_FALSE(debounce.isActive()) << "a plain write asked for a dirty check";

    model.setMinWebMM(1.0);
    ASSERT_TRUE(debounce.isActive());
    EXPECT_TRUE(debounce.isSingleShot());
    EXPECT_EQ(debounce.interval(), StencilProjectViewModel::dirtyCheckDelayMs);
    // A later write of the burst starts the second again, however far it had run down.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return dirtyChecks.count() > 0 || debounce.remainingTime() < StencilProjectViewModel::dirtyCheckDelayMs / 2; },
        5000));
    // The wait also ends if the check has already fired, and then there would be no running delay
    // left to restart.
    ASSERT_EQ(dirtyChecks.count(), 0);
    // Less than half the delay is left here, while a restart sets it back to the full length, so
    // the comparison below has a wide margin.
    const int left = debounce.remainingTime();
    model.setMinWebMM(1.1);
    model.setShowThinOverlay(false);
    EXPECT_GT(debounce.remainingTime(), left) << "the later write did not restart the delay";
    ASSERT_TRUE(QTest::qWaitFor([&] { return dirtyChecks.count() > 0; }, 5000));
    // Nothing is pending once it ran: no second check follows.
    QCoreApplication::processEvents();
    EXPECT_FALSE(debounce.isActive());
    // The three published writes, two of the minimum web and one of the overlay, end in a single
    // check.
    EXPECT_EQ(dirtyChecks.count(), 1);
}

TEST_F(ViewModelState, AutoSaveRequestsCollapseAndRememberTheMotifWidth)
{
    StencilProjectViewModel model(preferences);
    QSignalSpy autoSaves(&model, &StencilProjectViewModel::autoSaveDue);
    model.performAutoSave(150.0);
    // A request without a width leaves the 150 from the first call in place.
    model.performAutoSave();
    model.performAutoSave();
    // Checked before the event loop runs: the width is stored with the request, not when the
    // autosave comes due.
    EXPECT_DOUBLE_EQ(model.motifWidthMM(), 150.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return autoSaves.count() > 0; }, 5000));
    // Nothing is pending once it ran: no second autosave follows.
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.autoSaveTask().isActive());
    EXPECT_EQ(autoSaves.count(), 1);
}

}  // namespace
