/*
 * Checks what the colour separation section tells and offers the user: the hint about fewer layers
 * than requested, the pickers, the settings advice and the layer suggestion. Some tests call the
 * text functions directly with hand-made values; the others set state on the view model, refresh
 * the panel and read the widgets. Texts are compared word for word, so they depend on the stored
 * interface language, and tests that switch it to English put German back at the end.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "SidebarFixture.h"
#include "sidebar/ColorSeparationSection.h"
#include "sidebar/SeparationHint.h"
#include "sidebar/SettingsAdviceBox.h"
#include "sidebar/SidebarControls.h"

namespace {

// Sets only the two counts; the other fields keep their defaults, so a test adds just the causes
// it needs.
stencil::SeparationReport report(int requested, int produced)
{
    stencil::SeparationReport r;
    r.requested = requested;
    r.produced = produced;
    return r;
}

TEST(SeparationHint, HeadlineNamesRequestedAndProducedLayers)
{
    setStored("appLanguage", "de");
    EXPECT_EQ(separationHeadline(report(5, 3)), QStringLiteral("5 gewählt – das Bild ergibt 3 Schichten."));
    EXPECT_EQ(separationHeadline(report(4, 1)), QStringLiteral("4 gewählt – das Bild ergibt 1 Schicht."));
    // Zero takes the plural; only a count of exactly 1 is worded in the singular.
    EXPECT_EQ(separationHeadline(report(2, 0)), QStringLiteral("2 gewählt – das Bild ergibt 0 Schichten."));
}

TEST(SeparationHint, ReasonsFollowTheReportInOrder)
{
    setStored("appLanguage", "de");
    stencil::SeparationReport flat = report(5, 3);
    // Zero counts as a value here: it brings the flat-colour reason, while the untouched field in
    // the last check of this test does not.
    flat.flatColors = 0;
    EXPECT_EQ(separationReasons(flat),
              QStringList{QStringLiteral("Das Bild besteht aus wenigen klaren Farben – jede bekommt genau eine Folie.")});
    stencil::SeparationReport all = flat;
    // Each cause adds one reason to the flat-colour one, giving three, with the painting ground
    // last at index 2.
    all.mergedSimilar = 2;
    all.extraSubstrate = 1;
    EXPECT_EQ(separationReasons(all).size(), 3);
    EXPECT_EQ(separationReasons(all).at(2),
              QStringLiteral("Töne nahe der Malgrundfarbe brauchen keine Folie (Malgrund-Toleranz)."));
    // With no cause set, one general reason stands in, so the list is not empty.
    EXPECT_EQ(separationReasons(report(5, 3)),
              QStringList{QStringLiteral("Mehr Farben unterscheidet das Bild nicht.")});
}

TEST(SeparationHint, ShownOnlyForAReducedReportOutsideBleachMode)
{
    SidebarFixture s;
    s.open(SidebarControlsView::colorSeparationId);
    SeparationHint* hint = s.find<SeparationHint>("separationHint");
    EXPECT_FALSE(hint->isVisible());
    // 5 requested against 3 produced is a reduction, so the hint appears at the next refresh.
    s.vm.setSeparationReport(report(5, 3));
    s.panel->refreshNow();
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->headlineText(), QStringLiteral("5 gewählt – das Bild ergibt 3 Schichten."));
    s.vm.setIsBleachMode(true);
    s.panel->refreshNow();
    EXPECT_FALSE(hint->isVisible());
    // Bleach mode goes off again, so only the equal counts, 3 and 3, can keep the hint hidden.
    s.vm.setIsBleachMode(false);
    s.vm.setSeparationReport(report(3, 3));
    s.panel->refreshNow();
    EXPECT_FALSE(hint->isVisible());
}

TEST(SidebarSeparation, ReChoosingTheShownLayerCountRecomputes)
{
    SidebarFixture s;
    s.open(SidebarControlsView::colorSeparationId);
    UniformMenuPicker* picker = s.find<UniformMenuPicker>("layerCountPicker");
    ASSERT_EQ(picker->currentTitle(), QStringLiteral("3 Schichten"));
    // Entries are picked by position from 0, and the layer count is position + 2: entry 1 is the 3
    // layers already shown, entry 3 is 5 layers. Picking the shown entry changes no value but must
    // still recompute.
    SidebarFixture::choose(picker, 1);
    EXPECT_EQ(s.vm.kLayers(), 3);
    EXPECT_EQ(s.recomputes, 1);
    SidebarFixture::choose(picker, 3);
    EXPECT_EQ(s.vm.kLayers(), 5);
    EXPECT_EQ(s.recomputes, 2);
}

TEST(SidebarSeparation, PickersStoreTheirValuesAndFollowTheUnit)
{
    SidebarFixture s;
    s.open(SidebarControlsView::colorSeparationId);
    UniformMenuPicker* bleed = s.find<UniformMenuPicker>("bleedPicker");
    // The entry's position is the bleed in pixels and its text the width in millimetres: entry 3
    // reads 0.75 mm, so one pixel stands for 0.25 mm.
    EXPECT_EQ(bleed->menu()->actions().at(3)->text(), QStringLiteral("0.75 mm"));
    SidebarFixture::choose(bleed, 4);
    EXPECT_EQ(s.vm.bleedPx(), 4);
    UniformMenuPicker* smoothing = s.find<UniformMenuPicker>("smoothingPicker");
    // Set on the model and not through the picker, so the title can follow only by way of the
    // refresh.
    s.vm.setRdpEpsilon(2.5);
    s.panel->refreshNow();
    EXPECT_EQ(smoothing->currentTitle(), QStringLiteral("Stufe 2"));
    SidebarFixture::choose(smoothing, 4);
    EXPECT_DOUBLE_EQ(s.vm.rdpEpsilon(), 5.0);
    s.vm.setKLayers(20);
    s.panel->refreshNow();
    EXPECT_EQ(s.find<UniformMenuPicker>("layerCountPicker")->currentTitle(), QString()) << "a value outside the entries";
    // The two picker choices count once each; the values set directly on the model and the
    // refreshes add nothing.
    EXPECT_EQ(s.recomputes, 2);
}

TEST(SettingsAdvice, TextsFillTheirNumbers)
{
    setStored("appLanguage", "de");
    using A = stencil::SettingsAdvice;
    // The first part of the pair is the headline, the second the detail text. Widths get two
    // decimals, so 1.2 reads 1.20.
    EXPECT_EQ(adviceTexts(A(A::BridgeBelowMinimum{0.75, 1.2})).first,
              QStringLiteral("Steg 0.75 mm ist schmaler als der Mindeststeg 1.20 mm."));
    EXPECT_EQ(adviceTexts(A(A::Substrate{42, 10})).first,
              QStringLiteral("42 % des Bildes gelten als Malgrund und bekommen keine Folie."));
    // The same kind of advice has two headlines: with tolerance 16 the text is about the tolerance
    // and leaves out the 55 % share, while 42 % at tolerance 10 names the share.
    EXPECT_EQ(adviceTexts(A(A::Substrate{55, 16})).first,
              QStringLiteral("Hohe Malgrund-Toleranz (16): auch hellere Töne gelten als Malgrund."));
    // The headline takes the second and third values, and the area is shown without decimals: 12.5
    // reads 12, not 13.
    EXPECT_EQ(adviceTexts(A(A::DetailClean{3, 2, 12.5})).first,
              QStringLiteral("2 dunkle Stelle(n) (zusammen 12 mm²) bekommen keine Folie."));
}

// Weak islands have fewer bridges than their size needs; a wider spacing between bridges needs fewer, so
// it silences the advice while the film loses bridges. The advice points the other way, in both languages.
TEST(SettingsAdvice, WeakIslandsInSplitModeAdviseASmallerBridgeSpacing)
{
    using A = stencil::SettingsAdvice;
    const struct {
        const char* language;
        const char* detail;
    } cases[] = {
        {"de", "Steg-Abstand verringern, Stegbreite vergrößern oder die Stege dort von Hand ergänzen."},
        {"en", "Decrease the bridge spacing, widen the bridges or add bridges there by hand."},
    };
    for (const auto& c : cases) {
        // Adds the language to a failure message, since both rounds run the same check.
        SCOPED_TRACE(c.language);
        setStored("appLanguage", c.language);
        EXPECT_EQ(adviceTexts(A(A::WeakIslands{2, true})).second, QString::fromUtf8(c.detail));
    }
    // Other tests compare German texts, so the language goes back to German.
    setStored("appLanguage", "de");
}

TEST(SettingsAdvice, HidingOneAdviceKeepsTheOtherAndAnEmptyListTakesNoSpace)
{
    using A = stencil::SettingsAdvice;
    SidebarFixture s;
    std::vector<A> advice{A(A::WeakIslands{4, true}), A(A::BleedNone{})};
    // The hook reads the local list by reference and hands out a copy on each call, so clearing
    // the list below changes what the next refresh receives. It is set before the section opens,
    // so the box has both entries when it is first read.
    s.panel->hooks().settingsAdvice = [&advice] { return advice; };
    s.open(SidebarControlsView::colorSeparationId);
    SettingsAdviceBox* box = s.find<SettingsAdviceBox>("settingsAdvice");
    ASSERT_EQ(box->shownAdviceIds(), (QStringList{QStringLiteral("weakIslands"), QStringLiteral("bleedNone")}));
    QWidget* warning = box->findChild<QWidget*>(QStringLiteral("advice_weakIslands"));
    EXPECT_TRUE(warning->findChild<QLabel*>(QStringLiteral("adviceSymbol"))->property("warning").toBool());

    QToolButton* hide = warning->findChild<QToolButton*>(QStringLiteral("adviceHide"));
    // No refresh follows: the click alone must store the id as dismissed and drop the row from the
    // box.
    QTest::mouseClick(hide, Qt::LeftButton);
    EXPECT_TRUE(s.vm.dismissedAdvice().contains(QStringLiteral("weakIslands")));
    EXPECT_EQ(box->shownAdviceIds(), QStringList{QStringLiteral("bleedNone")});

    advice.clear();
    s.panel->refreshNow();
    // isHidden reads the state of the box itself; isVisible would also be false if just a parent
    // were hidden.
    EXPECT_TRUE(box->isHidden());
}

TEST(SidebarSeparation, SuggestionTintsTheCurrentCountAndTakesAChoice)
{
    SidebarFixture s;
    // The second number is the balanced choice and the third the detailed one. With the layer
    // count at 4, balanced starts as the current choice.
    s.vm.setLayerSuggestion(stencil::LayerSuggestion{2, 4, 7, {}});
    s.vm.setKLayers(4);
    s.open(SidebarControlsView::colorSeparationId);
    QAbstractButton* balanced = s.find<QAbstractButton>("balancedChoice");
    QAbstractButton* detailed = s.find<QAbstractButton>("detailedChoice");
    ASSERT_TRUE(balanced->isVisible());
    EXPECT_TRUE(balanced->property("current").toBool());
    EXPECT_EQ(s.find<QLabel>("recommendationLine")->text(), QStringLiteral("Empfehlung: 4 Schichten (ausgewogen)"));
    // Taking the suggestion sets 7 layers and recomputes once, and the current mark moves from one
    // button to the other.
    QTest::mouseClick(detailed, Qt::LeftButton);
    s.panel->refreshNow();
    EXPECT_EQ(s.vm.kLayers(), 7);
    EXPECT_EQ(s.recomputes, 1);
    EXPECT_TRUE(detailed->property("current").toBool());
    EXPECT_FALSE(balanced->property("current").toBool());
}

// A picture on its painting ground may need a single layer: the suggestion says so in the singular.
TEST(SidebarSeparation, ASuggestionOfOneLayerIsWordedInTheSingular)
{
    SidebarFixture s;
    // Economy and balanced both suggest one layer, while detailed stays at 3, so singular and
    // plural are checked side by side in one state.
    s.vm.setLayerSuggestion(stencil::LayerSuggestion{1, 1, 3, {}});
    s.vm.setKLayers(3);
    s.open(SidebarControlsView::colorSeparationId);
    EXPECT_EQ(s.find<QLabel>("recommendationLine")->text(), QStringLiteral("Empfehlung: 1 Schicht (ausgewogen)"));
    EXPECT_EQ(s.find<QAbstractButton>("economyChoice")->toolTip(), QStringLiteral("1 Schicht übernehmen"));
    EXPECT_EQ(s.find<QAbstractButton>("detailedChoice")->toolTip(), QStringLiteral("3 Schichten übernehmen"));
    // The language changes while the section is open: a refresh must reword the existing line and
    // tooltips without opening it again.
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("en"));
    s.panel->refreshNow();
    EXPECT_EQ(s.find<QLabel>("recommendationLine")->text(), QStringLiteral("Recommendation: 1 layer (balanced)"));
    EXPECT_EQ(s.find<QAbstractButton>("economyChoice")->toolTip(), QStringLiteral("Use 1 layer"));
    Preferences::shared().setValue(QStringLiteral("appLanguage"), QStringLiteral("de"));
}

}  // namespace
