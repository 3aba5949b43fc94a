// Where the Qt resource system serves the program's cursors and icon.
#pragma once

#include <QString>

// ":/cursors/ZQV_HANDPOINT.cur" for the cursor resource named "ZQV_HANDPOINT".
QString CursorResourcePath(const QString& name);

// The main icon: 32 x 32 pixels in 16 colours, Windows icon format.
QString MainIconResourcePath();
