#pragma once
// The screen object: the registered cursors by number and the installed font families.

#include "platform/gui/Cursors.h"

#include <QCursor>
#include <QHash>
#include <QObject>
#include <QStringList>

class TScreen : public QObject
{
    Q_OBJECT

public:
    // The cursor registered under a number; built-in numbers give Qt's shapes, an unknown
    // number the default arrow.
    QCursor Cursor(TCursor number) const;
    // Registers a cursor; the controls on screen that are set to the number show it at once.
    void SetCursor(TCursor number, const QCursor& cursor);

    // Installed font families, read once; the list may be changed like any string list.
    QStringList& Fonts();

signals:
    // A cursor was registered under the number; the controls set to it take it.
    void CursorRegistered(TCursor number);

private:
    QHash<TCursor, QCursor> FCursors;
    QStringList FFonts;
    bool FFontsRead = false;
};

TScreen& Screen();
