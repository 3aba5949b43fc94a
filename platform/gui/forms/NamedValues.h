#pragma once
// The names that a form description may give for an integer or a string value.

#include <QString>
#include <optional>

// Makes a named integer (a cursor number, a character set) usable as a property value.
void RegisterIntegerConstant(const QString& name, int value);
// Makes a named string (a resource path) usable as a property value.
void RegisterStringConstant(const QString& name, const QString& value);

// A colour (clBtnFace ...), a character set (ANSI_CHARSET ...), a cursor (crHandPoint ...), or a name that
// the program registered.
std::optional<int> NamedInteger(const QString& name);
std::optional<QString> NamedString(const QString& name);
