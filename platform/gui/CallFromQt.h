#pragma once
// The one way in from Qt: every event handler and every control's reaction to a Qt event or signal runs
// through CallFromQt.

#include <functional>

// Runs code that Qt calls. An exception that leaves it is handed to the exception display here, so that
// none unwinds through Qt's signal or event delivery. Returns false when one did.
bool CallFromQt(const std::function<void()>& code);

// Shows the exception being handled (it is called inside a catch block). The application object installs
// its display while it exists; with none installed an escaping exception ends the process, as one that
// nobody catches would.
void SetExceptionDisplay(std::function<void()> display);
