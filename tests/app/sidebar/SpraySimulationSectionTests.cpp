// The section "SPRÜH-SIMULATION" driven as a user does: the gun picker, the four sliders, the play and
// re-roll buttons, on the real widgets inside the panel.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QSlider>
#include <cmath>
#include <set>

#include "../SidebarFixture.h"
#include "../ViewModelTestSupport.h"
#include "StencilCore/model/SprayGun.h"
#include "kit/DisplayNames.h"
#include "kit/SectionStyles.h"
#include "kit/UnitFormat.h"
#include "sidebar/SpraySimulationSection.h"

namespace {

using stencil::SprayGun;

// Works the spray section through its real widgets and checks that widgets and view model stay in
// step in both directions. A choice in the picker or a key on a slider writes to the view model,
// and a value written there comes back as a menu title, an info line or a handle position. The
// redraw arrives through the event loop, so a test has to call settle() after a change before it
// reads a widget. The section is shown and opened before each test, and its stored preferences are
// removed afterwards.
class SpraySimulationSectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setStored("showSidebarSpray", true);
        f.open(SidebarControlsView::sprayId);
    }
    void TearDown() override
    {
        // Background work has to end while the view model still exists, so it is waited for here
        // and not left to the destruction of the members.
        viewmodeltest::drainBackgroundWork();
        Preferences::shared().remove(QStringLiteral("showSidebarSpray"));
        Preferences::shared().remove(QStringLiteral("unitInch"));
    }

    UniformMenuPicker* picker() const { return f.find<UniformMenuPicker>("sprayGunPicker"); }
    QString info() const { return f.find<QLabel>("sprayGunInfo")->text(); }
    SectionButton* play() const { return f.find<SectionButton>("sprayPlay"); }
    void settle() const { QApplication::processEvents(); }

    // Stores a calibrated profile the way a calibration leaves it in the view model's preferences.
    void storeProfile(const QJsonArray& values)
    {
        const QByteArray text = QJsonDocument(values).toJson(QJsonDocument::Compact);
        // The profile is written to the store as the bytes of compact JSON text, past the view
        // model, which therefore announces no change by itself.
        f.store.setData(StencilProjectViewModel::sprayProfileKey, std::vector<uint8_t>(text.begin(), text.end()));
        f.vm.setSpraySeed(f.vm.spraySeed());  // any published write redraws the panel
        settle();
    }

    SidebarFixture f;
};

// With n guns the menu has n + 1 entries, or n + 2 once a profile is stored. The profile then
// takes index n and "custom" moves one place down but stays last.
TEST_F(SpraySimulationSectionTest, PickerListsTheGunsThenTheStoredProfileThenCustom)
{
    const std::vector<SprayGun>& guns = SprayGun::all();
    ASSERT_NE(picker(), nullptr);
    QMenu* menu = picker()->menu();
    ASSERT_EQ(menu->actions().size(), qsizetype(guns.size() + 1));
    for (size_t i = 0; i < guns.size(); ++i) EXPECT_EQ(menu->actions().at(qsizetype(i))->text(), sprayGunLabel(guns[i]));
    EXPECT_EQ(menu->actions().back()->text(), QStringLiteral("Eigene Einstellung"));

    // Any stored list offers the calibrated profile, between the guns and "custom".
    storeProfile(QJsonArray{1, 2});
    // Fetched again, because the redraw may have given the picker another menu than the one held
    // so far.
    menu = picker()->menu();
    ASSERT_EQ(menu->actions().size(), qsizetype(guns.size() + 2));
    EXPECT_EQ(menu->actions().at(qsizetype(guns.size()))->text(), QStringLiteral("Mein Profil (Foto-kalibriert)"));
    EXPECT_EQ(menu->actions().back()->text(), QStringLiteral("Eigene Einstellung"));
}

TEST_F(SpraySimulationSectionTest, ChoosingAGunSetsItsValuesAndAMovedSliderTurnsTheChoiceCustom)
{
    const std::vector<SprayGun>& guns = SprayGun::all();
    const char* sliders[] = {"spraySoftness", "sprayGrain", "spraySpatter", "sprayFlow"};
    for (size_t s = 0; s < 4; ++s) {
        SCOPED_TRACE(sliders[s]);
        // Spreads the four rounds over the list and wraps at its end: the indices 2, 5, 8 and 11
        // would become 2, 5, 8 and 1 in a list of ten guns.
        const size_t g = (s * 3 + 2) % guns.size();
        const SprayGun& gun = guns[g];
        // A gun is chosen anew in each round, because the slider step of the round before has left
        // the choice on "custom".
        SidebarFixture::choose(picker(), int(g));
        settle();
        EXPECT_EQ(f.vm.sprayGunID(), QString::fromStdString(gun.id));
        EXPECT_DOUBLE_EQ(f.vm.spraySoftness(), gun.softness);
        EXPECT_DOUBLE_EQ(f.vm.sprayGrain(), gun.grain);
        EXPECT_DOUBLE_EQ(f.vm.spraySpatter(), gun.spatter);
        EXPECT_DOUBLE_EQ(f.vm.sprayFlow(), gun.flow);
        EXPECT_EQ(picker()->currentTitle(), sprayGunLabel(gun));
        EXPECT_EQ(info(), QStringLiteral("Düse %1 · Sprühbreite ca. %2")
                              .arg(formatLength(2, gun.nozzleMM), formatLength(0, double(gun.fanMM))));

        // A step of the slider by keyboard, as a user nudges it.
        auto* slider = f.find<QSlider>(sliders[s]);
        ASSERT_NE(slider, nullptr);
        slider->setFocus();
        // Steps to the left when the handle is already at its maximum, as with a flow of 1. A step
        // to the right would change nothing there, and the gun would stay chosen.
        QTest::keyClick(slider, slider->value() < slider->maximum() ? Qt::Key_Right : Qt::Key_Left);
        settle();
        EXPECT_EQ(f.vm.sprayGunID(), QStringLiteral("custom"));
        EXPECT_EQ(picker()->currentTitle(), QStringLiteral("Eigene Einstellung"));
        EXPECT_EQ(info(), QStringLiteral("Eigene Sprühcharakteristik"));
    }
}

TEST_F(SpraySimulationSectionTest, SlidersShowAndWriteTheirRanges)
{
    // A drag to the far end of each slider writes the top of its range.
    const struct {
        const char* name;
        double highest;
        // A pointer to the getter lets one loop read four different values.
        double (StencilProjectViewModel::*read)() const;
    } cases[] = {
        {"spraySoftness", 14, &StencilProjectViewModel::spraySoftness},
        {"sprayGrain", 1, &StencilProjectViewModel::sprayGrain},
        {"spraySpatter", 1, &StencilProjectViewModel::spraySpatter},
        {"sprayFlow", 1, &StencilProjectViewModel::sprayFlow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* slider = f.find<QSlider>(c.name);
        ASSERT_NE(slider, nullptr);
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_End);
        settle();
        // The slider moves in whole steps and its position is turned back into a double, so the
        // result is compared with a small tolerance.
        EXPECT_NEAR((f.vm.*c.read)(), c.highest, 1e-9);
    }
    // A value written elsewhere moves the handle: the lowest flow is the left end.
    f.vm.setSprayFlow(0.3);
    settle();
    EXPECT_EQ(f.find<QSlider>("sprayFlow")->value(), 0);
}

// A stored profile holds softness, grain and spatter but no flow, so choosing it must leave the
// flow as the user last set it.
TEST_F(SpraySimulationSectionTest, StoredProfileAppliesThreeValuesAndKeepsTheFlow)
{
    storeProfile(QJsonArray{6.5, 0.25, 0.75});
    f.vm.setSprayFlow(0.55);
    settle();
    // The number of guns is also the index of the stored profile, which stands directly behind
    // them.
    SidebarFixture::choose(picker(), int(SprayGun::all().size()));
    settle();
    EXPECT_EQ(f.vm.sprayGunID(), QStringLiteral("mine"));
    EXPECT_DOUBLE_EQ(f.vm.spraySoftness(), 6.5);
    EXPECT_DOUBLE_EQ(f.vm.sprayGrain(), 0.25);
    EXPECT_DOUBLE_EQ(f.vm.spraySpatter(), 0.75);
    EXPECT_DOUBLE_EQ(f.vm.sprayFlow(), 0.55);
    EXPECT_EQ(picker()->currentTitle(), QStringLiteral("Mein Profil (Foto-kalibriert)"));
    EXPECT_EQ(info(), QStringLiteral("Mein kalibriertes Profil"));
}

// A project can name the calibrated profile where none is stored. The menu then has no entry to
// check and the title is empty, while the info line still follows the gun id.
TEST_F(SpraySimulationSectionTest, ProjectOnMineWithoutAStoredProfileShowsNoChoiceButTheInfo)
{
    f.vm.setSprayGunID(QStringLiteral("mine"));
    settle();
    EXPECT_EQ(picker()->currentTitle(), QString());
    for (bool checked : picker()->checkedEntries()) EXPECT_FALSE(checked);
    EXPECT_EQ(info(), QStringLiteral("Mein kalibriertes Profil"));
}

TEST_F(SpraySimulationSectionTest, PlayStartsWithTheSimulationOnAndStopLeavesItOn)
{
    EXPECT_FALSE(play()->isEnabled()) << "no layers, nothing to play";
    // Without layers the other controls still work.
    QTest::mouseClick(f.find<QCheckBox>("spraySimEnabled"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(f.vm.spraySimEnabled());
    // Switched off again, so that the play button further down has to turn the simulation on by
    // itself.
    QTest::mouseClick(f.find<QCheckBox>("spraySimEnabled"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(f.vm.spraySimEnabled());

    f.vm.setLayers({viewmodeltest::handMadeLayer(0)});
    settle();
    ASSERT_TRUE(play()->isEnabled());
    EXPECT_EQ(play()->text(), QStringLiteral("Sprühen abspielen"));
    QTest::mouseClick(play(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(f.vm.spraySimEnabled());
    // The start is filled while a playback runs and empty once it has stopped. Stopping clears
    // only this and does not switch off the simulation, so the finished picture can stay in view.
    EXPECT_TRUE(f.vm.sprayPlayStart().has_value());
    EXPECT_EQ(play()->text(), QStringLiteral("Stopp"));

    QTest::mouseClick(play(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(f.vm.sprayPlayStart().has_value());
    EXPECT_TRUE(f.vm.spraySimEnabled());
    EXPECT_EQ(play()->text(), QStringLiteral("Sprühen abspielen"));

    // The title follows the playback whoever starts it.
    f.vm.startSprayPlayback();
    settle();
    EXPECT_EQ(play()->text(), QStringLiteral("Stopp"));
}

// The seed must lie between 1 and 2^63 - 1, which also keeps it within a signed 64-bit number. Two
// hundred rolls are a sample and no proof, but they would show a range that is far too small.
TEST_F(SpraySimulationSectionTest, RerollNeverGivesSeedZero)
{
    auto* reroll = f.find<SectionButton>("sprayReroll");
    ASSERT_NE(reroll, nullptr);
    EXPECT_TRUE(reroll->isEnabled());
    std::set<uint64_t> seeds;
    for (int i = 0; i < 200; ++i) {
        QTest::mouseClick(reroll, Qt::LeftButton);
        const uint64_t seed = f.vm.spraySeed();
        EXPECT_GE(seed, 1u);
        EXPECT_LE(seed, (uint64_t(1) << 63) - 1);
        seeds.insert(seed);
    }
    // The set drops repeats. Among some 9.2 quintillion values a repeat is next to impossible, so
    // the limit of 190 is generous, yet a roll that keeps returning the same few seeds fails it.
    EXPECT_GT(seeds.size(), 190u) << "every roll draws anew";
}

TEST_F(SpraySimulationSectionTest, InchDisplayShowsTheNozzleWithThreeDecimals)
{
    setStored("unitInch", true);
    const SprayGun& gun = SprayGun::all().front();
    SidebarFixture::choose(picker(), 0);
    settle();
    EXPECT_EQ(info(), QStringLiteral("Düse %1 in · Sprühbreite ca. %2 in")
                          .arg(QString::number(gun.nozzleMM / 25.4, 'f', 3),
                               QString::number(gun.fanMM / 25.4, 'f', 1)));
}

TEST_F(SpraySimulationSectionTest, SectionCarriesTheSprayTint)
{
    // The tint is looked up by the fixed key "SPRAY" and not by the visible German title.
    EXPECT_EQ(sectionTint(play()), sectionTintColor(QStringLiteral("SPRAY")));
}

}  // namespace
