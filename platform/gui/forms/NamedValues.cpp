/*
 * Keeps two tables for the life of the program, one of named integers and one of named strings.
 * The integer table starts with the library's colours, character sets and cursors, the string
 * table with nothing. The Register functions add names and the Named functions look them up, so a
 * program must register its names before a description using them is applied. Names match exactly,
 * case included.
 */
#include "platform/gui/forms/NamedValues.h"

#include "platform/gui/Colors.h"
#include "platform/gui/Cursors.h"
#include "platform/gui/Font.h"

#include <QHash>

namespace {

// Every named integer of the class library, in one table; a program adds its own (cursor numbers).
QHash<QString, int>& Integers()
{
    // Built at the first call, so a registration made during the start-up of other static objects
    // still finds the table filled.
    static QHash<QString, int> integers = {
        // System colours
        {"clWindow", clWindow},
        {"clWindowFrame", clWindowFrame},
        {"clWindowText", clWindowText},
        {"clHighlight", clHighlight},
        {"clHighlightText", clHighlightText},
        {"clBtnFace", clBtnFace},
        {"clBtnShadow", clBtnShadow},
        {"clGrayText", clGrayText},
        {"clBtnText", clBtnText},
        {"clBtnHighlight", clBtnHighlight},
        {"cl3DDkShadow", cl3DDkShadow},
        {"cl3DLight", cl3DLight},
        {"clInfoText", clInfoText},
        {"clInfoBk", clInfoBk},
        // Plain colours
        {"clBlack", clBlack},
        {"clMaroon", clMaroon},
        {"clGreen", clGreen},
        {"clOlive", clOlive},
        {"clNavy", clNavy},
        {"clPurple", clPurple},
        {"clTeal", clTeal},
        {"clGray", clGray},
        {"clSilver", clSilver},
        {"clRed", clRed},
        {"clLime", clLime},
        {"clYellow", clYellow},
        {"clBlue", clBlue},
        {"clFuchsia", clFuchsia},
        {"clAqua", clAqua},
        {"clWhite", clWhite},
        // Character sets
        {"ANSI_CHARSET", ANSI_CHARSET},
        {"DEFAULT_CHARSET", DEFAULT_CHARSET},
        // Built-in cursors
        {"crDefault", crDefault},
        {"crArrow", crArrow},
        {"crIBeam", crIBeam},
        {"crHourGlass", crHourGlass},
        {"crHandPoint", crHandPoint},
        {"crDrag", crDrag},
    };
    return integers;
}

// Separate from the integers, so one name may stand in both tables; the property's type decides
// which is asked.
QHash<QString, QString>& Strings()
{
    static QHash<QString, QString> strings;
    return strings;
}

} // namespace

std::optional<int> NamedInteger(const QString& name)
{
    const auto it = Integers().constFind(name);
    // The empty optional tells an unknown name from one whose value is 0.
    return it == Integers().constEnd() ? std::nullopt : std::optional<int>(*it);
}

std::optional<QString> NamedString(const QString& name)
{
    const auto it = Strings().constFind(name);
    return it == Strings().constEnd() ? std::nullopt : std::optional<QString>(*it);
}

void RegisterIntegerConstant(const QString& name, int value)
{
    // insert replaces the value of an existing name, so the last registration wins, even over a
    // built-in name.
    Integers().insert(name, value);
}

void RegisterStringConstant(const QString& name, const QString& value)
{
    Strings().insert(name, value);
}
