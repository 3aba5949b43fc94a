#pragma once
// Where a form description was being read, for the message of an error.

#include <QString>

struct TFormContext
{
    QString Form;
    int Line = 1;
    QString Object;
    QString Property;
    QString Value;
};

// Raises EReadError naming the form, the line, the object, the property and the value as far as known.
[[noreturn]] void FailAt(const TFormContext& context, const QString& reason);
