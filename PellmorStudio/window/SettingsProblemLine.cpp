/*
 * Shows the preferences' current problem text beside a warning sign and hides the whole row while
 * that text is empty; a new problem state and a language switch both lead to the same refresh.
 */
#include "window/SettingsProblemLine.h"

#include <QHBoxLayout>
#include <QLabel>

#include "kit/KitIcons.h"
#include "kit/LanguageService.h"
#include "kit/Preferences.h"
#include "sidebar/SidebarLook.h"

SettingsProblemLine::SettingsProblemLine(Preferences& preferences, QWidget* parent)
    : QWidget(parent), preferences_(preferences)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // A warning sign in front, so the line is not taken for a passing note.
    auto* sign = new QLabel(this);
    sign->setPixmap(
        tintedSymbol(QStringLiteral("exclamationmark.triangle.fill"), 14, sidebarOrange(), devicePixelRatioF()));
    row->addWidget(sign);
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("settingsProblem"));
    // A long path never widens the window.
    text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(text_, 1);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    connect(&preferences_, &Preferences::problemChanged, this, &SettingsProblemLine::follow);
    connect(&preferences_, &Preferences::changed, this, [this](const QString& key) {
        if (key == QLatin1String(appLanguageKey)) follow();
    });
    // Picks up a problem reported before the connections above existed.
    follow();
}

void SettingsProblemLine::follow()
{
    const QString text = preferences_.problemText();
    text_->setText(text);
    // The label may be narrower than its text, so the tooltip keeps the full wording readable.
    text_->setToolTip(text);
    const bool show = !text.isEmpty();
    // isHidden tells the row's own state; isVisible would also be false under a hidden parent.
    // Without a change nothing is emitted.
    if (show == !isHidden()) return;
    setVisible(show);
    emit shownChanged();
}
