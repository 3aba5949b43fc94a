/*
 * Keeps the attributes of a font and turns them into a QFont on request. Each setter returns early
 * on an equal value and otherwise stores it and emits Changed through Change, so listeners hear of
 * real changes only. The point size is not stored but converted from and to the height.
 */
#include "platform/gui/Font.h"

#include "platform/gui/ClassicFonts.h"

#include <cmath>

TFont::TFont(QObject* parent) : QObject(parent)
{}

void TFont::Change()
{
    emit Changed();
}

void TFont::SetName(const QString& name)
{
    if (FName == name)
        return;
    FName = name;
    Change();
}

void TFont::SetHeight(int height)
{
    if (FHeight == height)
        return;
    FHeight = height;
    Change();
}

int TFont::Size() const
{
    // Height -11 gives -8.25, rounded and negated to 8 points; a positive height gives a negative
    // size.
    return -static_cast<int>(std::lround(FHeight * 72.0 / PixelsPerInch));
}

void TFont::SetSize(int points)
{
    // 8 points are 10.67 pixels, so the height becomes -11.
    SetHeight(-static_cast<int>(std::lround(points * double(PixelsPerInch) / 72.0)));
}

void TFont::SetStyle(TFontStyles style)
{
    if (FStyle == style)
        return;
    FStyle = style;
    Change();
}

void TFont::SetColor(TColor color)
{
    if (FColor == color)
        return;
    FColor = color;
    Change();
}

void TFont::SetCharset(int charset)
{
    if (FCharset == charset)
        return;
    FCharset = charset;
    Change();
}

void TFont::Assign(const TFont& source)
{
    if (*this == source)
        return;
    FName = source.FName;
    FHeight = source.FHeight;
    FStyle = source.FStyle;
    FColor = source.FColor;
    FCharset = source.FCharset;
    Change();
}

bool TFont::operator==(const TFont& other) const
{
    return FName == other.FName && FHeight == other.FHeight && FStyle == other.FStyle &&
           FColor == other.FColor && FCharset == other.FCharset;
}

QFont TFont::ToQFont(qreal scale) const
{
    // A positive height counts the internal leading too; about a fifth of the cell at these sizes.
    const int pixels = std::max(1, FHeight < 0 ? -FHeight : FHeight * 4 / 5);
    // Height 20 asks for 16 pixels, and height 0 for the minimum of 1.
    QFont font = ClassicFont(FName, pixels, scale);
    font.setBold(FStyle.testFlag(fsBold));
    font.setItalic(FStyle.testFlag(fsItalic));
    font.setUnderline(FStyle.testFlag(fsUnderline));
    font.setStrikeOut(FStyle.testFlag(fsStrikeOut));
    return font;
}
