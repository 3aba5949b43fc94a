// Tests resources/ResourcePaths.h and the resource files it names.
#include "platform/gui/CursorResource.h"
#include "resources/ResourcePaths.h"
#include "tests/support/CaseTables.h"
#include "zqv_version.h"

#include <QBitmap>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace {

using CaseTables::operator<<;

// A resource that cannot be opened gives an empty array. Callers therefore check the size before
// anything else, which also reports a missing resource.
QByteArray ReadResource(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads an unsigned little-endian number: one byte, two bytes, or four for any other size. The
// bytes 16 00 00 00 (hex), for instance, give 22. The caller must already know that the range lies
// inside the data; both tests that get here assert the exact file size first.
quint32 At(const QByteArray& data, int offset, int size)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData()) + offset;
    return size == 1   ? bytes[0]
           : size == 2 ? qFromLittleEndian<quint16>(bytes)
                       : qFromLittleEndian<quint32>(bytes);
}

// Offsets in a file with one image: the directory entry at 6, the bitmap header at 22, the palette at 62.
void ExpectOneImageOf32x32(const QByteArray& data, quint32 fileType, quint32 bitsPerPixel)
{
    EXPECT_EQ(At(data, 0, 2), 0u);
    // The type is 1 for an icon and 2 for a cursor.
    EXPECT_EQ(At(data, 2, 2), fileType);
    EXPECT_EQ(At(data, 4, 2), 1u) << "image count";
    EXPECT_EQ(At(data, 6, 1), 32u);
    EXPECT_EQ(At(data, 7, 1), 32u);
    // The image is everything after the 6-byte header and the single 16-byte directory entry,
    // which is also why it starts at offset 22.
    EXPECT_EQ(At(data, 14, 4), quint32(data.size() - 22)) << "image size";
    EXPECT_EQ(At(data, 18, 4), 22u) << "image offset";
    EXPECT_EQ(At(data, 22, 4), 40u) << "bitmap header size";
    EXPECT_EQ(At(data, 26, 4), 32u);
    // The height in the bitmap header counts the picture and the mask stored after it, 32 rows
    // each, while the directory entry gives the visible 32.
    EXPECT_EQ(At(data, 30, 4), 64u) << "picture and mask";
    EXPECT_EQ(At(data, 34, 2), 1u) << "planes";
    EXPECT_EQ(At(data, 36, 2), bitsPerPixel);
    EXPECT_EQ(At(data, 38, 4), 0u) << "compression";
}

// A cursor's resource name, which CursorResourcePath turns into a path, and the hotspot expected
// both in the file and in the loaded cursor.
struct THandCursorCase
{
    const char* Name;
    QPoint HotSpot;
};

const THandCursorCase HandCursors[] = {
    {"ZQV_HANDPOINT", {6, 0}},     {"ZQV_SMALLHANDPOINT", {13, 9}}, {"ZQV_GRABHAND", {4, 2}},
    {"ZQV_GRABHANDARROW", {0, 0}}, {"ZQV_DRAGHAND", {0, 0}},
};

using HandCursorResource = testing::TestWithParam<THandCursorCase>;

TEST_P(HandCursorResource, IsAMonochrome32x32CursorFile)
{
    const QByteArray data = ReadResource(CursorResourcePath(GetParam().Name));
    // The directory and its entry, then the image: the 308-byte cursor resource without its hotspot,
    // which a file keeps in the entry instead.
    const int image = 40 + 2 * 4 + 128 + 128;
    // The image is a 40-byte header, two 4-byte palette entries, and picture and mask of 32 * 32 /
    // 8 = 128 bytes each: 304 bytes, or 326 with the directory. The resource form adds 4 bytes for
    // the two 16-bit hotspot coordinates, which gives 308.
    ASSERT_EQ(data.size(), 6 + 16 + image);
    ASSERT_EQ(image + 4, 308);

    ExpectOneImageOf32x32(data, 2, 1);
    // In a cursor file these two fields of the directory entry hold the hotspot; in an icon file
    // the one at 12 holds the bits per pixel, as the icon test below expects.
    EXPECT_EQ(At(data, 10, 2), quint32(GetParam().HotSpot.x()));
    EXPECT_EQ(At(data, 12, 2), quint32(GetParam().HotSpot.y()));
    EXPECT_EQ(At(data, 62, 4), 0x000000u) << "black";
    EXPECT_EQ(At(data, 66, 4), 0xFFFFFFu) << "white";
}

TEST_P(HandCursorResource, LoadsWithItsHotSpotOnTheOutline)
{
    const QCursor cursor = LoadCursorResource(CursorResourcePath(GetParam().Name));

    // The pixel checks need a cursor made from a bitmap; one of the standard shapes would not
    // carry this picture.
    ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), GetParam().HotSpot);
    const QImage bitmap = cursor.bitmap().toImage();
    const QImage mask = cursor.mask().toImage();
    ASSERT_EQ(bitmap.size(), QSize(32, 32));
    ASSERT_EQ(mask.size(), QSize(32, 32));

    int black = 0, white = 0, transparent = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // A set mask bit makes the pixel opaque, and a set bitmap bit then makes it black,
            // otherwise white. Where the mask bit is clear the pixel counts as transparent,
            // whatever the bitmap says. The images give colours, not bits, so each is compared
            // with the colour that stands for a set bit.
            const bool opaque = mask.pixel(x, y) == QColor(Qt::color1).rgb();
            const bool dark = bitmap.pixel(x, y) == QColor(Qt::color1).rgb();
            (opaque ? (dark ? black : white) : transparent)++;
        }
    }
    // The three counts share 32 * 32 = 1024 pixels. Their order, transparent over white over
    // black, would break if mask or colours were inverted.
    EXPECT_GT(black, 0) << "outline";
    EXPECT_GT(white, black) << "filled with white";
    EXPECT_GT(transparent, white) << "transparent around the picture";

    const QPoint hot = GetParam().HotSpot;
    EXPECT_EQ(mask.pixel(hot), QColor(Qt::color1).rgb()) << "the hotspot is opaque";
    EXPECT_EQ(bitmap.pixel(hot), QColor(Qt::color1).rgb()) << "the hotspot is on the black outline";
}

INSTANTIATE_TEST_SUITE_P(Resources, HandCursorResource, testing::ValuesIn(HandCursors),
                         CaseTables::CaseName());

// The standard 16-colour palette, in Windows order.
const QRgb SixteenColours[16] = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

TEST(MainIcon, IsA32x32SixteenColourIconFile)
{
    const QByteArray data = ReadResource(MainIconResourcePath());
    // Header 6, directory entry 16, bitmap header 40, palette 64, picture 512 at two pixels a
    // byte, mask 128: 766 bytes in all.
    ASSERT_EQ(data.size(), 6 + 16 + 40 + 16 * 4 + 32 * 32 / 2 + 128);

    ExpectOneImageOf32x32(data, 1, 4);
    EXPECT_EQ(At(data, 8, 1), 16u) << "colour count";
    EXPECT_EQ(At(data, 12, 2), 4u) << "bits per pixel";
    // A palette entry is stored as blue, green, red and a zero byte, so read as a little-endian
    // number it is 0xRRGGBB. The mask drops the alpha that qRgb sets: entry 1 is 0xFF800000 in the
    // table and 0x800000 in the file.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(At(data, 62 + 4 * i, 4), SixteenColours[i] & 0xFFFFFFu) << "palette entry " << i;
}

TEST(MainIcon, LoadsThroughQtWithATransparentBackground)
{
    const QImage icon(MainIconResourcePath());

    ASSERT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(31, 31)), 0);
    EXPECT_EQ(qAlpha(icon.pixel(16, 16)), 255);
    QSet<QRgb> colours;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The colour of a fully transparent pixel is never seen, so it need not belong to the
            // palette.
            if (qAlpha(icon.pixel(x, y)) == 0)
                continue;
            const QRgb colour = icon.pixel(x, y);
            // The table's colours have alpha 255 and the comparison includes it, so a
            // half-transparent pixel fails as well.
            EXPECT_NE(std::find(std::begin(SixteenColours), std::end(SixteenColours), colour),
                      std::end(SixteenColours))
                << "pixel " << x << "," << y << " is #" << std::hex << colour;
            colours.insert(colour);
        }
    }
    EXPECT_GE(colours.size(), 4) << "a picture, not a blot";
}

// The icon theme's sizes, installed from the source tree, are all embedded for the window icon, each the
// one drawing resized pixel for pixel.
TEST(MainIcon, EveryThemeSizeIsEmbeddedAsTheDrawingAtThatSize)
{
    // The theme directory has one folder for each size, named like "16x16"; these names are
    // compared with the embedded sizes at the end.
    QStringList installed =
        QDir(QStringLiteral(ZQV_ICON_THEME_DIR)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList embedded;
    // Drawing and icons are brought to one format, so that their pixels can be compared as plain
    // numbers.
    const QImage drawing = QImage(MainIconResourcePath()).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(drawing.size(), QSize(32, 32));
    int previous = 0;
    for (const QString& path : MainIconThemeResourcePaths()) {
        const QImage icon = QImage(path).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(icon.isNull()) << path.toStdString();
        const int size = icon.width();
        EXPECT_EQ(icon.height(), size) << path.toStdString();
        // Strictly growing sizes also rule out the same size appearing twice.
        EXPECT_GT(size, previous) << "smallest first";
        previous = size;
        embedded << QStringLiteral("%1x%1").arg(size);
        EXPECT_TRUE(path.contains(QStringLiteral("/%1x%1/").arg(size))) << path.toStdString();
        int differing = 0;
        // Each pixel is compared with its nearest source pixel by integer division. At size 48,
        // column 47 maps to 47 * 32 / 48 = 31, the last one; at size 16, column 15 maps to 30, so
        // every second pixel is used. Smooth scaling would fail.
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                differing += icon.pixel(x, y) != drawing.pixel(x * 32 / size, y * 32 / size);
        EXPECT_EQ(differing, 0) << size << " x " << size << " is not the drawing resized";
    }
    // Both lists are sorted as text before comparing, because the embedded one was collected by
    // growing size, and as text "128x128" comes before "16x16".
    installed.sort();
    embedded.sort();
    EXPECT_EQ(embedded, installed);
    EXPECT_TRUE(embedded.contains(QStringLiteral("16x16")) && embedded.contains(QStringLiteral("48x48")));
}

TEST(VersionData, IsTheProductVersionInRussian)
{
    using namespace ZQVVersion;
    // Joins the numbers with dots, so 1, 2 and 3 give "1.2.3". Building the expected text from the
    // numeric constants ensures that the version strings cannot drift away from them.
    const auto parts = [](std::initializer_list<int> numbers) {
        std::string text;
        for (int n : numbers)
            text += (text.empty() ? "" : ".") + std::to_string(n);
        return text;
    };
    EXPECT_EQ(FileVersion, parts({Major, Minor, Release, Build}));
    EXPECT_EQ(ProductVersion, parts({Major, Minor, Release, Build}));
    EXPECT_STREQ(ProductName, "ZQV Brantel");
    // The windows show two parts, the converter and the package three.
    EXPECT_EQ(ShortVersion, parts({Major, Minor}));
    EXPECT_EQ(ReleaseVersion, parts({Major, Minor, Release}));
    // 0x0419 is the Windows language identifier for Russian, and 1251 the Cyrillic code page that
    // goes with it.
    EXPECT_EQ(ZQVVersion::LanguageId, 0x0419u);
    EXPECT_EQ(ZQVVersion::CodePage, 1251u);
}

} // namespace
