#include "platform/gui/ClassicFonts.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

struct TFaceCase
{
    const char* Family;
    int Pixels;
    qreal Scale;
    const char* Face;
    int FacePixels;
};

// The bitmap MS Sans Serif only where the device draws its own cell; elsewhere the scalable stand-in at the
// bitmap's size, so that the text is as large at 2x as the bitmap's at 1x.
TEST(ClassicFont, TheBitmapFaceOnlyWhereTheDeviceDrawsItsCell)
{
    const TFaceCase Cases[] = {
        {"MS Sans Serif", 10, 1, "MS Sans Serif", 10},
        {"MS Sans Serif", 11, 1, "MS Sans Serif", 11},
        {"MS Sans Serif", 10, 1.25, "Liberation Sans", 11},
        {"MS Sans Serif", 10, 1.5, "Liberation Sans", 11},
        {"MS Sans Serif", 10, 2, "Liberation Sans", 11},
        {"MS Sans Serif", 8, 3, "Liberation Sans", 11},
        {"ms sans serif", 11, 2, "Liberation Sans", 11},
        {"MS Sans Serif", 13, 1, "Liberation Sans", 13},
        {"MS Sans Serif", 13, 2, "Liberation Sans", 13},
        {"Tahoma", 11, 2, "Tahoma", 11},
        {"Times New Roman", 25, 1.5, "Liberation Serif", 25},
    };
    for (const TFaceCase& c : Cases) {
        SCOPED_TRACE(testing::Message() << c.Family << " " << c.Pixels << " px at " << c.Scale);
        const QFont font = ClassicFont(QString::fromLatin1(c.Family), c.Pixels, c.Scale);
        EXPECT_EQ(QFontInfo(font).family(), QLatin1String(c.Face))
            << "install fonts-wine and fonts-liberation";
        EXPECT_EQ(font.pixelSize(), c.FacePixels);
    }
}

int GlyphCount(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        glyphs += int(run.glyphIndexes().size());
    return glyphs;
}

// Every face the program draws with, at every scale: no two letters join into one glyph ("TM" of
// "x.TMP" into "™", "fi" into "ﬁ"), while kerning stays.
TEST(ClassicFont, EveryFaceShowsEveryCharacterItHolds)
{
    struct TLigatureCase
    {
        const char* Family;
        int Pixels;
        qreal Scale;
    };
    const TLigatureCase Cases[] = {
        {"MS Sans Serif", 10, 1}, {"MS Sans Serif", 10, 2},   {"MS Sans Serif", 10, 1.5},
        {"Tahoma", 11, 1},        {"Times New Roman", 25, 1}, {"Arial", 13, 2},
    };
    const char* const Texts[] = {"x.TMP", "INDEX.HTM", "Cannot create file C:\\OFFICE\\FILE.TMP",
                                 "office fi ffl"};
    for (const TLigatureCase& c : Cases)
        for (const char* text : Texts) {
            SCOPED_TRACE(testing::Message() << c.Family << " at " << c.Scale << ": " << text);
            const QString string = QString::fromLatin1(text);
            EXPECT_EQ(GlyphCount(ClassicFont(QString::fromLatin1(c.Family), c.Pixels, c.Scale), string),
                      string.size());
        }
    // The spacing that keeps ligatures out leaves the advances alone and the kerning on.
    QFont kerned = ClassicFont(QStringLiteral("Times New Roman"), 25, 1);
    QFont plain = kerned;
    plain.setKerning(false);
    EXPECT_LT(QFontMetricsF(kerned).horizontalAdvance(QStringLiteral("AVAV")),
              QFontMetricsF(plain).horizontalAdvance(QStringLiteral("AVAV")));
}

} // namespace
