#pragma once
// Cursors kept in the Windows cursor file format, read from Qt resources or from files.

#include <QCursor>
#include <QString>

// Reads a monochrome Windows cursor file (.cur) into a cursor with its picture, mask and hotspot.
// Black and white pixels show as they are, transparent ones show the screen; pixels that Windows would
// invert show black. A missing or malformed file gives the default arrow cursor, never an error: a
// control set to that cursor shows the arrow, as one set to a cursor that failed to load does.
QCursor LoadCursorResource(const QString& path);

// How many times a cursor drawn for the classic 32-pixel frame is enlarged to match the desktop's cursors:
// the cursor size the desktop gives its programs (XCURSOR_SIZE; 24 at the usual size) over 24, else the
// primary screen's scale, rounded to whole times so that the drawing's pixels stay square; at least 1.
int DesktopCursorScale();

// The bitmap cursor `times` as large, each pixel a square of `times` pixels, its hotspot on the same pixel.
// Any other cursor, and a factor of 1, give the cursor as it is.
QCursor EnlargedCursor(const QCursor& cursor, int times);
