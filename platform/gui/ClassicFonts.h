#pragma once
// The fonts that the form descriptions name, on a system that has none of them under those names.

#include <QFont>
#include <QString>

// Makes the classic faces available to this process and says which installed face stands in for each
// that is missing. Call once, after the application object exists and before any text is measured.
void InstallClassicFonts();

// The family that draws `family` at a character height of `pixels`: Wine's MS Sans Serif is a bitmap
// face of one size, so a larger height takes its stand-in.
QString ClassicFamily(const QString& family, int pixels);

// Whether text in `family` is drawn smoothed: only where its letters stand unevenly without, as those
// of Wine's Tahoma, which carries no hinting for black-and-white drawing. The others keep crisp edges
// in exact colours.
QFont::StyleStrategy ClassicSmoothing(const QString& family);
