#pragma once
// The program's run, from the application object to the end of its message loop.

#include <QString>

// "ZQV Brantel 1.1": the application's title, from the version data.
QString ApplicationTitle();

// Creates the application object, initialises the units, sets the title, reads the command line, makes the
// chosen code pages the process's own, creates the main window with the named files and runs the loop
// until the main window closes. Returns the exit status: ExitDone, ExitFailed when the main window cannot be
// built, ExitUsage when the code pages are refused (nothing was converted then).
int RunProgram(int& argc, char** argv);
