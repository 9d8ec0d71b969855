// The project and cutting figures under the layer list, read from the labels the user sees.
#include <gtest/gtest.h>

#include <QLabel>

#include "LayerPanelFixture.h"
#include "kit/UnitFormat.h"

namespace {

// The text as the user reads it (the speed's line-break guards are invisible).
QString value(const LayerPanelFixture& f, int row)
{
    return f.panel->projectData()->valueLabel(row)->text().remove(QChar(0x2060)).replace(QChar(0x00A0), QLatin1Char(' '));
}

// Without a picture there is no motif to measure: a dash, not a motif of no height.
TEST(ProjectDataSection, WithoutAPictureTheSizesShowADashAndNoCutting)
{
    LayerPanelFixture f;
    f.show();
    ProjectDataSection* data = f.panel->projectData();
    EXPECT_EQ(data->titleLabel()->text(), QStringLiteral("PROJEKT- & ZUSCHNITT-DATEN"));
    const QStringList captions{QStringLiteral("Anzahl Folien:"), QStringLiteral("Motivgröße:"),
                               QStringLiteral("Gesamtgröße (inkl. Rahmen):"), QStringLiteral("Material-Profil:"),
                               QStringLiteral("Schnittweg gesamt:"), QStringLiteral("Geschätzte Schneidezeit:")};
    for (int row = 0; row < ProjectDataSection::rowCount; ++row)
        EXPECT_EQ(data->captionLabel(row)->text(), captions[row]);
    EXPECT_EQ(value(f, 0), QStringLiteral("0 Folien"));
    EXPECT_EQ(value(f, 1), QStringLiteral("–"));
    EXPECT_EQ(value(f, 2), QStringLiteral("–"));
    EXPECT_EQ(value(f, 3), QStringLiteral("Mylar-Folie 0.125 mm (Laser) (50 mm/s)"));
    EXPECT_EQ(value(f, 4), QStringLiteral("0.00 m"));
    EXPECT_EQ(value(f, 5), QStringLiteral("~0 min 00 s"));
}

TEST(ProjectDataSection, CuttingTimeIsWholeMinutesAndTwoDigitSeconds)
{
    const std::pair<qint64, const char*> cases[] = {
        {0, "~0 min 00 s"}, {59, "~0 min 59 s"}, {60, "~1 min 00 s"}, {3725, "~62 min 05 s"}, {-5, "~0 min 00 s"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(ProjectDataSection::timeText(seconds), QString::fromUtf8(text)) << seconds;
}

TEST(ProjectDataSection, FiguresFollowTheCutPathsTheMotifAndTheProfile)
{
    LayerPanelFixture f;
    // One layer with a 100 × 100 square on a 400 wide work image: 400 work pixels of cut path, which at a
    // motif width of 3725 mm are 3725 mm; at 1 mm/s that is 3725 s.
    f.vm.setSplitMode(false);
    fixtures::showSeparation(f.vm, {{{226, 68, 52}}}, 400, 200, 100);
    stencil::MaterialPreset slow = stencil::MaterialPreset::standardDefaults().front();
    slow.speedMMPerSec = 1;
    f.bound.setSelectedPreset(slow);
    f.bound.setMotifWidthMM(3725);
    f.bound.setFrameMarginMM(10);
    f.show();
    EXPECT_EQ(value(f, 0), QStringLiteral("1 Folie"));
    EXPECT_EQ(value(f, 1), QStringLiteral("3725.0 mm × 1862.5 mm"));
    EXPECT_EQ(value(f, 2), QStringLiteral("3745.0 mm × 1882.5 mm"));
    EXPECT_EQ(value(f, 3), QStringLiteral("Mylar-Folie 0.125 mm (Laser) (1 mm/s)"));
    EXPECT_EQ(value(f, 4), formatMetres(3.725));
    EXPECT_EQ(value(f, 5), QStringLiteral("~62 min 05 s"));

    // Below 1 mm/s counts as 1 mm/s.
    slow.speedMMPerSec = 0;
    f.bound.setSelectedPreset(slow);
    f.settle();
    EXPECT_EQ(value(f, 5), QStringLiteral("~62 min 05 s"));
}

TEST(ProjectDataSection, ATallPictureGivesATallMotif)
{
    LayerPanelFixture f;
    fixtures::showSeparation(f.vm, fixtures::posterColors(), 150, 300, 100);
    f.show();
    EXPECT_EQ(value(f, 1), QStringLiteral("200.0 mm × 400.0 mm"));
    EXPECT_EQ(value(f, 2), QStringLiteral("240.0 mm × 440.0 mm"));
}

TEST(ProjectDataSection, FilmCountTextFollowsTheProductionMode)
{
    struct Case {
        bool adhesive;
        bool bleach;
        bool split;
        int layers;
        const char* text;
    };
    const Case cases[] = {
        {true, false, true, 4, "1 Folie"},      // adhesive: the singular text whatever else is set
        {true, false, false, 0, "1 Folie"},
        {false, false, true, 4, "8 Folien (A/B)"},  // every layer has a part B
        {false, false, false, 4, "4 Folien"},
        {false, true, false, 1, "1 Folie"},     // bleach: one film, named in the singular
        {false, false, false, 1, "1 Folie"},    // one colour
        {false, false, true, 0, "0 Folien"},
    };
    for (const Case& c : cases) {
        LayerPanelFixture f;
        std::vector<std::array<uint8_t, 3>> colors = fixtures::posterColors();
        colors.resize(size_t(c.layers));
        fixtures::showSeparation(f.vm, colors);
        f.vm.setSplitMode(c.split);
        f.vm.setIsAdhesive(c.adhesive);
        f.vm.setIsBleachMode(c.bleach);
        f.show();
        EXPECT_EQ(value(f, 0), QString::fromUtf8(c.text)) << c.text << " layers " << c.layers;
    }
}

TEST(ProjectDataSection, SplitModeWithoutAnyPartBUsesThePlainText)
{
    LayerPanelFixture f;
    fixtures::showSeparation(f.vm, fixtures::posterColors());
    f.vm.modifyLayers([](auto& layers) {
        for (auto& layer : layers) layer.pathsB.clear();
    });
    f.show();
    EXPECT_EQ(value(f, 0), QStringLiteral("4 Folien"));
}

TEST(ProjectDataSection, InchesAndEnglish)
{
    LayerPanelFixture f("en");
    Preferences::shared().setValue(QStringLiteral("unitInch"), true);
    stencil::MaterialPreset preset = stencil::MaterialPreset::standardDefaults().front();
    preset.speedMMPerSec = 40;
    f.bound.setSelectedPreset(preset);
    f.vm.setIsAdhesive(true);
    f.vm.setImageSize({120, 80});
    f.show();
    EXPECT_TRUE(value(f, 1).startsWith(QStringLiteral("7.87 in × ")));
    EXPECT_TRUE(value(f, 3).endsWith(QStringLiteral("(1.6 in/s)")));
    EXPECT_EQ(value(f, 0), QStringLiteral("1 film"));
    EXPECT_EQ(f.panel->projectData()->captionLabel(0)->text(), QStringLiteral("Number of films:"));

    // Back to millimetres: the next refresh shows them.
    Preferences::shared().setValue(QStringLiteral("unitInch"), false);
    f.settle();
    EXPECT_TRUE(value(f, 1).startsWith(QStringLiteral("200.0 mm × ")));
}

}  // namespace
