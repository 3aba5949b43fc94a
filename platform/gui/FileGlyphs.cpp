#include "platform/gui/FileGlyphs.h"

#include <QString>

namespace {

// One pixel format whatever the reader gives, so that a glyph compares equal to itself drawn anew.
QImage Glyph(const char* name)
{
    return QImage(QStringLiteral(":/glyphs/%1.png").arg(QLatin1String(name)))
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

const QImage& DriveGlyph()
{
    static const QImage glyph = Glyph("drive");
    return glyph;
}

const QImage& OpenFolderGlyph()
{
    static const QImage glyph = Glyph("open-folder");
    return glyph;
}

const QImage& ClosedFolderGlyph()
{
    static const QImage glyph = Glyph("closed-folder");
    return glyph;
}

const QImage& ProgramGlyph()
{
    static const QImage glyph = Glyph("program");
    return glyph;
}

const QImage& FileGlyph()
{
    static const QImage glyph = Glyph("file");
    return glyph;
}
