/*
 * Narrows a range from both ends and copies what remains; text of only blanks and tabs becomes
 * empty.
 */
#include "kit/NameTrimming.h"

namespace {
bool isBlankOrTab(QChar c) { return c == u' ' || c == u'\t'; }
}  // namespace

QString trimmedBlanksAndTabs(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrTab(text.at(begin))) ++begin;
    while (end > begin && isBlankOrTab(text.at(end - 1))) --end;
    return text.mid(begin, end - begin);
}
