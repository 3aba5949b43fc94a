#pragma once
// Colour values: plain colours and the system colours that the application palette resolves.

#include <QColor>
#include <QPalette>

// A colour value: 0x00BBGGRR for a plain colour, or clSystemColor | index for a system colour that is
// resolved from the application palette when it is drawn.
using TColor = int;

constexpr TColor clSystemColor = -0x7FFFFFFF - 1; // 0x80000000
constexpr TColor SystemColor(int index)
{
    return clSystemColor | index;
}
constexpr bool IsSystemColor(TColor c)
{
    return (c & clSystemColor) != 0;
}

constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

// The palette that system colours are resolved from: the application's.
QPalette SystemColorPalette();

// The colour to draw with; a system colour is looked up in the palette, by default SystemColorPalette().
QColor ColorToQColor(TColor color);
QColor ColorToQColor(TColor color, const QPalette& palette);
