#pragma once
// Every text the application shows is written as its German wording, which is also the key of its
// translation. `loc` looks a German text up in the chosen language; `locf` looks a German template up and
// fills it with our own formatter (decimal point, no grouping, whatever the locale).
// Literals passed to `loc`, `locf` and `LOC_NOOP` are collected by scripts/check-translations.
//
// The chosen language is the preference "appLanguage" (read at every lookup, so a change shows at the next
// redraw). Each language's table is loaded once per process, under a lock, and kept; a code without a
// table keeps "no table" and shows every text in German. Lookups may come from any thread.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "kit/TextTemplate.h"

class QTranslator;

// Marks a German literal as a key without looking it up (tables of display names); look it up later.
#define LOC_NOOP(text) text

// The preference key of the chosen interface language.
inline constexpr const char* appLanguageKey = "appLanguage";

// "de" when the first of the system's preferred languages begins with "de" (or there is none), else "en".
QString defaultAppLanguage();
QString defaultAppLanguage(const QStringList& preferredLanguages);
// The chosen language code: the stored "appLanguage" when it is a text, else `defaultAppLanguage()`.
QString appLanguage();

// The table of the chosen language; nullptr when that code has no table (every text stays German).
const QTranslator* appLanguageBundle();
// The table of one language code, loaded on first request and kept for the process.
const QTranslator* languageBundle(const QString& code);
// How many tables were looked for since start (each code once); lets tests see that nothing is reloaded.
int languageBundleLoadCount();

// The text in the chosen language, or the German text itself when the table has no entry.
QString appLanguageLocalizer(const QString& german);

inline QString loc(const char* germanUtf8) { return appLanguageLocalizer(QString::fromUtf8(germanUtf8)); }
inline QString locf(const char* germanTemplateUtf8, std::initializer_list<TemplateArg> args)
{
    return fillTemplate(loc(germanTemplateUtf8), args);
}

// Installs the lookup as the engine's translator of palette colour names. Called once at start.
void installEngineNameLocalizer();

// Qt's own texts (the buttons of its dialogs, the file panel's labels) in the chosen language: while German
// is chosen, Qt's German table from the system's Qt translations is installed in the application, else Qt
// speaks its built-in English. Follows every later change of the language; removes the table when it goes.
// The program keeps one for its whole run.
class QtTextLanguage final : public QObject {
public:
    explicit QtTextLanguage(QObject* parent = nullptr);
    ~QtTextLanguage() override;

    // Whether the system has Qt's German table (Debian: qt6-translations-l10n).
    bool hasGermanTable() const { return german_ != nullptr; }

private:
    void follow();

    std::unique_ptr<QTranslator> german_;
    bool installed_ = false;
};
