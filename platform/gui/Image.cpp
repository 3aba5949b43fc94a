/*
 * Loads a picture and paints it at its own size or stretched. SetPicture decodes the file once
 * into FGraphic; paintEvent draws from that copy and paints nothing while it is null. Stretching
 * takes precedence over centring and ignores the picture's proportions.
 */
#include "platform/gui/Image.h"

#include "platform/gui/CrispImages.h"

#include <QImageReader>
#include <QPainter>

TImage::TImage(QWidget* parent) : TWinControl<QWidget>(parent)
{}

void TImage::SetPicture(const QString& path)
{
    if (FPicture == path)
        return;
    // Decoded into a local first, so that a failed read throws with the previous picture still in
    // place.
    QImage largest;
    if (!path.isEmpty()) {
        QImageReader reader(path);
        const int count = std::max(reader.imageCount(), 1);
        for (int i = 0; i < count; ++i) {
            if (count > 1 && !reader.jumpToImage(i))
                break;
            const QImage image = reader.read();
            if (image.width() * image.height() > largest.width() * largest.height())
                largest = image;
        }
        if (largest.isNull())
            throw EInvalidGraphic(QStringLiteral("Cannot read the picture %1: %2")
                                      .arg(path, reader.errorString())
                                      .toStdString());
    }
    FPicture = path;
    FGraphic = largest;
    Invalidate();
}

void TImage::SetCenter(bool center)
{
    if (FCenter == center)
        return;
    FCenter = center;
    Invalidate();
}

void TImage::SetStretch(bool stretch)
{
    if (FStretch == stretch)
        return;
    FStretch = stretch;
    Invalidate();
}

void TImage::paintEvent(QPaintEvent*)
{
    if (FGraphic.isNull())
        return;
    QPainter painter(this);
    if (FStretch) {
        painter.drawImage(rect(), FGraphic);
        return;
    }
    // A picture larger than the control gets a negative corner and loses both sides: 32 pixels in
    // 20 start at -6.
    const QPoint corner =
        FCenter ? QPoint((width() - FGraphic.width()) / 2, (height() - FGraphic.height()) / 2) : QPoint(0, 0);
    DrawCrispImage(painter, QRect(corner, FGraphic.size()), FGraphic);
}
