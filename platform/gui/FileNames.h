#pragma once
// File names travel as bytes (any byte but '/' and NUL); controls show them decoded the way Qt decodes
// file names, a byte that does not decode as a replacement character, and keep the bytes beside.

#include <QFile>
#include <string>

inline QString DecodeFileName(const std::string& name)
{
    return QFile::decodeName(QByteArray::fromStdString(name));
}

inline std::string EncodeFileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}
