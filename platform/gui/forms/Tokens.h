#pragma once
// The words, numbers and strings of a form description's text, with the line they stand on.

#include "platform/gui/forms/Context.h"

#include <QString>

class TFormTokens
{
public:
    TFormTokens(const QString& form, const QString& text) : FForm(form), FText(text) {}

    // The current line, for the message of an error about what comes next.
    TFormContext Here(const QString& object = {}) const { return {FForm, FLine, object, {}, {}}; }

    void SkipSpace();
    bool AtEnd() const { return FPos >= FText.size(); }
    // The next character without skipping space; a null character at the end.
    QChar Peek() const { return FPos < FText.size() ? FText[FPos] : QChar(); }
    // Steps over the next character when it is c.
    bool Take(QChar c);
    // The identifier or number after the space, without reading it.
    QString PeekWord();
    // Reads the keyword (object, end) when it comes next.
    bool TakeWord(QLatin1String word);

    static bool IsIdentStart(QChar c) { return c.isLetter() || c == u'_'; }
    QString ReadIdentifier(const TFormContext& context);
    void Expect(QChar c, const TFormContext& context);
    // A decimal or $hexadecimal 32-bit value, signed or not.
    int ReadInteger(const TFormContext& context);
    // 'text' parts with '' for a quote, #13 or #$0D character codes, and + between pieces.
    QString ReadString(const TFormContext& context);

    qsizetype Position() const { return FPos; }
    QString TextFrom(qsizetype start) const { return FText.mid(start, FPos - start); }

private:
    const QString FForm;
    const QString FText;
    qsizetype FPos = 0;
    int FLine = 1;
};
