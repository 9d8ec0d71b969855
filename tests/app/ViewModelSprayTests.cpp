// Spray simulation through the view model: profiles and the values the workshop derives from them,
// the stored calibration profile, rendering (stages, newest request wins, base colour), reseeding and
// the photo calibration.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QSignalSpy>

#include <cmath>
#include <set>

#include "StencilCore/graphics/PreferencesStore.h"
#include "ViewModelTestSupport.h"
#include "kit/LanguageService.h"
#include "kit/Preferences.h"

using namespace stencil;
using namespace viewmodeltest;

namespace {

// Follows the spray values from their setters to the results. Setting a value or applying a gun
// changes what the workshop figures and the rendering use; refreshSpraySim renders in the
// background and publishes its stages through a signal; a calibration fits a profile, stores it in
// the preferences and selects it as "mine". Background results reach the model through the event
// loop, so tests either wait with qWaitFor or drain the work and then process events before they
// look.
class ViewModelSpray : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The calibration tests compare German notes word for word, so the language is fixed here.
        // It lives in the shared preferences of the whole process, which is why TearDown removes
        // it again.
        Preferences::shared().setValue(appLanguageKey, QStringLiteral("de"));
        model.setLayers({handMadeLayer(0), handMadeLayer(1, 32, 10)});
        model.setWorkWidth(32);
        model.setWorkHeight(32);
    }
    void TearDown() override
    {
        // Work is finished first and its results delivered next, while the language is still set
        // and the model still exists.
        drainBackgroundWork();
        QCoreApplication::processEvents();
        Preferences::shared().remove(appLanguageKey);
    }

    // The order of these members matters: the preferences file lies in the folder and the model is
    // built from the preferences. Destruction runs the other way, so the folder goes last.
    QTemporaryDir folder;
    Preferences preferences{folder.filePath(QStringLiteral("prefs.ini"))};
    StencilProjectViewModel model{preferences};
};

// The RGB of the pixel (x, y) of an opaque engine picture.
std::array<int, 3> pixelRGB(const ImageRef& image, int x, int y)
{
    // Premultiplied channels equal the plain colour only at full alpha; in a translucent picture
    // they would read darker.
    const PremultipliedPixel p = image->pixel(x, y);
    return {int(p.r), int(p.g), int(p.b)};
}

TEST_F(ViewModelSpray, GunProfilesAndTheFanAndNozzleTheWorkshopAssumes)
{
    // Free values: the fan follows the softness, at least 10 mm; the nozzle is 0.35 mm.
    EXPECT_EQ(model.sprayGunID(), "custom");
    EXPECT_EQ(model.sprayGun(), nullptr);
    EXPECT_DOUBLE_EQ(model.workshopFanMM(), 32);
    EXPECT_DOUBLE_EQ(model.workshopNozzleMM(), 0.35);
    // A softness of 1 falls below the lower limit of the fan, so 10 mm is used, while the default
    // softness above gives 32 mm.
    model.setSpraySoftness(1.0);
    EXPECT_DOUBLE_EQ(model.workshopFanMM(), 10);

    const SprayGun& gun = SprayGun::all().at(3);
    // Setting a single value switches the gun to "custom", as shown further down, yet applying a
    // gun writes four values and must still end with the gun's own id.
    model.applySprayGun(QString::fromStdString(gun.id));
    EXPECT_EQ(model.sprayGunID().toStdString(), gun.id) << "the value writes do not switch to custom";
    EXPECT_EQ(model.spraySoftness(), gun.softness);
    EXPECT_EQ(model.sprayGrain(), gun.grain);
    EXPECT_EQ(model.spraySpatter(), gun.spatter);
    EXPECT_EQ(model.sprayFlow(), gun.flow);
    ASSERT_NE(model.sprayGun(), nullptr);
    EXPECT_DOUBLE_EQ(model.workshopFanMM(), gun.fanMM);
    EXPECT_DOUBLE_EQ(model.workshopNozzleMM(), gun.nozzleMM);

    model.setSprayGrain(0.9);
    EXPECT_EQ(model.sprayGunID(), "custom") << "a value set by hand is no longer the gun's";

    // The gun is applied again to bring its values back after the change by hand, so that the next
    // step shows whether choosing "custom" leaves them alone.
    model.applySprayGun(QString::fromStdString(gun.id));
    model.applySprayGun(QStringLiteral("custom"));
    EXPECT_EQ(model.sprayGunID(), "custom");
    EXPECT_EQ(model.spraySoftness(), gun.softness) << "custom keeps the values";
    model.applySprayGun(QStringLiteral("no-such-gun"));
    EXPECT_EQ(model.sprayGunID(), "custom");
}

TEST_F(ViewModelSpray, StoredProfileCountsOnlyAsExactlyThreeNumbers)
{
    const QString key = QString::fromLatin1(StencilProjectViewModel::sprayProfileKey);
    // One good profile, then one with too few numbers, one with text in the middle, one with too
    // many, and text in place of an array.
    const struct {
        QJsonValue stored;
        bool valid;
    } cases[] = {
        {QJsonArray{2.5, 0.1, 0.2}, true},
        {QJsonArray{2.5, 0.1}, false},
        {QJsonArray{2.5, QStringLiteral("0.1"), 0.2}, false},
        {QJsonArray{2.5, 0.1, 0.2, 0.3}, false},
        {QStringLiteral("2.5 0.1 0.2"), false},
    };
    for (const auto& c : cases) {
        // Starting values are set anew in each round, since the valid case leaves 2.5, 0.1 and 0.2
        // behind and a later refusal could not be told from an accepted profile.
        model.setSpraySoftness(4);
        model.setSprayGrain(0.35);
        model.setSpraySpatter(0.4);
        model.setSprayFlow(0.9);
        preferences.setValue(key, c.stored);
        // "mine" takes its values from the stored array in the order softness, grain, spatter.
        model.applySprayGun(QStringLiteral("mine"));
        if (c.valid) {
            EXPECT_EQ(model.sprayGunID(), "mine");
            EXPECT_EQ(model.spraySoftness(), 2.5);
            EXPECT_EQ(model.sprayGrain(), 0.1);
            EXPECT_EQ(model.spraySpatter(), 0.2);
            EXPECT_EQ(model.sprayFlow(), 0.9) << "the profile has no flow";
        } else {
            EXPECT_EQ(model.sprayGunID(), "custom") << c.stored.toVariant().toString().toStdString();
            // A bad profile is refused as a whole: the array with "0.1" as text has a usable 2.5
            // in front, but the softness stays at 4.
            EXPECT_EQ(model.spraySoftness(), 4);
            EXPECT_EQ(model.sprayGrain(), 0.35);
        }
    }
}

TEST_F(ViewModelSpray, RenderingGivesGroundPlusOneStagePerLayerAndFollowsTheSwitch)
{
    model.refreshSpraySim();
    // Draining before the check gives a rendering started by mistake the time to appear.
    drainBackgroundWork();
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.spraySimStages().empty()) << "switched off";

    model.setSpraySimEnabled(true);
    model.refreshSpraySim();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.spraySimStages().empty(); }, 10000));
    ASSERT_EQ(model.spraySimStages().size(), 3u) << "the ground, then one stage per layer";
    EXPECT_EQ(pixelRGB(model.spraySimStages()[0], 16, 16), (std::array<int, 3>{255, 255, 255}));

    model.setSpraySimEnabled(false);
    model.refreshSpraySim();
    // Checked without waiting, so switching off clears the stages within the call itself.
    EXPECT_TRUE(model.spraySimStages().empty());

    model.setSpraySimEnabled(true);
    model.setLayers({});
    model.refreshSpraySim();
    EXPECT_TRUE(model.spraySimStages().empty()) << "no layers";
}

TEST_F(ViewModelSpray, OnlyTheNewestRenderingIsPublishedAndBleachSpraysOnDarkTextile)
{
    model.setSpraySimEnabled(true);
    QSignalSpy published(&model, &StencilProjectViewModel::spraySimStagesChanged);
    // Both requests are made before any events are handled, so the first result cannot be
    // delivered in between, however quickly it is ready.
    model.refreshSpraySim();  // on white
    model.setIsBleachMode(true);
    model.refreshSpraySim();  // on dark textile, whatever the painting ground
    drainBackgroundWork();
    QCoreApplication::processEvents();
    // One signal for two requests means the outdated rendering was dropped, not published and then
    // replaced.
    ASSERT_EQ(published.count(), 1);
    ASSERT_EQ(model.spraySimStages().size(), 3u);
    // Stage 0 is the bare ground, so its colour tells which request won: the first would show
    // white, the second shows 35, 35, 40.
    EXPECT_EQ(pixelRGB(model.spraySimStages()[0], 1, 1), (std::array<int, 3>{35, 35, 40}));
}

TEST_F(ViewModelSpray, ReseedingNeverGivesZeroAndStaysBelowTwoToTheSixtyThird)
{
    std::set<uint64_t> seen;
    for (int i = 0; i < 2000; ++i) {
        model.rerollSpray();
        ASSERT_GE(model.spraySeed(), 1u);
        // Seeds run from 1 to 2^63 - 1, which also fits a signed 64-bit number.
        ASSERT_LT(model.spraySeed(), uint64_t(1) << 63);
        seen.insert(model.spraySeed());
    }
    // At least 1991 of 2000 seeds must differ. In a range this large repeats are very rare by
    // chance, so more of them would mean a poor source.
    EXPECT_GT(seen.size(), 1990u);
}

TEST_F(ViewModelSpray, PlaybackOnlySetsAndClearsItsStart)
{
    model.startSprayPlayback();
    ASSERT_TRUE(model.sprayPlayStart().has_value());
    // The start is compared with the present time, with one second allowed for a slow run.
    EXPECT_LE(std::abs(model.sprayPlayStart()->msecsTo(QDateTime::currentDateTime())), 1000);
    model.stopSprayPlayback();
    EXPECT_FALSE(model.sprayPlayStart().has_value());
}

TEST_F(ViewModelSpray, CalibrationRefusesWithoutLayersOrPhoto)
{
    const QString refusal = QStringLiteral("Foto konnte nicht gelesen werden oder es sind keine Ebenen vorhanden.");
    // Layers are present here and only the photo is missing; the second half turns this round with
    // a readable photo and no layers.
    model.calibrateSpray(QUrl::fromLocalFile(folder.filePath(QStringLiteral("missing.png"))));
    EXPECT_EQ(model.calibrationNote(), refusal);
    EXPECT_FALSE(model.isCalibrating());

    const QUrl photo = writePicture(folder, QStringLiteral("photo.png"), threeColourPicture(64, 64));
    model.setLayers({});
    // Both refusals give the same text, so the note must be emptied first or the old one would
    // satisfy the next check.
    model.setCalibrationNote({});
    model.calibrateSpray(photo);
    EXPECT_EQ(model.calibrationNote(), refusal);
    EXPECT_FALSE(model.isCalibrating());
}

TEST_F(ViewModelSpray, CalibrationFitsAndStoresTheProfile)
{
    const QUrl photo = writePicture(folder, QStringLiteral("photo.png"), threeColourPicture(64, 64));
    model.calibrateSpray(photo);
    // The busy flag, the note and the photo are all set before calibrateSpray returns, since no
    // events have been handled yet.
    EXPECT_TRUE(model.isCalibrating());
    EXPECT_EQ(model.calibrationNote(), QStringLiteral("Kalibriere …"));
    EXPECT_NE(model.calibrationPhoto(), nullptr);

    // The refusal overwrites the progress note but leaves the running calibration alone, which
    // still finishes and stores its profile below.
    model.calibrateSpray(photo);  // refused while one runs
    EXPECT_EQ(model.calibrationNote(),
              QStringLiteral("Foto konnte nicht gelesen werden oder es sind keine Ebenen vorhanden."));

    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isCalibrating(); }, 30000));
    const std::optional<std::array<double, 3>> profile = model.storedSprayProfile();
    ASSERT_TRUE(profile.has_value());
    const double softness = (*profile)[0];
    EXPECT_GE(softness, 1.2);
    EXPECT_LE(softness, 13.8);
    // Tenths have no exact binary form, so the comparison allows a tiny rounding difference: 4.3 ×
    // 10 must equal 43 only to within that.
    EXPECT_DOUBLE_EQ(softness * 10, std::round(softness * 10)) << "one decimal";
    EXPECT_GE((*profile)[1], 0.0);
    EXPECT_LE((*profile)[1], 1.0);
    EXPECT_GE((*profile)[2], 0.0);
    EXPECT_LE((*profile)[2], 1.0);

    // A finished calibration also selects its own profile, so the softness in use is the stored
    // one without a further applySprayGun call.
    EXPECT_EQ(model.sprayGunID(), "mine");
    EXPECT_EQ(model.spraySoftness(), softness);
    EXPECT_NE(model.calibrationSim(), nullptr);
    // The expected note is built from the stored numbers, so it must name the values that were
    // saved, the softness with one decimal and the others with two.
    EXPECT_EQ(model.calibrationNote(),
              fillTemplate(QStringLiteral("Profil gespeichert: Weichheit %.1f · Körnung %.2f · Spritzer %.2f. "
                                          "Richtwert aus einem Foto."),
                           {softness, (*profile)[1], (*profile)[2]}));
}

}  // namespace
