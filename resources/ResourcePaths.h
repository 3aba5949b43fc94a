// Where the Qt resource system serves the program's cursors and icon.
#pragma once

#include <QString>
#include <QStringList>

// ":/cursors/ZQV_HANDPOINT.cur" for the cursor resource named "ZQV_HANDPOINT".
QString CursorResourcePath(const QString& name);

// The main icon: 32 x 32 pixels in 16 colours, Windows icon format.
QString MainIconResourcePath();

// The main icon in every size that the program installs into the icon theme, as PNG files, smallest
// first: the window icon, so that a desktop picks the size it shows rather than scaling one.
QStringList MainIconThemeResourcePaths();
