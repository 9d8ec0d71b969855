#pragma once
// The question that guards every action which would drop unsaved work of the open project (closing the
// window, quitting, opening another picture or project): "Änderungen speichern?" with Speichern,
// Nicht speichern (Ctrl+D) and Abbrechen. Both functions keep no state; everything lives in the view model.

class QWidget;
class SidebarBoundValues;
class StencilProjectViewModel;

// True: go on with the action; false: abandon it. Refreshes the dirty state first, so a change of the last
// second counts; a clean project (or one without a picture) answers true without asking. "Speichern"
// answers whether the project was saved with its picture. `shown` holds the motif width and frame margin the
// window shows; they go to the view model before a save. GUI thread only; window-modal on `window`.
bool confirmUnsavedChanges(StencilProjectViewModel& projectVM, QWidget* window, const SidebarBoundValues& shown);

// Writes the project to its file, asking for a location when it has none yet (saveProjectWithDialogs
// with the program's own panel and alerts). True only when the project counts as saved; a dismissed
// panel answers false silently, a failed write or one without the picture shows one error alert.
bool saveProjectFromPrompt(StencilProjectViewModel& projectVM, QWidget* window, const SidebarBoundValues& shown);
