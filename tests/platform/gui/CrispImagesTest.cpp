// Glyphs and icons in whole device pixels: at every scale each picture pixel is copied, never blended, at
// 2 and 3 as the picture enlarged by copying, and between whole steps at the size of the step below.
#include "platform/gui/CrispImages.h"

#include "platform/gui/FileGlyphs.h"

#include <QPainter>
#include <QSet>
#include <QtMath>
#include <gtest/gtest.h>

namespace {

const QRgb Background = qRgb(1, 2, 3);

QSet<QRgb> Colours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

// The glyph over the background, as the picture's own pixels blend only with what lies under them.
QImage Flattened(const QImage& glyph)
{
    QImage flat(glyph.size(), QImage::Format_RGB32);
    flat.fill(Background);
    QPainter(&flat).drawImage(0, 0, glyph);
    return flat;
}

TEST(CrispImages, GlyphsAreCopiedToWholeDevicePixelsAtEveryScale)
{
    const QImage glyph = FileGlyph();
    const QSet<QRgb> own = Colours(Flattened(glyph)) | QSet<QRgb>{Background};
    for (qreal scale = 1; scale <= 3; scale += 0.25) {
        SCOPED_TRACE(testing::Message() << "at " << scale);
        QImage device(qCeil(24 * scale), qCeil(24 * scale), QImage::Format_RGB32);
        device.setDevicePixelRatio(scale);
        device.fill(Background);
        {
            QPainter painter(&device);
            DrawCrispImage(painter, QRect(QPoint(3, 3), glyph.size()), glyph);
        }
        EXPECT_TRUE(own.contains(Colours(device))) << "no blended colour";
        const int step = int(scale);
        // The enlarged picture stands whole in the device image, somewhere in its place.
        const QImage enlarged = Flattened(EnlargedImage(glyph, step)).convertToFormat(QImage::Format_RGB32);
        bool found = false;
        for (int y = 0; y + enlarged.height() <= device.height() && !found; ++y)
            for (int x = 0; x + enlarged.width() <= device.width() && !found; ++x)
                found = device.copy(x, y, enlarged.width(), enlarged.height()) == enlarged;
        EXPECT_TRUE(found);
    }
}

TEST(CrispImages, IconsHandOutPixmapsOfCopiedPixels)
{
    const QImage glyph = DriveGlyph();
    const QIcon icon = CrispIcon(glyph);
    for (const qreal scale : {1.0, 1.25, 1.5, 2.0, 3.0}) {
        SCOPED_TRACE(testing::Message() << "at " << scale);
        const QPixmap pixmap = icon.pixmap(glyph.size(), scale);
        EXPECT_EQ(pixmap.size(), (QSizeF(glyph.size()) * scale).toSize());
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        QSet<QRgb> allowed = Colours(glyph.convertToFormat(QImage::Format_ARGB32));
        allowed.insert(qRgba(0, 0, 0, 0));
        EXPECT_TRUE(allowed.contains(Colours(image))) << "no blended colour";
    }
}

} // namespace
