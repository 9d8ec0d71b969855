/*
 * Binds pickers to local variables and checks both directions: the title, check marks and pressed
 * segment follow from the bound value, and a user's choice is written back into the variable. The
 * variables are declared before their pickers and so outlive them, which the bindings need.
 */
#include <gtest/gtest.h>

#include "QtPrinters.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "kit/BoolChoiceSegments.h"
#include "kit/LanguageService.h"
#include "kit/Preferences.h"
#include "kit/UniformMenuPicker.h"

// 7 matches neither 1 nor 2. The size hint still has the full width of 120, so an empty title does
// not shrink the control.
TEST(UniformMenuPicker, SelectionWithoutMatchShowsNoTitleAndNoCheck)
{
    int selection = 7;
    UniformMenuPicker picker(120);
    picker.bind(Binding<int>::of(selection), std::vector<std::pair<int, QString>>{{1, "Eins"}, {2, "Zwei"}});
    EXPECT_EQ(picker.currentTitle(), "");
    EXPECT_EQ(picker.checkedEntries(), (std::vector<bool>{false, false}));
    EXPECT_EQ(picker.sizeHint(), QSize(120, 22));
}

// The title stops at the first entry whose value matches, while the check marks test every entry
// by itself, so both entries with the value 2 are ticked.
TEST(UniformMenuPicker, EqualValuesShowTheFirstTitleAndCheckBoth)
{
    int selection = 2;
    UniformMenuPicker picker(120);
    picker.bind(Binding<int>::of(selection),
                std::vector<std::pair<int, QString>>{{1, "Eins"}, {2, "Zwei"}, {2, "Auch zwei"}});
    EXPECT_EQ(picker.currentTitle(), "Zwei");
    QMenu* menu = picker.menu();
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_FALSE(menu->actions()[0]->isChecked());
    EXPECT_TRUE(menu->actions()[1]->isChecked());
    EXPECT_TRUE(menu->actions()[2]->isChecked());
}

TEST(UniformMenuPicker, ChoosingAnEntryWritesItsValue)
{
    QString selection = "a";
    UniformMenuPicker picker(150);
    picker.bind(Binding<QString>::of(selection), std::vector<std::pair<QString, QString>>{{"a", "Alpha"}, {"b", "Beta"}});
    QSignalSpy chosen(&picker, &UniformMenuPicker::chosen);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    QTest::mouseClick(&picker, Qt::LeftButton);
    QMenu* menu = picker.menu();
    menu->actions()[1]->trigger();
    EXPECT_EQ(selection, "b");
    EXPECT_EQ(picker.currentTitle(), "Beta");
    // One choice gives one signal, although both the value and the title change.
    EXPECT_EQ(chosen.count(), 1);
}

TEST(SegmentedBoolPicker, SegmentsAreLookedUpAndWriteTheirValue)
{
    // The language is set first because the titles are looked up inside boolChoiceSegments. It
    // returns finished strings, so removing the key afterwards leaves them English. The first
    // label belongs to false, the second to true.
    Preferences::shared().setValue(appLanguageKey, QStringLiteral("en"));
    const auto segments = boolChoiceSegments(LOC_NOOP("Verschmelzen"), LOC_NOOP("Verbreitern"));
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_EQ(segments[0], std::make_pair(false, QStringLiteral("Merge")));
    EXPECT_EQ(segments[1], std::make_pair(true, QStringLiteral("Widen")));
    Preferences::shared().remove(appLanguageKey);

    bool widen = false;
    SegmentedBoolPicker picker(Binding<bool>::of(widen), segments);
    picker.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    EXPECT_TRUE(picker.segment(false)->isChecked());
    QTest::mouseClick(picker.segment(true), Qt::LeftButton);
    EXPECT_TRUE(widen);
    // Clicking back shows that the false segment writes its value too.
    QTest::mouseClick(picker.segment(false), Qt::LeftButton);
    EXPECT_FALSE(widen);
}
