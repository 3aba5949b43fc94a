/*
 * Enlarges small pictures by whole steps and aligns them to whole device pixels. DrawCrispImage
 * does this for a painter, and the icon engine's paint() goes through it too. Pixmap requests
 * instead derive the step from the requested size and centre the copy on a transparent canvas.
 */
#include "platform/gui/CrispImages.h"

#include "platform/gui/Canvas.h"

#include <QIconEngine>
#include <QPainter>

#include <cmath>

QImage EnlargedImage(const QImage& image, int step)
{
    if (step <= 1)
        return image;
    return image.scaled(image.size() * step, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

void DrawCrispImage(QPainter& painter, const QRect& cell, const QImage& image)
{
    const qreal scale = DeviceScale(painter);
    QImage device = EnlargedImage(image, DeviceStep(painter));
    // With this ratio, one pixel of the enlarged copy covers one device pixel.
    device.setDevicePixelRatio(scale);
    // The top-left corner on a device pixel, so that each picture pixel is copied to whole device pixels.
    const QTransform toDevice = painter.deviceTransform();
    // Counted in device pixels: a 16-pixel cell at scale 1.5 is 24 wide, so a 16-pixel copy starts
    // 4 in.
    const QSizeF room = QSizeF(cell.size()) * scale - QSizeF(device.size());
    const QPointF corner = toDevice.map(QPointF(cell.topLeft())) + QPointF(room.width(), room.height()) / 2;
    const QPointF whole(std::round(corner.x()), std::round(corner.y()));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // drawImage takes logical coordinates, so the rounded corner is mapped back.
    painter.drawImage(toDevice.inverted().map(whole), device);
    painter.restore();
}

namespace {

// Pixmaps of one picture at any device size: enlarged by the whole steps that fit, centred.
class TCrispIconEngine : public QIconEngine
{
public:
    explicit TCrispIconEngine(QImage image) : FImage(std::move(image)) {}

    QIconEngine* clone() const override { return new TCrispIconEngine(FImage); }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode, QIcon::State, qreal) override
    {
        // A null picture has zero width and height, by which the step below would divide.
        if (FImage.isNull() || size.isEmpty())
            return {};
        // A 16-pixel picture in 40 pixels gets step 2 and margins of 4; one larger than the size
        // keeps step 1 and is cropped.
        const int step =
            std::max(1, std::min(size.width() / FImage.width(), size.height() / FImage.height()));
        const QImage enlarged = EnlargedImage(FImage, step);
        QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        painter.drawImage((size.width() - enlarged.width()) / 2, (size.height() - enlarged.height()) / 2,
                          enlarged);
        painter.end();
        return QPixmap::fromImage(canvas);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        DrawCrispImage(*painter, rect, FImage);
    }

private:
    const QImage FImage;
};

} // namespace

QIcon CrispIcon(const QImage& image)
{
    // The icon takes ownership of the engine.
    return QIcon(new TCrispIconEngine(image));
}
