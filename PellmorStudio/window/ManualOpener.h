#pragma once
// The user manual: "Handbuch_DE.pdf" or "Handbuch_EN.pdf" next to the program (build tree) or in its
// installed data folder, opened with the desktop's PDF viewer.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// "Handbuch_DE.pdf" for the language "de", "Handbuch_EN.pdf" for every other code.
QString manualFileName(const QString& language);
// Folders searched for the manuals, in order: the program's own folder, then ../share/pellmor-studio.
QStringList manualFolders();
// The first existing manual of `language` in `folders`; nothing when there is none.
std::optional<QString> findManual(const QString& language, const QStringList& folders);

// Opens the manual of the chosen interface language with `open` (the desktop's default application when
// empty); a missing file only beeps. Returns whether a file was handed over.
bool openManual(const std::function<void(const QString& path)>& open = {});
