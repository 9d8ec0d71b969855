#pragma once
// Names typed by the user (templates, profiles, layer colours) lose blanks and tabs at both ends; line
// breaks are kept, so a name that is only a line break is still a name.

#include <QString>

QString trimmedBlanksAndTabs(const QString& text);
