#pragma once
// The question that guards closing the window while an export runs (any the view model's registry of
// exports in flight knows: bundle, hand-over, tiles, report, PNG series, batch): a window closed then cut
// the export short and left a temporary file or an empty folder behind. "Ein Export läuft noch." with
// Warten, Export abbrechen and Weiterarbeiten, in the style of the unsaved-changes question. Keeps no state.

class QWidget;
class StencilProjectViewModel;

// True: the window may close (no export runs, or the ones that ran have ended, also while the question
// was open: it then goes by itself); false: keep working.
// "Warten" shows the export's progress and answers true once it has ended; "Export abbrechen" stops it
// (films begun are finished, a bundle removes what it wrote, nothing half-written stays; an export that
// cannot stop, the report, is waited for) and answers true once it has ended.
// Either wait can be left with "Weiterarbeiten", which answers false and leaves the export running (or
// stopping). GUI thread only; window-modal on `window`.
bool confirmCloseWhileExporting(StencilProjectViewModel& projectVM, QWidget* window);

// Whether the project runs an export the question above guards.
bool isExportRunning(const StencilProjectViewModel& projectVM);
