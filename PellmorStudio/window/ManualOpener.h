#pragma once
// The user manual: "Handbuch_DE.pdf" or "Handbuch_EN.pdf" next to the program (build tree) or in its
// installed data folder, opened with the desktop's PDF viewer.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "kit/ExternalLauncher.h"

class QWidget;

// "Handbuch_DE.pdf" for the language "de", "Handbuch_EN.pdf" for every other code.
QString manualFileName(const QString& language);
// Folders searched for the manuals, in order: the program's own folder, then ../share/pellmor-studio.
QStringList manualFolders();
// The first existing manual of `language` in `folders`; nothing when there is none.
std::optional<QString> findManual(const QString& language, const QStringList& folders);

// Opens the manual of the chosen interface language found in `folders` with `open` (the desktop's default
// application when empty). A missing file only beeps; a manual that cannot be opened (no PDF viewer set
// up) is reported in an alert on `parent`'s window naming the file, so it can be opened by hand. Returns
// whether the manual was opened.
bool openManual(QWidget* parent, const QStringList& folders,
                const std::function<LaunchResult(const QString& path)>& open = {});
