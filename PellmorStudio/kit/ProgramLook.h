#pragma once
// The program's look: Qt's Fusion style with the dark palette. Set once at start-up, and by the tests that
// take pictures of single panels, so those pictures show what users see.

class QPalette;

QPalette programPalette();
// Fusion and programPalette() for the whole application.
void applyProgramLook();
