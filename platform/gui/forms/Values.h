#pragma once
// The values of a form description, read without knowing the property they are for.

#include "platform/gui/forms/Tokens.h"

#include <QStringList>

struct TFormValue
{
    enum TKind { Integer, String, Identifier, Set } Kind = Integer;
    int Number = 0;
    QString Text;
    QStringList Items;
};

// Reads an integer, a string, an identifier or a set [a, b]; the context takes the value's line and text.
TFormValue ReadValue(TFormTokens& tokens, TFormContext& context);
