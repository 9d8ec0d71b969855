#pragma once
// Every text the application shows is written as its German wording, which is also the key of its
// translation. `loc` looks a German text up in the chosen language; `locf` looks a German template up and
// fills it with our own formatter (decimal point, no grouping, whatever the locale).
// Literals passed to `loc`, `locf` and `LOC_NOOP` are collected by scripts/check-translations.

#include <QString>

#include "kit/TextTemplate.h"

// Marks a German literal as a key without looking it up (tables of display names); look it up later.
#define LOC_NOOP(text) text

QString defaultAppLanguage();
QString appLanguageLocalizer(const QString& german);

inline QString loc(const char* germanUtf8) { return appLanguageLocalizer(QString::fromUtf8(germanUtf8)); }
inline QString locf(const char* germanTemplateUtf8, std::initializer_list<TemplateArg> args)
{
    return fillTemplate(loc(germanTemplateUtf8), args);
}
