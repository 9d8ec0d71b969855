#pragma once
// The question that guards closing the window while an export runs (a PNG series, a batch, tiles): a
// window closed then cut the export short and left a temporary file behind. "Ein Export läuft noch." with
// Warten, Export abbrechen and Weiterarbeiten, in the style of the unsaved-changes question. Keeps no state.

class QWidget;
class StencilProjectViewModel;

// True: the window may close (no export runs, or the one that ran has ended); false: keep working.
// "Warten" shows the export's progress and answers true once it has ended; "Export abbrechen" stops it
// (films and bundles begun are finished, nothing half-written stays) and answers true once it has ended.
// Either wait can be left with "Weiterarbeiten", which answers false and leaves the export running (or
// stopping). GUI thread only; window-modal on `window`.
bool confirmCloseWhileExporting(StencilProjectViewModel& projectVM, QWidget* window);

// Whether the project runs an export the question above guards.
bool isExportRunning(const StencilProjectViewModel& projectVM);
