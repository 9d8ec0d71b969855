#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTranslator>
#include <map>

#include "SidebarFixture.h"
#include "SidebarShowcase.h"
#include "kit/DisplayNames.h"
#include "kit/SectionStyles.h"

namespace {

// Every text the panel shows (labels, buttons, picker and menu entries, tooltips), keyed by where it is shown.
using ShownTexts = std::map<std::pair<const QObject*, QString>, QString>;

ShownTexts visibleTexts(const QWidget* root)
{
    // Rows replaced by the last refresh go first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ShownTexts texts;
    const auto add = [&texts](const QObject* where, const QString& what, const QString& text) {
        if (!text.isEmpty()) texts[{where, what}] = text;
    };
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        add(widget, QStringLiteral("tooltip"), widget->toolTip());
        if (const auto* label = qobject_cast<const QLabel*>(widget)) add(widget, QStringLiteral("text"), label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            add(widget, QStringLiteral("text"), button->text());
        if (const auto* icon = qobject_cast<const SectionIconLabel*>(widget)) add(widget, QStringLiteral("title"), icon->title());
        if (auto* picker = qobject_cast<UniformMenuPicker*>(widget)) {
            const QList<QAction*> entries = picker->menu()->actions();
            for (qsizetype i = 0; i < entries.size(); ++i) add(widget, QStringLiteral("entry %1").arg(i), entries[i]->text());
        }
        if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
            const QList<QAction*> entries = menu->actions();
            for (qsizetype i = 0; i < entries.size(); ++i) add(widget, QStringLiteral("action %1").arg(i), entries[i]->text());
        }
    }
    return texts;
}

// Texts made only of numbers and units, names the user gave (the showcase's template) and catalogue format
// names under a heading that reads the same in English ("DIN A4", "US Letter") stay as they are; so do the
// quick-launch programs' names and their file formats.
bool languageNeutral(const QString& text)
{
    static const QRegularExpression numbers(QStringLiteral("^([-+0-9.,×–%/…\\s]|mm²?|in²?)*$"));
    if (numbers.match(text).hasMatch() || text == QStringLiteral("Poster") || text.startsWith(QStringLiteral("DIN ")) ||
        text.startsWith(QStringLiteral("US ")))
        return true;
    // Program and file-format names stay as they are in every language.
    if (QStringList{QStringLiteral("DXF"), QStringLiteral("SVG"), QStringLiteral("LightBurn"),
                    QStringLiteral("Silhouette Studio")}
            .contains(text))
        return true;
    // Airbrush guns are named by maker and model, which most languages keep.
    for (const stencil::SprayGun& gun : stencil::SprayGun::all())
        if (text == sprayGunLabel(gun)) return true;
    return false;
}

TEST(SidebarLanguage, EveryShownGermanTextHasAnEnglishEntry)
{
    SidebarFixture s;
    fillForShowcase(s);
    visibleTexts(s.panel.get());  // builds the pickers' menus once, so both passes see the same widgets
    const ShownTexts german = visibleTexts(s.panel.get());
    ASSERT_GT(german.size(), 300u);

    // The hand-over box redraws on its own next turn: wait for it, not only for the panel.
    auto* quickLaunch = s.panel->findChild<QWidget*>(QStringLiteral("quickLaunch1"));
    ASSERT_NE(quickLaunch, nullptr);
    const QString germanTip = quickLaunch->toolTip();
    setShowcaseLanguage("en");
    s.panel->refreshNow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return quickLaunch->toolTip() != germanTip; }, 5000))
        << germanTip.toStdString();
    const ShownTexts english = visibleTexts(s.panel.get());

    QTranslator table;
    ASSERT_TRUE(table.load(QStringLiteral(":/i18n/pellmor_en.qm")));
    QStringList missing;
    int compared = 0;
    for (const auto& [where, text] : german) {
        const auto shown = english.find(where);
        if (shown == english.end() || languageNeutral(text)) continue;
        ++compared;
        // A text still the same in English must be English already: its table entry says so.
        if (shown->second == text && table.translate("Pellmor", text.toUtf8().constData()).isEmpty()) missing << text;
    }
    EXPECT_GT(compared, 300);
    setShowcaseLanguage("de");
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral("\n")).toStdString();
}

}  // namespace
