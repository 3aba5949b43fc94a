#pragma once
// File names travel as bytes (any byte but '/' and NUL); controls show them decoded and keep the bytes
// beside, so that a name leads to its file whatever it shows.

#include "platform/runtime/AnsiString.h"

#include <QString>

// A name as the user reads it: UTF-8 where its bytes are UTF-8; otherwise (names from old archives, in
// 1251 or 866) in `ansiCodePage`, the ANSI side of the pair in use, or as UTF-8 with replacement
// characters where that side is UTF-8 itself.
QString DecodeFileName(const AnsiString& name, unsigned short ansiCodePage);

// The bytes of a name written as text, in UTF-8.
AnsiString EncodeFileName(const QString& name);
// The bytes of a path that DecodeFileName(path, `ansiCodePage`) shows as `path`: each name of it in UTF-8,
// or in the ANSI code page where only that names an existing entry of the folder before it. A path read
// from a control therefore leads back to the same folder.
AnsiString EncodeFileName(const QString& path, unsigned short ansiCodePage);
