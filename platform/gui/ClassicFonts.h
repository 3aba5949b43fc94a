#pragma once
// The fonts that the form descriptions name, on a system that has none of them under those names.

#include <QFont>
#include <QString>

// Makes the classic faces available to this process and says which installed face stands in for each
// that is missing. Call once, after the application object exists and before any text is measured.
void InstallClassicFonts();

// The face that draws `family` at a character height of `pixels` logical pixels on a device of `scale`
// device pixels per logical pixel, with that face's pixel size and drawing strategy (style flags aside).
// Wine's MS Sans Serif is a bitmap face: it draws only where the device size is that of its bitmap, and
// its scalable stand-in everywhere else, at the size the bitmap has, so that the text keeps its size and
// spacing at every scale. No face joins letters into ligatures: every character held is shown.
QFont ClassicFont(const QString& family, int pixels, qreal scale);
