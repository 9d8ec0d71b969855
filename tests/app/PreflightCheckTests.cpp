// The pre-export findings: their order, levels and texts, and the cases at the edges of each rule.

#include <gtest/gtest.h>

#include "LayerFixtures.h"
#include "StencilCore/graphics/PreferencesStore.h"
#include "ViewModelTestSupport.h"
#include "kit/LanguageService.h"
#include "kit/Preferences.h"
#include "kit/UnitFormat.h"

using namespace stencil;
using namespace viewmodeltest;

namespace {

using Level = PreflightIssue::Level;

// A layer of a width × height work image whose first `openRows` rows are open.
StencilLayer layerOpenRows(int width, int openRows, int height = 0)
{
    // A height of 0 stands for a square work image.
    if (height == 0) height = width;
    const Mask mask = makeMask(fixtures::rectangleMask(width, height, 0, 0, width, openRows));
    return StencilLayer(Uuid::random(), 0, StencilColor(1, 2, 3), mask, nullptr, mask, nullptr, {}, {}, {}, {}, false);
}

// Each test starts from one hand-made layer on a 32 × 32 work image, a state that gives no
// findings, and changes just what its rule looks at. What check() returns is then due to that
// change.
class PreflightCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The expected texts are German with lengths in mm, so the language is fixed and an inch
        // setting left in the shared preferences is removed.
        Preferences::shared().setValue(appLanguageKey, QStringLiteral("de"));
        Preferences::shared().remove(unitInchKey);
        model.setLayers({handMadeLayer(0)});
        model.setWorkWidth(32);
        model.setWorkHeight(32);
    }
    // The preferences are shared by the whole process; without this the German setting would reach
    // later tests.
    void TearDown() override { Preferences::shared().remove(appLanguageKey); }

    // Motif 200 mm, margin 20 mm, crosses of 8 mm, hole 5 mm unless given.
    std::vector<PreflightIssue> check(double motif = 200, double margin = 20, double marks = 8, bool holes = false,
                                      double hole = 5)
    {
        return model.preflightIssues(motif, margin, marks, holes, hole);
    }
    static std::vector<QString> texts(const std::vector<PreflightIssue>& issues)
    {
        // Keeps the order of the findings and drops their levels, so a comparison also fails on an
        // extra or missing finding.
        std::vector<QString> out;
        for (const PreflightIssue& i : issues) out.push_back(i.text);
        return out;
    }

    // Must stand before the model, which is constructed with a reference to it; members are built
    // in this order and destroyed in reverse.
    InMemoryPreferencesStore preferences;
    StencilProjectViewModel model{preferences};
};

TEST_F(PreflightCheck, WithoutLayersOnlyOneError)
{
    model.setLayers({});
    model.setTileBedW(10);  // would not fit either
    // The margin of 1 mm and the hole of 0.5 mm are bad values as well, yet the missing layers
    // must be the sole finding.
    const auto issues = check(200, 1, 8, true, 0.5);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].level, Level::error);
    EXPECT_EQ(issues[0].text, QStringLiteral("Es sind keine Schablonen vorhanden."));
    EXPECT_EQ(issues[0].symbol(), QStringLiteral(u"\u26D4\uFE0F"));

    model.setLayers({handMadeLayer(0)});
    // Layers alone are not enough: a work height of 0 also leaves a single finding, although the
    // bed is still 10 mm wide.
    model.setWorkHeight(0);
    EXPECT_EQ(check().size(), 1u);
}

TEST_F(PreflightCheck, CleanProjectHasNoFindings) { EXPECT_TRUE(check().empty()); }

TEST_F(PreflightCheck, PlotterBedInEitherOrientation)
{
    // The film is the motif plus the margin on both sides: 200 + 2 × 20 = 240 mm. It is square
    // here, so turning it does not help on a bed 200 mm wide.
    model.setTileBedW(200);
    auto issues = check();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].level, Level::error);
    EXPECT_EQ(issues[0].text, QStringLiteral("Folie 240 mm × 240 mm passt nicht auf das Plotterbett (200 mm × 900 mm). "
                                             "Kachel-Export in der Werkstatt-Analyse nutzen."));

    // 240 × 700 mm on an 800 × 300 bed: fits when turned.
    model.setWorkWidth(10);
    // The height follows the proportions of the work image: 200 × 33 / 10 = 660 mm, and 700 mm
    // with both margins. Opening 5 of 33 rows keeps the film clear of the empty and open-share
    // findings.
    model.setWorkHeight(33);
    model.setLayers({layerOpenRows(10, 5, 33)});
    model.setTileBedW(800);
    model.setTileBedH(300);
    EXPECT_TRUE(check().empty());
    // One millimetre less than the 240 mm side, so neither orientation fits.
    model.setTileBedH(239);
    EXPECT_EQ(check().size(), 1u);
}

TEST_F(PreflightCheck, RegistrationMarksAndHoles)
{
    auto issues = check(200, 13, 8);
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].level, Level::warning);
    EXPECT_EQ(issues[0].text, QStringLiteral("Rahmen (13 mm) ist schmal für Passmarken (8 mm) – sie könnten zu nah an "
                                             "der Folienkante sitzen."));
    // One millimetre more margin than in the case above already ends the warning for 8 mm marks.
    EXPECT_TRUE(check(200, 14, 8).empty());

    EXPECT_TRUE(check(200, 20, 8, false, 1).empty()) << "crosses have no hole";
    // The 9 mm hole exceeds the 8 mm mark, while the 20 mm margin keeps the frame warning out of
    // the list.
    EXPECT_EQ(texts(check(200, 20, 8, true, 9)),
              std::vector<QString>{QStringLiteral("Bohrung ist größer als die Passmarken-Größe.")});
    EXPECT_EQ(texts(check(200, 20, 8, true, 1.5)),
              std::vector<QString>{QStringLiteral("Bohrung Ø 1.5 mm ist sehr klein – Passstifte passen evtl. nicht.")});

    // No mark findings in adhesive or bleach mode or with the marks off.
    model.setIsAdhesive(true);
    // A 5 mm margin and a 9 mm hole break both mark rules at once. Each switch is set back before
    // the next one is tried, so each has to silence them alone.
    EXPECT_TRUE(check(200, 5, 8, true, 9).empty());
    model.setIsAdhesive(false);
    model.setIsBleachMode(true);
    EXPECT_TRUE(check(200, 5, 8, true, 9).empty());
    model.setIsBleachMode(false);
    model.setPassmarksEnabled(false);
    EXPECT_TRUE(check(200, 5, 8, true, 9).empty());
}

TEST_F(PreflightCheck, OpenShareOfAFilm)
{
    model.setWorkWidth(100);
    model.setWorkHeight(100);
    // 85 open rows of 100 are a share of exactly 0.85, which is still allowed; the finding starts
    // above it, here at 0.86, shown as 86 %.
    model.setLayers({layerOpenRows(100, 85)});
    EXPECT_TRUE(check().empty()) << "exactly 0.85";
    model.setLayers({layerOpenRows(100, 86)});
    const auto issues = check();
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].level, Level::warning);
    EXPECT_EQ(issues[0].text, QStringLiteral("Folie 1 ist zu 86 % ausgeschnitten – kaum noch Folie übrig."));

    // Both layers are made with index 0, yet the text must name the second one as film 2. The
    // half-open first film adds no finding.
    model.setLayers({layerOpenRows(100, 50), layerOpenRows(100, 0)});
    const auto empty = check();
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].level, Level::error);
    EXPECT_EQ(empty[0].text, QStringLiteral("Folie 2 ist leer (nichts auszuschneiden)."));
}

TEST_F(PreflightCheck, TinyOpeningsAndIslands)
{
    // 0.5 mm per pixel: 0.8 mm² is 3 pixels; single pixels are tiny.
    MaskBytes bytes = fixtures::rectangleMask(100, 100, 10, 10, 60, 60);
    bytes[size_t(30) * 100 + 30] = 0;  // a film island of one pixel inside the opening
    // This pixel lies outside the rectangle from 10 to 60, so it counts as an opening of its own
    // and does not merge with the large one.
    bytes[size_t(80) * 100 + 80] = 255;  // an opening of one pixel
    const Mask mask = makeMask(bytes);
    model.setWorkWidth(100);
    model.setWorkHeight(100);
    model.setLayers({StencilLayer(Uuid::random(), 0, StencilColor(1, 2, 3), mask, nullptr, mask, nullptr, {}, {}, {}, {},
                                  false)});
    // The motif width of 50 mm sets the scale: 50 / 100 = 0.5 mm per pixel, so a single pixel
    // covers 0.25 mm². At the default 200 mm it would cover 4 mm² and neither spot would be tiny.
    const auto issues = check(50, 20, 8);
    ASSERT_EQ(issues.size(), 2u);
    EXPECT_EQ(issues[0].text, QStringLiteral("Folie 1: 1 winzige Öffnung(en) unter 0.8 mm² – der Plotter schneidet sie "
                                             "vermutlich nicht sauber."));
    EXPECT_EQ(issues[1].text,
              QStringLiteral("Folie 1: 1 winzige Folieninsel(n) unter 0.8 mm² – sie fallen beim Entgittern ab."));
}

TEST_F(PreflightCheck, PartFilmsWeakIslandsAndWorkshopInOrder)
{
    // One cause is set up for each of four rules, so that their order in the list can be checked
    // as well as their texts.
    StencilLayer weak = handMadeLayer(1);
    weak.weakIslands = 2;
    model.setLayers({handMadeLayer(0), weak});
    model.setSubFoilCount(2);
    WorkshopAnalysis workshop;
    workshop.layers.resize(2);
    // The thin places of all layers are added up into one finding: 3 + 4 = 7.
    workshop.layers[0].thinCount = 3;
    workshop.layers[1].thinCount = 4;
    // Shown without decimals, so 12.4 appears as 12 mm².
    workshop.riskCurrent = 12.4;
    model.setWorkshop(workshop);

    // The list is not sorted by level: an info opens it and another closes it, with the
    // weak-island warning between them.
    const auto issues = check();
    ASSERT_EQ(issues.size(), 4u);
    EXPECT_EQ(issues[0].level, Level::info);
    EXPECT_EQ(issues[0].text, QStringLiteral("Folien je Teil (bis 2): %1 Folien statt 4 – Öffnungen sind auf Teilfolien "
                                             "verteilt, keine neuen Stege.")
                                  .arg(model.foilCount()));
    EXPECT_EQ(issues[1].level, Level::warning);
    EXPECT_EQ(issues[1].text, QStringLiteral("Folie 2: 2 Insel(n) haben weniger Stege als für ihre Größe nötig – instabil. "
                                             "Steg von Hand ergänzen oder Steg-Abstand verringern."));
    // A larger spacing asks for fewer bridges: the advice is to make it smaller, in English too.
    Preferences::shared().setValue(appLanguageKey, QStringLiteral("en"));
    // The texts are made in the language set at the time of the call, so the same model is asked
    // again. German has to be back before the last check below, which compares with a German text.
    const auto english = check();
    Preferences::shared().setValue(appLanguageKey, QStringLiteral("de"));
    ASSERT_EQ(english.size(), 4u);
    EXPECT_EQ(english[1].text, QStringLiteral("Film 2: 2 island(s) have fewer bridges than their size needs – unstable. "
                                              "Add a bridge by hand or decrease the bridge spacing."));
    EXPECT_EQ(issues[2].text, QStringLiteral("7 bruchgefährdete Stelle(n) laut Werkstatt-Analyse – dort „Schwachstellen "
                                             "beheben“ nutzen."));
    EXPECT_EQ(issues[3].level, Level::info);
    EXPECT_EQ(issues[3].text, QStringLiteral("Sprühreihenfolge: 12 mm² mit heller Farbe über dunkler."));

    workshop.riskCurrent = 0.5;
    model.setWorkshop(workshop);
    model.setIsAdhesive(true);  // also drops the part-films (one adhesive film) and the weak islands
    // With the risk down to 0.5 mm² and adhesive mode on, the note on the spraying order is gone
    // too; the thin places are the one finding left.
    EXPECT_EQ(texts(check()), std::vector<QString>{issues[2].text});
}

// Without a usable motif width there is no scale: no film is reported empty for it.
TEST_F(PreflightCheck, UnusableMotifWidthReportsNoNonsense)
{
    // NaN needs its own case beside zero and a negative width: every ordered comparison with it is
    // false, so a test such as width <= 0 does not catch it.
    for (double width : {0.0, -3.0, std::nan("")}) EXPECT_TRUE(check(width).empty()) << width;
}

TEST(PreflightIssueSymbols, OnePerLevel)
{
    PreflightIssue issue;
    issue.level = Level::warning;
    // The second code point, U+FE0F, asks for the emoji form of the sign, so it is part of the
    // expected text.
    EXPECT_EQ(issue.symbol(), QStringLiteral(u"\u26A0\uFE0F"));
    issue.level = Level::info;
    EXPECT_EQ(issue.symbol(), QStringLiteral(u"\u2139\uFE0F"));
    // Two findings made alike still get different ids, so equal texts can be told apart.
    EXPECT_NE(PreflightIssue().id, PreflightIssue().id);
}

}  // namespace
