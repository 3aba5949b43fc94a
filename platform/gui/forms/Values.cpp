/*
 * Turns the tokens at the current position into one value, choosing its kind from the first
 * character. A set is the one kind with inner structure: its items are read as identifiers by a
 * helper of its own.
 */
#include "platform/gui/forms/Values.h"

namespace {

QStringList ReadSetItems(TFormTokens& tokens, const TFormContext& context)
{
    QStringList items;
    tokens.SkipSpace();
    // Tested before the loop because each round there begins with an identifier; [] gives an empty
    // list.
    if (tokens.Take(u']'))
        return items;
    for (;;) {
        items.append(tokens.ReadIdentifier(context));
        tokens.SkipSpace();
        if (tokens.Take(u']'))
            return items;
        tokens.Expect(u',', context);
    }
}

} // namespace

TFormValue ReadValue(TFormTokens& tokens, TFormContext& context)
{
    tokens.SkipSpace();
    // Noted before anything is read, while the tokens still stand at the value's first character.
    context.Line = tokens.Here().Line;
    const qsizetype start = tokens.Position();
    TFormValue value;
    const QChar c = tokens.Peek();
    if (c == u'\'' || c == u'#') {
        value.Kind = TFormValue::String;
        value.Text = tokens.ReadString(context);
    } else if (c.isDigit() || c == u'-' || c == u'+' || c == u'$') {
        value.Kind = TFormValue::Integer;
        value.Number = tokens.ReadInteger(context);
    } else if (tokens.Take(u'[')) {
        value.Kind = TFormValue::Set;
        value.Items = ReadSetItems(tokens, context);
    } else if (TFormTokens::IsIdentStart(c)) {
        value.Kind = TFormValue::Identifier;
        value.Text = tokens.ReadIdentifier(context);
    } else {
        FailAt(context, QStringLiteral("a value is expected"));
    }
    context.Value = tokens.TextFrom(start);
    return value;
}
