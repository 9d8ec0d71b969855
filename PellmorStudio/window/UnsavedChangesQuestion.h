#pragma once
// The question that guards every action which would drop unsaved work (closing, quitting, opening another
// picture or project): "Änderungen speichern?" with Speichern / Nicht speichern (Ctrl+D) / Abbrechen.
// A minimal form for the window's needs; the sidebar's sheets will bring the full one with the same entry
// point.

class QWidget;
class StencilProjectViewModel;

// True: go on with the action; false: abandon it. Refreshes the dirty state first, so a change of the
// last second counts; a clean project (or one without a picture) answers true without asking. After
// "Speichern" the answer is whether the project was written. GUI thread only; modal.
bool confirmUnsavedChanges(StencilProjectViewModel& projectVM, QWidget* parent = nullptr);

// Writes the project to its file, asking for a location when it has none yet. True only when written.
bool saveProjectFromPrompt(StencilProjectViewModel& projectVM, QWidget* parent = nullptr);
