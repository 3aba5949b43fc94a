/*
 * Reads the text from front to back, with a position and a line number that must move together.
 * Only SkipSpace counts lines, so a line break must not be stepped over in another way. PeekWord,
 * TakeWord, ReadIdentifier and Expect skip leading space themselves; Take, ReadInteger and
 * ReadString begin exactly at the current position.
 */
#include "platform/gui/forms/Tokens.h"

#include <limits>

void TFormTokens::SkipSpace()
{
    while (FPos < FText.size() && FText[FPos].isSpace()) {
        if (FText[FPos] == u'\n')
            ++FLine;
        ++FPos;
    }
}

bool TFormTokens::Take(QChar c)
{
    if (Peek() != c)
        return false;
    ++FPos;
    return true;
}

QString TFormTokens::PeekWord()
{
    // The space stays skipped, so FPos stands at the word and callers need add only its length.
    SkipSpace();
    qsizetype end = FPos;
    while (end < FText.size() && (FText[end].isLetterOrNumber() || FText[end] == u'_'))
        ++end;
    return FText.mid(FPos, end - FPos);
}

bool TFormTokens::TakeWord(QLatin1String word)
{
    // Compares the whole word, so "end" is not taken from the front of "endless".
    if (PeekWord() != word)
        return false;
    FPos += word.size();
    return true;
}

QString TFormTokens::ReadIdentifier(const TFormContext& context)
{
    SkipSpace();
    // PeekWord accepts digits at the start as well, so the first character is checked here.
    if (!IsIdentStart(Peek()))
        FailAt(context, QStringLiteral("an identifier is expected"));
    const QString word = PeekWord();
    FPos += word.size();
    return word;
}

void TFormTokens::Expect(QChar c, const TFormContext& context)
{
    SkipSpace();
    if (!Take(c))
        FailAt(context, QStringLiteral("'%1' is expected").arg(c));
}

int TFormTokens::ReadInteger(const TFormContext& context)
{
    const qsizetype start = FPos;
    bool negative = false;
    if (Peek() == u'-' || Peek() == u'+')
        negative = FText[FPos++] == u'-';
    const int base = Take(u'$') ? 16 : 10;
    const qsizetype digits = FPos;
    // Letters are taken in both bases, so 12ab is reported as one bad number instead of being read
    // as 12.
    while (FPos < FText.size() && FText[FPos].isLetterOrNumber())
        ++FPos;
    bool ok = false;
    const qlonglong value = FText.mid(digits, FPos - digits).toLongLong(&ok, base);
    // A 32-bit value, signed or not (colours are often written as unsigned hex).
    if (!ok || value > std::numeric_limits<quint32>::max()) {
        // The copy adds the number's own text, sign and $ included, to the message.
        TFormContext at = context;
        at.Value = TextFrom(start);
        FailAt(at, QStringLiteral("not a valid integer"));
    }
    // Going through quint32 keeps the 32 bits: $FFFFFFFF is read as 4294967295 and returned as -1.
    return static_cast<int>(static_cast<quint32>(negative ? -value : value));
}

QString TFormTokens::ReadString(const TFormContext& context)
{
    QString result;
    for (;;) {
        if (Take(u'\'')) {
            for (;; ++FPos) {
                // A quoted part ends on its own line, so no line needs counting in this loop.
                if (FPos >= FText.size() || FText[FPos] == u'\n')
                    FailAt(context, QStringLiteral("the string is not closed"));
                if (FText[FPos] == u'\'') {
                    // For a doubled quote FPos moves to the second one, which is added below:
                    // 'It''s' gives It's.
                    if (FPos + 1 < FText.size() && FText[FPos + 1] == u'\'')
                        ++FPos;
                    else
                        break;
                }
                result += FText[FPos];
            }
            ++FPos;
        } else if (Take(u'#')) {
            const char32_t code = static_cast<char32_t>(ReadInteger(context));
            result += QString::fromUcs4(&code, 1);
        } else {
            break;
        }
        // Pieces that touch need no plus: 'a'#13'b' is one string of three characters.
        if (Peek() == u'\'' || Peek() == u'#')
            continue;
        // A + after space joins the next piece; anything else is left for the reader, space and all.
        const qsizetype before = FPos;
        // The space may hold line breaks, so the line is restored together with the position.
        const int line = FLine;
        SkipSpace();
        if (!Take(u'+')) {
            FPos = before;
            FLine = line;
            break;
        }
        SkipSpace();
        if (Peek() != u'\'' && Peek() != u'#')
            FailAt(context, QStringLiteral("a string is expected after '+'"));
    }
    return result;
}
