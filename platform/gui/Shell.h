#pragma once
// The desktop shell's "open" verb: hands a web address, a mailto: address or a file to the program the
// desktop associates with it.

#include <QString>

// A target that the desktop cannot hand to any program raises Exception saying so.
void ShellOpen(const QString& target);
