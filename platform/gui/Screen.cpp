/*
 * Looks up registered cursors before Qt's built-in shapes, so registering a built-in number
 * replaces its shape, and reads the font families on first demand.
 */
#include "platform/gui/Screen.h"

#include <QFontDatabase>

QCursor TScreen::Cursor(TCursor number) const
{
    const auto it = FCursors.constFind(number);
    if (it != FCursors.constEnd())
        return *it;
    switch (number) {
    case crIBeam:
        return QCursor(Qt::IBeamCursor);
    case crHourGlass:
        return QCursor(Qt::WaitCursor);
    case crHandPoint:
        return QCursor(Qt::PointingHandCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

void TScreen::SetCursor(TCursor number, const QCursor& cursor)
{
    // The cursor is stored before the signal, so a receiver that calls Cursor gets the new one.
    FCursors.insert(number, cursor);
    emit CursorRegistered(number);
}

QStringList& TScreen::Fonts()
{
    if (!FFontsRead) {
        FFonts = QFontDatabase::families();
        FFontsRead = true;
    }
    // The flag keeps the caller's changes to this list from being overwritten by a second read.
    return FFonts;
}

TScreen& Screen()
{
    static TScreen screen;
    return screen;
}
