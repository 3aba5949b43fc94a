#include "FileGlyphs.h"

#include <QColor>
#include <string_view>

namespace {

constexpr int GlyphSize = 16;
using TPixelRows = std::string_view[GlyphSize];

constexpr bool IsSquare(const TPixelRows& rows)
{
    for (std::string_view row : rows)
        if (row.size() != GlyphSize)
            return false;
    return true;
}

// The classic sixteen-colour palette, one letter each; a space is transparent.
QRgb PaletteColor(char letter)
{
    switch (letter) {
    case 'k':
        return qRgb(0x00, 0x00, 0x00);
    case 'd':
        return qRgb(0x80, 0x80, 0x80);
    case 'l':
        return qRgb(0xC0, 0xC0, 0xC0);
    case 'w':
        return qRgb(0xFF, 0xFF, 0xFF);
    case 'y':
        return qRgb(0xFF, 0xFF, 0x00);
    case 'o':
        return qRgb(0x80, 0x80, 0x00);
    case 'n':
        return qRgb(0x00, 0x00, 0x80);
    case 'g':
        return qRgb(0x00, 0xFF, 0x00);
    default:
        return qRgba(0, 0, 0, 0);
    }
}

QImage Picture(const TPixelRows& rows)
{
    QImage image(GlyphSize, GlyphSize, QImage::Format_ARGB32);
    for (int y = 0; y < GlyphSize; ++y)
        for (int x = 0; x < GlyphSize; ++x)
            image.setPixel(x, y, PaletteColor(rows[y][x]));
    return image;
}

// A hard disk seen from the front: light top and left edges, dark lower edges, the access light.
constexpr TPixelRows DriveRows = {
    "                ", //
    "                ", //
    "                ", //
    "                ", //
    "  kkkkkkkkkkkk  ", //
    " kwwwwwwwwwwwlk ", //
    "kwllllllllllldlk", //
    "kkkkkkkkkkkkkkdk", //
    "kwlllllllllllldk", //
    "kwldddddddlglldk", //
    "kwlllllllllllldk", //
    "kddddddddddddddk", //
    "kkkkkkkkkkkkkkkk", //
    "                ", //
    "                ", //
    "                ", //
};
static_assert(IsSquare(DriveRows));

// A closed folder: tab, lit front and shaded edges.
constexpr TPixelRows ClosedFolderRows = {
    "                ", //
    "                ", //
    "  kkkkk         ", //
    " kwyyyyk        ", //
    "kwyyyyyykkkkkkk ", //
    "kwwwwwwwwwwwwwok", //
    "kwyyyyyyyyyyyyok", //
    "kwyyyyyyyyyyyyok", //
    "kwyyyyyyyyyyyyok", //
    "kwyyyyyyyyyyyyok", //
    "kwyyyyyyyyyyyyok", //
    "kwyyyyyyyyyyyyok", //
    "kooooooooooooook", //
    "kkkkkkkkkkkkkkk ", //
    "                ", //
    "                ", //
};
static_assert(IsSquare(ClosedFolderRows));

// An open folder: the back with its tab, and the front flap tipped forward.
constexpr TPixelRows OpenFolderRows = {
    "                ", //
    "                ", //
    "  kkkkk         ", //
    " kwyyyyk        ", //
    "kwyyyyyykkkkkk  ", //
    "kwyyyyyyyyyyyok ", //
    "kwyyykkkkkkkkkkk", //
    "kwyykwwwwwwwwwwk", //
    "kwykwyyyyyyyyyok", //
    "kwykwyyyyyyyyok ", //
    "kwkwyyyyyyyyyok ", //
    "kwkwyyyyyyyyok  ", //
    "kkwoooooooooook ", //
    "kkkkkkkkkkkkkk  ", //
    "                ", //
    "                ", //
};
static_assert(IsSquare(OpenFolderRows));

// A program: a window with its title bar.
constexpr TPixelRows ProgramRows = {
    "                ", //
    "                ", //
    "kkkkkkkkkkkkkkk ", //
    "knnnnnnnnnnlklkd", //
    "knnnnnnnnnnlllkd", //
    "kkkkkkkkkkkkkkkd", //
    "kwwwwwwwwwwwwwkd", //
    "kwwwwwwwwwwwwwkd", //
    "kwwwwwwwwwwwwwkd", //
    "kwwwwwwwwwwwwwkd", //
    "kwwwwwwwwwwwwwkd", //
    "kwwwwwwwwwwwwwkd", //
    "kkkkkkkkkkkkkkkd", //
    " ddddddddddddddd", //
    "                ", //
    "                ", //
};
static_assert(IsSquare(ProgramRows));

// A sheet of text with its corner turned down.
constexpr TPixelRows FileRows = {
    "                ", //
    "  kkkkkkkkk     ", //
    "  kwwwwwwwkk    ", //
    "  kwwwwwwwkwk   ", //
    "  kwddddwwkkkk  ", //
    "  kwwwwwwwwwwk  ", //
    "  kwdddddddwwk  ", //
    "  kwwwwwwwwwwk  ", //
    "  kwddddddwwwk  ", //
    "  kwwwwwwwwwwk  ", //
    "  kwdddddddwwk  ", //
    "  kwwwwwwwwwwk  ", //
    "  kwddddwwwwwk  ", //
    "  kwwwwwwwwwwk  ", //
    "  kkkkkkkkkkkk  ", //
    "                ", //
};
static_assert(IsSquare(FileRows));

} // namespace

const QImage& DriveGlyph()
{
    static const QImage glyph = Picture(DriveRows);
    return glyph;
}

const QImage& OpenFolderGlyph()
{
    static const QImage glyph = Picture(OpenFolderRows);
    return glyph;
}

const QImage& ClosedFolderGlyph()
{
    static const QImage glyph = Picture(ClosedFolderRows);
    return glyph;
}

const QImage& ProgramGlyph()
{
    static const QImage glyph = Picture(ProgramRows);
    return glyph;
}

const QImage& FileGlyph()
{
    static const QImage glyph = Picture(FileRows);
    return glyph;
}
