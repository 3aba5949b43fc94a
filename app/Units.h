#pragma once
// What the program's units set up before any window exists.

// Makes the classes of the form descriptions known to the form reader, loads the hand cursors into the
// screen under their numbers, whose names the descriptions use, and gives the windows the main icon. Called
// once, after the application object exists and before the first form is created.
void InitializeUnits();
