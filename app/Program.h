#pragma once
// The program's run, from the application object to the end of its message loop.

#include <QString>

// "ZQV Brantel 1.1": the application's title, from the version data.
QString ApplicationTitle();

// Reads the command line (before any display is opened), creates the application object, initialises the
// units, sets the title, chooses the code pages, creates the main window with them and the named files
// and runs the loop until the main window closes. Returns the exit status: ExitDone, ExitFailed when the
// main window cannot be built, ExitUsage for a wrong command line or refused code pages (nothing was
// converted then).
int RunProgram(int& argc, char** argv);
