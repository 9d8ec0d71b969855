/*
 * Checks a collapsible section and the tinted buttons used with it. Each box reads and changes a
 * set of open section ids through a binding, while its help flag lives in the shared Preferences
 * under a key made from the section id. The tests click the header or the info button, then
 * compare the set, the stored flag and what is visible. The last two tests cover colours and
 * button looks without the fixture.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "kit/CollapsibleBox.h"
#include "kit/LanguageService.h"
#include "kit/Preferences.h"
#include "kit/SectionInfoCatalogue.h"
#include "kit/SectionStyles.h"

namespace {

// Owns the set of open ids that the boxes are bound to, so a box has to be destroyed before the
// fixture; the tests keep theirs in local pointers.
class CollapsibleBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clearFlags();
        // Pinned because the tests compare German tooltips and titles.
        Preferences::shared().setValue(appLanguageKey, QStringLiteral("de"));
    }
    void TearDown() override
    {
        clearFlags();
        Preferences::shared().remove(appLanguageKey);
    }
    // Preferences outlive a single test, so a flag left by one would show a help panel in the
    // next.
    static void clearFlags()
    {
        for (const QString& id : sectionInfoCatalogue().keys()) Preferences::shared().remove(sectionInfoKey(id));
    }

    std::unique_ptr<CollapsibleBox> makeBox(const QString& id)
    {
        auto box = std::make_unique<CollapsibleBox>(id, Binding<QSet<QString>>::of(open), LOC_NOOP("Bild laden"),
                                                    QStringLiteral("info.circle"), new QLabel("Inhalt"));
        box->resize(300, 400);
        // isVisible() is true only when the parents are shown as well, so the visibility checks
        // need a box that is really shown.
        box->show();
        // EXPECT, because ASSERT returns without a value and does not compile in a function that
        // returns one.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box.get()));
        return box;
    }

    // EXTRAS starts open, so a click that replaced or emptied the set instead of changing one
    // entry would be noticed.
    QSet<QString> open{QStringLiteral("EXTRAS")};
};

}  // namespace

TEST_F(CollapsibleBoxTest, CatalogueHoldsEightSectionsWith39Entries)
{
    int entries = 0;
    for (const auto& list : sectionInfoCatalogue()) entries += int(list.size());
    EXPECT_EQ(sectionInfoCatalogue().size(), 8);
    EXPECT_EQ(entries, 39);
    EXPECT_FALSE(sectionInfoCatalogue().contains("ÜBERGABE & EXPORT"));
}

TEST_F(CollapsibleBoxTest, HeaderClickOpensAndClosesOnlyItsOwnSection)
{
    auto box = makeBox("SPRAY");
    EXPECT_FALSE(box->isOpen());
    EXPECT_FALSE(box->content()->isVisible());
    QSignalSpy toggled(box.get(), &CollapsibleBox::openToggled);
    QTest::mouseClick(box->header(), Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_EQ(open, (QSet<QString>{"EXTRAS", "SPRAY"}));
    EXPECT_TRUE(box->content()->isVisible());
    EXPECT_EQ(box->header()->toolTip(), "Bereich einklappen");
    QTest::mouseClick(box->header(), Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_EQ(open, (QSet<QString>{"EXTRAS"}));
    EXPECT_FALSE(box->content()->isVisible());
    EXPECT_EQ(toggled.count(), 2);
    EXPECT_EQ(sectionTint(box->content()), sectionTintColor("SPRAY"));
}

TEST_F(CollapsibleBoxTest, InfoButtonOfAClosedBoxStoresTheFlagAndShowsThePanelOnceOpen)
{
    auto box = makeBox("WERKSTATT");
    ASSERT_NE(box->infoButton(), nullptr);
    QTest::mouseClick(box->infoButton(), Qt::LeftButton);
    EXPECT_TRUE(box->infoShown());
    EXPECT_TRUE(Preferences::shared().boolValue(sectionInfoKey("WERKSTATT")));
    // The flag is already stored, yet the panel waits: it needs both the flag and an open box.
    EXPECT_FALSE(box->infoPanel()->isVisible());
    EXPECT_FALSE(box->isOpen());  // the info button does not open the box
    QTest::mouseClick(box->header(), Qt::LeftButton, {}, QPoint(60, 10));
    EXPECT_TRUE(box->infoPanel()->isVisible());
    QTest::mouseClick(box->infoButton(), Qt::LeftButton);
    EXPECT_FALSE(box->infoPanel()->isVisible());
    // With a fallback of true, a false result has to come from a stored false and not from an
    // absent key.
    EXPECT_FALSE(Preferences::shared().boolValue(sectionInfoKey("WERKSTATT"), true));
}

TEST_F(CollapsibleBoxTest, ShowAllRereadsTheStoredFlagInEveryExistingBox)
{
    // Set before the boxes are made, so both start open and their panels can become visible.
    open = {"SPRAY", "EXTRAS"};
    auto spray = makeBox("SPRAY");
    auto extras = makeBox("EXTRAS");
    EXPECT_FALSE(spray->infoPanel()->isVisible());
    setAllSectionInfos(true);
    for (const QString& id : sectionInfoCatalogue().keys())
        EXPECT_TRUE(Preferences::shared().boolValue(sectionInfoKey(id))) << id.toStdString();
    EXPECT_TRUE(spray->infoShown());
    EXPECT_TRUE(spray->infoPanel()->isVisible());
    EXPECT_TRUE(extras->infoPanel()->isVisible());
    // Built after the call, so it has to pick the flag up from Preferences. Its section is closed,
    // hence infoShown() and not the panel's visibility.
    auto later = makeBox("WERKSTATT");
    EXPECT_TRUE(later->infoShown());
    setAllSectionInfos(false);
    EXPECT_FALSE(spray->infoPanel()->isVisible());
    EXPECT_FALSE(later->infoShown());
}

TEST_F(CollapsibleBoxTest, SectionWithoutHelpHasNoInfoButtonAndAnEmptyPanel)
{
    open = {"ÜBERGABE & EXPORT"};
    auto box = makeBox("ÜBERGABE & EXPORT");
    // For a section outside the catalogue the button is null but the panel still exists and is
    // merely empty, so callers must check infoButton() before using it.
    EXPECT_EQ(box->infoButton(), nullptr);
    EXPECT_FALSE(box->infoPanel()->hasEntries());
    SectionInfoPanel panel("ÜBERGABE & EXPORT");
    EXPECT_TRUE(panel.shownTitles().isEmpty());
}

TEST_F(CollapsibleBoxTest, HelpTextsFollowTheLanguageWhileKeysStayGerman)
{
    Preferences::shared().setValue(sectionInfoKey("EXTRAS"), true);
    auto box = makeBox("EXTRAS");
    EXPECT_EQ(box->infoPanel()->shownTitles().first(), "Voreinstellungen");
    // The box is not rebuilt: the change in Preferences alone has to retranslate its panel and its
    // tooltip.
    Preferences::shared().setValue(appLanguageKey, QStringLiteral("en"));
    EXPECT_EQ(box->infoPanel()->shownTitles().first(), "Presets");
    EXPECT_EQ(box->infoPanel()->shownBodies().size(), 4);
    EXPECT_EQ(box->header()->toolTip(), "Collapse section");
    // Spelled out rather than built with sectionInfoKey(), so a changed key format, which would
    // orphan stored flags, fails here.
    EXPECT_TRUE(Preferences::shared().boolValue("sectionInfo_EXTRAS"));
}

TEST(SectionStyles, TintsMatchOnlyExactSectionIds)
{
    EXPECT_EQ(sectionTintColor("FERTIGUNGS-MODUS"), QColor(255, 210, 63));
    EXPECT_EQ(sectionTintColor("ÜBERGABE & EXPORT"), QColor(229, 231, 235));
    for (const char* other : {"WERKSTATT-ANALYSE", "SPRÜH-SIMULATION", "werkstatt", ""})
        EXPECT_EQ(sectionTintColor(QString::fromUtf8(other)), QColor(77, 163, 255)) << other;
}

TEST(SectionStyles, ButtonsFollowTheirContainerTintAndDimWhenDisabled)
{
    // Declared before the buttons so that it is destroyed after them; a parent that went first
    // would try to delete children living on the stack.
    QWidget container;
    setSectionTint(&container, sectionTintColor("SPRAY"));
    SectionButton plain("A", SectionButton::Kind::standard, &container);
    SectionButton prominent("B", SectionButton::Kind::prominent, &container);
    SectionButton toggle("C", SectionButton::Kind::toggle, &container);
    SectionButton outside("D");
    // Without a tinted parent the button takes the same colour as an unknown section id. rgb()
    // leaves out the alpha, which is checked separately.
    EXPECT_EQ(outside.look().border.rgb(), QColor(77, 163, 255).rgb());
    EXPECT_EQ(plain.look().fill.rgb(), QColor(163, 230, 53).rgb());
    EXPECT_NEAR(plain.look().fill.alphaF(), 0.16, 0.005);
    plain.setEnabled(false);
    prominent.setEnabled(false);
    EXPECT_DOUBLE_EQ(plain.look().opacity, 0.4);
    EXPECT_DOUBLE_EQ(prominent.look().opacity, 0.35);
    // Disabling dims through the opacity; the text colour stays black.
    EXPECT_EQ(prominent.look().text, QColor(Qt::black));
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    // No layout sizes the button, and mouseClick() aims at its centre, so it needs a real size
    // first.
    toggle.resize(toggle.sizeHint());
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_EQ(toggle.look().text, QColor(Qt::white));
    EXPECT_DOUBLE_EQ(toggle.look().borderWidth, 1.25);
    EXPECT_NEAR(toggle.look().fill.alphaF(), 0.55, 0.005);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_DOUBLE_EQ(toggle.look().borderWidth, 0.75);
    EXPECT_NEAR(toggle.look().border.alphaF(), 0.5, 0.005);
}
