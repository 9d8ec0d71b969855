#pragma once
// The program's look: Qt's Fusion style with the dark palette. Set once at start-up, and by the tests that
// take pictures of single panels, so those pictures show what users see.

class QPalette;
class QStyle;

QPalette programPalette();
// A new instance of the program's style (Fusion with the program's own check boxes); the caller owns it.
QStyle* newProgramStyle();
// Fusion and programPalette() for the whole application.
void applyProgramLook();
