#include "platform/gui/ClassicFonts.h"

#include <QFile>
#include <QFontDatabase>

#include <algorithm>

namespace {

// Debian's fonts-wine keeps Wine's own faces outside fontconfig's folders: a bitmap MS Sans Serif drawn
// like the original in its 8-point size (a 13-pixel cell), and an outline Tahoma.
const char WineFontFolder[] = "/usr/share/wine/fonts/";

struct TWineFace
{
    const char* Family;
    const char* File;
};

const QString MsSansSerif = QStringLiteral("MS Sans Serif");
// The bitmap MS Sans Serif as Qt draws it: of the face's bitmaps Qt registers the first alone, the 8-point
// one at 96 dots per inch, with its 13-pixel cell and 11-pixel character height. Every smaller height
// takes it too.
constexpr int MsSansSerifCell = 13;
constexpr int MsSansSerifHeight = 11;

const TWineFace WineFaces[] = {
    {"MS Sans Serif", "ms_sans_serif.ttf"},
    {"Tahoma", "tahoma.ttf"},
    {"Tahoma", "tahomabd.ttf"},
};

// Faces of the same widths for a family that is not there: Liberation's are metric twins of Arial and
// Times New Roman, and Arial's widths are the nearest to MS Sans Serif's and Tahoma's among them.
struct TStandIn
{
    const char* Family;
    const char* StandIns[2];
};

const char SansStandIn[] = "Liberation Sans";

const TStandIn FontStandIns[] = {
    {"MS Sans Serif", {SansStandIn, "DejaVu Sans"}},
    {"Tahoma", {SansStandIn, "DejaVu Sans"}},
    {"Arial", {SansStandIn, "DejaVu Sans"}},
    {"Times New Roman", {"Liberation Serif", "DejaVu Serif"}},
};

} // namespace

void InstallClassicFonts()
{
    const QStringList installed = QFontDatabase::families();
    for (const TWineFace& face : WineFaces) {
        const QString path = QString::fromLatin1(WineFontFolder) + QLatin1String(face.File);
        // A face installed for the whole system, such as the original, comes first.
        if (!installed.contains(QLatin1String(face.Family), Qt::CaseInsensitive) && QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
    for (const TStandIn& standIn : FontStandIns)
        QFont::insertSubstitutions(QLatin1String(standIn.Family),
                                   {QLatin1String(standIn.StandIns[0]), QLatin1String(standIn.StandIns[1])});
}

namespace {

// The device draws the bitmap when its cell, scaled, is exactly the bitmap's cell.
bool DrawsBitmapCell(qreal scale)
{
    return qFuzzyCompare(MsSansSerifCell * scale, qreal(MsSansSerifCell));
}

} // namespace

QFont ClassicFont(const QString& family, int pixels, qreal scale)
{
    QFont font(family);
    font.setPixelSize(pixels);
    if (family.compare(MsSansSerif, Qt::CaseInsensitive) == 0 &&
        (pixels > MsSansSerifHeight || !DrawsBitmapCell(scale))) {
        // Drawn scaled, the bitmap would keep its size and spread its letters apart.
        font.setFamily(QString::fromLatin1(SansStandIn));
        font.setPixelSize(std::max(pixels, MsSansSerifHeight));
    }
    // Wine's Tahoma carries no hinting for black-and-white drawing and its letters stand unevenly without
    // smoothing; the other faces keep crisp edges in exact colours.
    const bool smooth = family.compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) == 0;
    font.setStyleStrategy(smooth ? QFont::PreferAntialias : QFont::NoAntialias);
    // A letter spacing, even the unchanged 100 %, turns off the ligatures of scripts that do not need them
    // ("TM" and "fi" stay two letters) and keeps kerning; Qt 6.4 has no switch for the features themselves.
    font.setLetterSpacing(QFont::PercentageSpacing, 100);
    return font;
}
