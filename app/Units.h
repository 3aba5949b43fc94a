#pragma once
// What the program's units set up before any window exists.

// Initialises the units in their fixed order: the platform's (the application's main icon, the classes of
// the standard and file-system controls), then the program's own that have work to do: the flat button,
// the 3-D label, the hand cursors, the hyperlink label. They make the classes of the form descriptions
// known to the form reader, load the hand cursors into the screen under their numbers, and name the
// constants the descriptions use. Called once, after the application object exists and before the first
// form is created.
void InitializeUnits();
