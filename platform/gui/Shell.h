#pragma once
// The desktop shell's "open" verb: hands a web address, a mailto: address or a file to the program the
// desktop associates with it.

#include <QString>

// Returns whether the desktop accepted the target.
bool ShellOpen(const QString& target);
