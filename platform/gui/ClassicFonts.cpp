#include "platform/gui/ClassicFonts.h"

#include <QFile>
#include <QFontDatabase>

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
// The largest character height that the bitmap MS Sans Serif draws: 8 points at 96 dots per inch.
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

QString ClassicFamily(const QString& family, int pixels)
{
    if (pixels > MsSansSerifHeight && family.compare(MsSansSerif, Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(SansStandIn);
    return family;
}

QFont::StyleStrategy ClassicSmoothing(const QString& family)
{
    return family.compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) == 0 ? QFont::PreferAntialias
                                                                             : QFont::NoAntialias;
}
