/*
 * Reads Qt's global pointer position and returns it as TPoint.
 */
#include "platform/gui/Mouse.h"

#include <QCursor>

TPoint GetCursorPos()
{
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}
