#pragma once
// Icons kept in the Windows icon file format, read from Qt resources or from files.

#include <QPixmap>
#include <QString>

// Reads the first image of a Windows icon file (.ico) through Qt's icon reader; a null pixmap when the
// file is missing or unreadable.
QPixmap LoadIconResource(const QString& path);
