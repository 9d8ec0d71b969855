/*
 * Fills a menu with entries that write to the shared preferences and take their check marks back
 * from there. A click stores a value; the preferences' change signal then makes the checks be read
 * again, so a change made elsewhere arrives by the same path. Titles are set apart from the
 * building of the entries, so they can be renewed when the language changes.
 */
#include "window/ViewMenuContent.h"

#include <QActionGroup>
#include <QMenu>

#include "kit/LanguageService.h"
#include "kit/Preferences.h"
#include "kit/SectionInfoCatalogue.h"

namespace {

constexpr const char* unitInchKey = "unitInch";
constexpr const char* extrasKey = "showSidebarExtras";
constexpr const char* sprayKey = "showSidebarSpray";
constexpr const char* workshopKey = "showSidebarWerkstatt";

void store(const char* key, const QJsonValue& value) { Preferences::shared().setValue(QString::fromUtf8(key), value); }
// A setting never stored reads as false: millimetres, and the optional sections unchecked.
bool stored(const char* key) { return Preferences::shared().boolValue(QString::fromUtf8(key), false); }

// An action group is exclusive by default, so checking one entry unchecks the other in its group.
QAction* choice(QMenu* menu, QActionGroup* group, const QString& text)
{
    QAction* action = menu->addAction(text);
    action->setCheckable(true);
    group->addAction(action);
    return action;
}

// Created without text; retranslate supplies it. The handler listens to triggered, which
// setChecked does not emit, so syncChecks can set the mark without writing the setting back. The
// lambda keeps the bare pointer `key`, which must therefore stay valid as long as the menu, as the
// constants above do.
QAction* toggle(QMenu* menu, const char* key)
{
    QAction* action = menu->addAction(QString());
    action->setCheckable(true);
    QObject::connect(action, &QAction::triggered, menu, [key](bool on) { store(key, on); });
    return action;
}

}  // namespace

// Being a child of the menu, this object is deleted with it, and the two action groups go with
// this object.
ViewMenuContent::ViewMenuContent(QMenu* menu) : QObject(menu)
{
    menu->addSeparator();
    languageMenu_ = menu->addMenu(QString());
    auto* languages = new QActionGroup(this);
    // The language names stay in their own language whatever the interface shows.
    german_ = choice(languageMenu_, languages, QStringLiteral("Deutsch"));
    english_ = choice(languageMenu_, languages, QStringLiteral("English"));
    connect(german_, &QAction::triggered, this, [] { store(appLanguageKey, QStringLiteral("de")); });
    connect(english_, &QAction::triggered, this, [] { store(appLanguageKey, QStringLiteral("en")); });

    unitMenu_ = menu->addMenu(QString());
    auto* units = new QActionGroup(this);
    millimetres_ = choice(unitMenu_, units, QStringLiteral("mm"));
    inches_ = choice(unitMenu_, units, QStringLiteral("in"));
    connect(millimetres_, &QAction::triggered, this, [] { store(unitInchKey, false); });
    connect(inches_, &QAction::triggered, this, [] { store(unitInchKey, true); });

    menu->addSeparator();
    sectionsMenu_ = menu->addMenu(QString());
    extras_ = toggle(sectionsMenu_, extrasKey);
    spray_ = toggle(sectionsMenu_, sprayKey);
    workshop_ = toggle(sectionsMenu_, workshopKey);

    menu->addSeparator();
    showAllDescriptions_ = menu->addAction(QString());
    hideAllDescriptions_ = menu->addAction(QString());
    connect(showAllDescriptions_, &QAction::triggered, this, [] { setAllSectionInfos(true); });
    connect(hideAllDescriptions_, &QAction::triggered, this, [] { setAllSectionInfos(false); });

    // Not filtered by key: any changed setting has the checks read again. Connected before the
    // first sync below.
    connect(&Preferences::shared(), &Preferences::changed, this, &ViewMenuContent::syncChecks);
    // Both calls use the entry pointers, which have no value until the entries above are created.
    retranslate();
    syncChecks();
}

// Not connected to the language setting here: after a switch the caller has to run it, whereas the
// checks follow by themselves.
void ViewMenuContent::retranslate()
{
    languageMenu_->setTitle(loc("Sprache"));
    unitMenu_->setTitle(loc("Einheit"));
    sectionsMenu_->setTitle(loc("Weitere Bereiche"));
    extras_->setText(loc("EXTRAS"));
    spray_->setText(loc("SPRÜH-SIMULATION"));
    workshop_->setText(loc("WERKSTATT-ANALYSE"));
    showAllDescriptions_->setText(loc("Alle Beschreibungen einblenden"));
    hideAllDescriptions_->setText(loc("Alle Beschreibungen ausblenden"));
}

void ViewMenuContent::syncChecks()
{
    // Two entries share one value: any language other than "de" checks English, so one of them is
    // always marked. The unit pair works alike: a stored true checks "in" and unchecks "mm".
    const bool german = appLanguage() == QLatin1String("de");
    german_->setChecked(german);
    english_->setChecked(!german);
    const bool inch = stored(unitInchKey);
    millimetres_->setChecked(!inch);
    inches_->setChecked(inch);
    extras_->setChecked(stored(extrasKey));
    spray_->setChecked(stored(sprayKey));
    workshop_->setChecked(stored(workshopKey));
}
