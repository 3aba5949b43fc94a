#pragma once
// File names travel as bytes (any byte but '/' and NUL); controls show them decoded the way Qt decodes
// file names, a byte that does not decode as a replacement character, and keep the bytes beside.

#include "platform/runtime/AnsiString.h"

#include <QFile>

inline QString DecodeFileName(const AnsiString& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

inline AnsiString EncodeFileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}
