// Cursors and icons kept in the Windows file formats, read from Qt resources or from files.
#pragma once

#include <QCursor>
#include <QPixmap>
#include <QString>

// Reads a monochrome Windows cursor file (.cur) into a cursor with its picture, mask and hotspot.
// Black and white pixels show as they are, transparent ones show the screen; pixels that Windows would
// invert show black. A missing or malformed file gives the default arrow cursor, never an error: a
// control set to that cursor shows the arrow, as one set to a cursor that failed to load does.
QCursor LoadCursorResource(const QString& path);

// Reads the first image of a Windows icon file (.ico) through Qt's icon reader; a null pixmap when the
// file is missing or unreadable.
QPixmap LoadIconResource(const QString& path);
