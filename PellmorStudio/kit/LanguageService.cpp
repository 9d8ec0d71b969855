#include "kit/LanguageService.h"

// Placeholder until the language tables are wired up: every text is its German key.
QString defaultAppLanguage() { return QStringLiteral("de"); }
QString appLanguageLocalizer(const QString& german) { return german; }
