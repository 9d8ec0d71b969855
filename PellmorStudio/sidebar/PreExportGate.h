#pragma once
// What every export of the sidebar asks before it writes, and how it reports a failure.

#include <QString>

class QWidget;
class SidebarControlsView;

// What is about to be exported: whole films, or tiles that each fit the plotter bed (for them a film
// larger than the bed is no fault).
enum class ExportedPieces { wholeFilms, tiles };

// With the pre-export check switched on in the project, runs it on the sidebar's current values; when it
// finds errors or warnings that concern `pieces`, asks once (listing them, errors first) whether to export
// all the same. Returns whether to go on: true with the check off, without such findings (notes of the
// info level do not count), or when the user chooses to export anyway.
bool confirmExportDespitePreflight(SidebarControlsView& sidebar, QWidget* parent,
                                   ExportedPieces pieces = ExportedPieces::wholeFilms);

// One error alert: the sidebar's error hook when set (tests answer it without a window), else a
// window-modal message on `parent`'s window.
void showExportError(SidebarControlsView& sidebar, QWidget* parent, const QString& message, const QString& details);
