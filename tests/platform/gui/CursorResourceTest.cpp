/*
 * Builds small cursor files byte by byte, loads them through LoadCursorResource and checks the
 * resulting QCursor; the desktop scale and cursor enlargement are tested separately, without
 * files. A Picture goes through CursorFile to become bytes, the fixture's Write puts these in a
 * temporary file, and the tests read back bitmap, mask and hotspot. The damage cases start from a
 * file that loads, change it and expect the plain arrow. The scale test changes an environment
 * variable of the whole process and so has to put it back.
 */
#include "platform/gui/CursorResource.h"
#include "tests/support/CaseTables.h"

#include <QBitmap>
#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

namespace {

using CaseTables::operator<<;

const QRgb Black = qRgb(0, 0, 0);
const QRgb White = qRgb(255, 255, 255);

// Pixels of a picture for the cursor file writer: '#' black and '.' white (AND bit 0), ' ' AND bit 1
// with a black XOR colour (transparent), '~' AND bit 1 with a white one (the inverted screen).
struct Picture
{
    QList<QByteArray> Rows; // top row first
    QPoint HotSpot;
    // Colours of index 0 and index 1. The XOR bits store indices, so swapping the two flips those
    // bits while the picture stays the same.
    QRgb Palette[2] = {Black, White};
    // At least 40, the size of the fields CursorFile writes; anything above that is filled with
    // zero bytes before the palette.
    quint32 HeaderSize = 40;
};

// A cursor file with one one-bit image, laid out as Windows writes it.
QByteArray CursorFile(const Picture& picture)
{
    // Rows must not be empty, and no row may be shorter than the first, which sets the width. The
    // directory entry keeps width and height in one byte each, so both must stay below 256.
    const int width = picture.Rows.front().size();
    const int height = picture.Rows.size();
    // Rows are padded to whole groups of four bytes: 10 pixels give 41 / 32 * 4 = 4 bytes, and 33
    // pixels would give 8.
    const int stride = (width + 31) / 32 * 4;
    QByteArray xorBits(stride * height, '\0');
    QByteArray andBits(stride * height, '\0');
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const char pixel = picture.Rows[y][x];
            const QRgb colour = (pixel == '#' || pixel == ' ') ? Black : White;
            // Rows are stored bottom first, with the leftmost pixel in the highest bit. In a 10 x
            // 3 picture, pixel (9, 0) lands in byte 2 * 4 + 1 = 9 under bit 0x40.
            const int at = (height - 1 - y) * stride + x / 8;
            const auto bit = static_cast<char>(0x80 >> (x % 8));
            if (picture.Palette[1] == colour)
                xorBits[at] = static_cast<char>(xorBits[at] | bit);
            if (pixel == ' ' || pixel == '~')
                andBits[at] = static_cast<char>(andBits[at] | bit);
        }
    }
    QByteArray file;
    QDataStream out(&file, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // Header, two palette entries of four bytes and two bit planes of equal size: for 32 x 32 that
    // is 40 + 8 + 2 * 128 = 304. The image follows the 6-byte file header and one 16-byte entry,
    // hence the offset 22 below.
    const quint32 imageSize = picture.HeaderSize + 8 + 2 * quint32(xorBits.size());
    out << quint16(0) << quint16(2) << quint16(1);
    out << quint8(width) << quint8(height) << quint8(2) << quint8(0) << quint16(picture.HotSpot.x())
        << quint16(picture.HotSpot.y()) << imageSize << quint32(22);
    // The height here counts the XOR and AND rows together, so 32 rows are written as 64, while
    // the directory entry above holds the plain 32.
    out << picture.HeaderSize << qint32(width) << qint32(2 * height) << quint16(1) << quint16(1) << quint32(0)
        << quint32(2 * xorBits.size()) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    out.writeRawData(QByteArray(int(picture.HeaderSize) - 40, '\0').constData(),
                     int(picture.HeaderSize) - 40);
    for (QRgb colour : picture.Palette)
        out << quint8(qBlue(colour)) << quint8(qGreen(colour)) << quint8(qRed(colour)) << quint8(0);
    out.writeRawData(xorBits.constData(), xorBits.size());
    out.writeRawData(andBits.constData(), andBits.size());
    return file;
}

class CursorFiles : public testing::Test
{
protected:
    QString Write(const QByteArray& data)
    {
        // A new number for each call keeps a second file in the same test from overwriting the
        // first. The QFile closes on return, so the bytes are on disk before the caller loads the
        // path.
        const QString path = Dir.filePath(QStringLiteral("cursor%1.cur").arg(++Count));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return path;
    }

    QTemporaryDir Dir;
    int Count = 0;
};

bool IsSet(const QImage& bitmap, int x, int y)
{
    // Compares colours instead of raw indices, so the answer does not depend on the order of the
    // image's colour table.
    return bitmap.pixel(x, y) == QColor(Qt::color1).rgb();
}

bool IsDefault(const QCursor& cursor)
{
    return cursor.shape() == Qt::ArrowCursor && cursor.bitmap().isNull();
}

// Ten pixels wide, so that a row ends inside a byte and is padded, and no two rows alike, so that a
// picture read upside down or mirrored shows.
const QList<QByteArray> EveryKindOfPixel = {"#. ~######", ".....  ...", "~        #"};

struct TPaletteCase
{
    const char* Name;
    QRgb Zero;
    QRgb One;
};

class CursorPixels : public CursorFiles, public testing::WithParamInterface<TPaletteCase>
{
};

// Both palettes must give the same cursor although their XOR bits are opposite, so a loader that
// took the bits for colours without looking them up would fail one of the two.
TEST_P(CursorPixels, KeepBlackWhiteTransparentAndShowInvertedAsBlack)
{
    // The hotspot is the last pixel of the last row, the farthest one still inside the 10 x 3
    // picture.
    Picture picture{EveryKindOfPixel, QPoint(9, 2), {GetParam().Zero, GetParam().One}};
    const QCursor cursor = LoadCursorResource(Write(CursorFile(picture)));

    ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), QPoint(9, 2));
    const QImage bitmap = cursor.bitmap().toImage();
    const QImage mask = cursor.mask().toImage();
    ASSERT_EQ(bitmap.size(), QSize(10, 3));
    ASSERT_EQ(mask.size(), QSize(10, 3));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 10; ++x) {
            const char pixel = EveryKindOfPixel[y][x];
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y << " '" << pixel << "'");
            EXPECT_EQ(IsSet(mask, x, y), pixel != ' ');
            EXPECT_EQ(IsSet(bitmap, x, y), pixel == '#' || pixel == '~');
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Palettes, CursorPixels,
                         testing::Values(TPaletteCase{"BlackThenWhite", Black, White},
                                         TPaletteCase{"WhiteThenBlack", White, Black}),
                         CaseTables::CaseName());

TEST_F(CursorFiles, ReadThePaletteAfterALongerBitmapHeader)
{
    Picture picture{EveryKindOfPixel, QPoint(0, 0)};
    // Moves the palette to 22 + 108 = 130. A reader expecting it right after 40 header bytes would
    // find only zeros there, and so two black entries.
    picture.HeaderSize = 108;
    const QCursor cursor = LoadCursorResource(Write(CursorFile(picture)));

    ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
    const QImage mask = cursor.mask().toImage();
    EXPECT_FALSE(IsSet(mask, 2, 0));
    EXPECT_TRUE(IsSet(mask, 0, 0));
    EXPECT_TRUE(IsSet(cursor.bitmap().toImage(), 0, 0));
}

void Put(QByteArray& data, int offset, quint32 value, int size)
{
    // Lowest byte first, as in the file: 32 in two bytes becomes 0x20, 0x00. The size is at most
    // 4, and offset + size must lie within the data.
    for (int i = 0; i < size; ++i)
        data[offset + i] = static_cast<char>(value >> (8 * i));
}

struct TDamageCase
{
    const char* Name;
    // Changes in place the bytes of a sound 32 x 32 file of 326 bytes, so the offsets and limits
    // in the table hold for that size: a hotspot of 32 is one past the last column, and a height
    // of 63 is one short of the doubled 64.
    std::function<void(QByteArray&)> Apply;
};

// Offsets in a one-image cursor file: the directory entry at 6, the bitmap header at 22.
const TDamageCase Damages[] = {
    {"Empty", [](QByteArray& f) { f.clear(); }},
    {"CutInTheDirectory", [](QByteArray& f) { f.truncate(10); }},
    {"CutInTheHeader", [](QByteArray& f) { f.truncate(40); }},
    {"CutInTheMask", [](QByteArray& f) { f.chop(1); }},
    {"AnIcon", [](QByteArray& f) { Put(f, 2, 1, 2); }},
    {"NoImage", [](QByteArray& f) { Put(f, 4, 0, 2); }},
    {"ImagePastTheEnd", [](QByteArray& f) { Put(f, 18, 0xFFFFFFFF, 4); }},
    {"HotSpotOutside", [](QByteArray& f) { Put(f, 10, 32, 2); }},
    {"HeaderTooShort", [](QByteArray& f) { Put(f, 22, 12, 4); }},
    {"HeaderPastTheEnd", [](QByteArray& f) { Put(f, 22, 0x7FFFFFFF, 4); }},
    {"ZeroWidth", [](QByteArray& f) { Put(f, 26, 0, 4); }},
    {"HugeWidth", [](QByteArray& f) { Put(f, 26, 0x40000000, 4); }},
    {"OddHeight", [](QByteArray& f) { Put(f, 30, 63, 4); }},
    {"NegativeHeight", [](QByteArray& f) { Put(f, 30, quint32(-64), 4); }},
    {"TwoPlanes", [](QByteArray& f) { Put(f, 34, 2, 2); }},
    {"FourBitsPerPixel", [](QByteArray& f) { Put(f, 36, 4, 2); }},
    {"Compressed", [](QByteArray& f) { Put(f, 38, 2, 4); }},
    {"SixteenColours", [](QByteArray& f) { Put(f, 54, 16, 4); }},
    {"LargerThanAnyCursor", [](QByteArray& f) { f.append(QByteArray(1 << 20, '\0')); }},
};

class DamagedCursorFile : public CursorFiles, public testing::WithParamInterface<TDamageCase>
{
};

TEST_P(DamagedCursorFile, GivesTheDefaultCursor)
{
    QList<QByteArray> rows(32, QByteArray(32, '#'));
    QByteArray data = CursorFile(Picture{rows, QPoint(31, 31)});
    // A loader that refused everything would otherwise pass all the damage cases.
    ASSERT_EQ(LoadCursorResource(Write(data)).shape(), Qt::BitmapCursor) << "the undamaged file must load";

    GetParam().Apply(data);
    EXPECT_TRUE(IsDefault(LoadCursorResource(Write(data))));
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedCursorFile, testing::ValuesIn(Damages), CaseTables::CaseName());

TEST_F(CursorFiles, MissingFileOrResourceGivesTheDefaultCursor)
{
    EXPECT_TRUE(IsDefault(LoadCursorResource(Dir.filePath("none.cur"))));
    EXPECT_TRUE(IsDefault(LoadCursorResource(":/cursors/NONE.cur")));
    // A directory exists but cannot be read as a file, which is a different failure from a missing
    // path.
    EXPECT_TRUE(IsDefault(LoadCursorResource(Dir.path())));
}

// The desktop's cursor size, where it is given, decides; else the screen's scale (1 offscreen).
TEST(DesktopCursorScale, FollowsTheDesktopsCursorSize)
{
    struct TCursorSizeCase
    {
        const char* Size;
        int Scale;
    };
    // The expected scales match the size divided by 24 and rounded to the nearest whole: 32 / 24 =
    // 1.33 gives 1, 36 / 24 = 1.5 gives 2, 64 / 24 = 2.67 gives 3. Zero, a word and an unset
    // variable fall back to the screen's scale.
    const TCursorSizeCase Cases[] = {
        {"24", 1}, {"32", 1}, {"36", 2},    {"48", 2},    {"64", 3},
        {"96", 4}, {"0", 1},  {"large", 1}, {nullptr, 1},
    };
    const QByteArray saved = qgetenv("XCURSOR_SIZE");
    // qgetenv returns an empty array both for an unset and for an empty variable, so this flag is
    // needed to restore the right one.
    const bool wasSet = qEnvironmentVariableIsSet("XCURSOR_SIZE");
    for (const TCursorSizeCase& c : Cases) {
        SCOPED_TRACE(c.Size ? c.Size : "unset");
        if (c.Size)
            qputenv("XCURSOR_SIZE", c.Size);
        else
            qunsetenv("XCURSOR_SIZE");
        EXPECT_EQ(DesktopCursorScale(), c.Scale);
    }
    if (wasSet)
        qputenv("XCURSOR_SIZE", saved);
    else
        qunsetenv("XCURSOR_SIZE");
}

// Each pixel of picture and mask becomes a square; the hotspot stays on its pixel.
TEST(EnlargedCursor, MakesEachPixelASquareAndKeepsTheHotspotsPixel)
{
    QImage picture(3, 2, QImage::Format_Mono);
    QImage mask(3, 2, QImage::Format_Mono);
    picture.fill(0);
    mask.fill(1);
    // One set picture bit, under the hotspot, and one clear mask bit elsewhere, in a picture wider
    // than high, so that swapped axes or a mixed-up picture and mask show.
    picture.setPixel(1, 0, 1);
    mask.setPixel(2, 1, 0);
    const QCursor cursor(QBitmap::fromImage(picture), QBitmap::fromImage(mask), 1, 0);
    for (const int times : {1, 2, 3}) {
        SCOPED_TRACE(times);
        const QCursor enlarged = EnlargedCursor(cursor, times);
        ASSERT_EQ(enlarged.bitmap().size(), QSize(3, 2) * times);
        EXPECT_EQ(enlarged.hotSpot(), QPoint(1, 0) * times);
        const QImage bits = enlarged.bitmap().toImage();
        const QImage maskBits = enlarged.mask().toImage();
        for (int y = 0; y < 2 * times; ++y)
            for (int x = 0; x < 3 * times; ++x) {
                // Integer division leads each enlarged pixel back to its source: at 3 times, x
                // from 3 to 5 all give 1. The source takes the same trip through QBitmap, so both
                // sides are compared in the same colours.
                EXPECT_EQ(bits.pixel(x, y),
                          QBitmap::fromImage(picture).toImage().pixel(x / times, y / times));
                EXPECT_EQ(maskBits.pixel(x, y),
                          QBitmap::fromImage(mask).toImage().pixel(x / times, y / times));
            }
    }
    // A cursor given by shape has no bitmap to enlarge and keeps its shape.
    EXPECT_EQ(EnlargedCursor(QCursor(Qt::PointingHandCursor), 2).shape(), Qt::PointingHandCursor);
}

} // namespace
