#pragma once
// Cursors kept in the Windows cursor file format, read from Qt resources or from files.

#include <QCursor>
#include <QString>

// Reads a monochrome Windows cursor file (.cur) into a cursor with its picture, mask and hotspot.
// Black and white pixels show as they are, transparent ones show the screen; pixels that Windows would
// invert show black. A missing or malformed file gives the default arrow cursor, never an error: a
// control set to that cursor shows the arrow, as one set to a cursor that failed to load does.
QCursor LoadCursorResource(const QString& path);
