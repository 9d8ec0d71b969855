#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTranslator>

#include "SidebarFixture.h"
#include "SidebarShowcase.h"
#include "kit/SectionStyles.h"

namespace {

// Every text the panel shows: labels, buttons, picker entries, menu entries and tooltips.
QStringList visibleTexts(const QWidget* root)
{
    QStringList texts;
    const auto add = [&texts](const QString& text) {
        if (!text.isEmpty()) texts << text;
    };
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        add(widget->toolTip());
        if (const auto* label = qobject_cast<const QLabel*>(widget)) add(label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) add(button->text());
        if (auto* picker = qobject_cast<UniformMenuPicker*>(const_cast<QWidget*>(widget)))
            for (const QAction* action : picker->menu()->actions()) add(action->text());
        if (const auto* icon = qobject_cast<const SectionIconLabel*>(widget)) add(icon->title());
        if (const auto* menu = qobject_cast<const QMenu*>(widget))
            for (const QAction* action : menu->actions()) add(action->text());
    }
    return texts;
}

// Texts made only of numbers and units, and names the user typed, read the same in every language.
bool languageNeutral(const QString& text)
{
    static const QRegularExpression numbers(QStringLiteral("^[-+0-9.,×–%\\s]*(mm|in|mm²|in²)?[-+0-9.,×–\\s]*$"));
    return numbers.match(text).hasMatch() || text == QStringLiteral("…") || text == QStringLiteral("×");
}

TEST(SidebarLanguage, EveryShownGermanTextHasAnEnglishEntry)
{
    SidebarFixture s;
    fillForShowcase(s);
    const QStringList german = visibleTexts(s.panel.get());
    ASSERT_GT(german.size(), 150);

    setShowcaseLanguage("en");
    s.panel->refreshNow();
    const QStringList english = visibleTexts(s.panel.get());
    ASSERT_EQ(english.size(), german.size());

    QTranslator table;
    ASSERT_TRUE(table.load(QStringLiteral(":/i18n/pellmor_en.qm")));
    QStringList missing;
    for (qsizetype i = 0; i < german.size(); ++i) {
        if (english.at(i) != german.at(i) || languageNeutral(german.at(i))) continue;
        // Unchanged texts must be English already: their table entry says so.
        if (table.translate("Pellmor", german.at(i).toUtf8().constData()).isEmpty()) missing << german.at(i);
    }
    setShowcaseLanguage("de");
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral("\n")).toStdString();
}

}  // namespace
