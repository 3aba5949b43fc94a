#pragma once
// What the tests that look at a control's painting share: rendering, a palette whose system colours
// are all different, the expected picture of copies of one text drawn at offsets, and comparing ink boxes.

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPalette>
#include <QRect>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Pictures {

// The system colours the controls draw with, each one distinct from the others and from the plain
// colours the tests use, so that each pixel tells which step drew it.
inline const QColor Face(40, 40, 250);         // clBtnFace
inline const QColor Highlight(250, 40, 40);    // clBtnHighlight
inline const QColor Shadow(30, 150, 30);       // clBtnShadow
inline const QColor DarkShadow(48, 0, 48);     // cl3DDkShadow
inline const QColor ButtonText(16, 32, 160);   // clBtnText
inline const QColor WindowText(10, 10, 10);    // clWindowText
inline const QColor Background(255, 255, 255); // clWhite, the labels' own colour in the tests

// Puts those colours into the application palette for the life of the object.
class TDistinctColors
{
public:
    TDistinctColors() : FSaved(QApplication::palette())
    {
        QPalette palette = FSaved;
        palette.setColor(QPalette::Button, Face);
        palette.setColor(QPalette::Light, Highlight);
        palette.setColor(QPalette::Dark, Shadow);
        palette.setColor(QPalette::Shadow, DarkShadow);
        palette.setColor(QPalette::ButtonText, ButtonText);
        palette.setColor(QPalette::WindowText, WindowText);
        QApplication::setPalette(palette);
    }
    ~TDistinctColors() { QApplication::setPalette(FSaved); }
    TDistinctColors(const TDistinctColors&) = delete;
    TDistinctColors& operator=(const TDistinctColors&) = delete;

private:
    QPalette FSaved;
};

inline QImage Render(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The widget drawn into an image of `scale` device pixels per logical pixel, as a screen of that scale
// shows it.
inline QImage RenderAt(QWidget& widget, qreal scale)
{
    QImage image(qRound(widget.width() * scale), qRound(widget.height() * scale), QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::magenta);
    widget.render(&image);
    return image;
}

// What a picture of logical pixels looks like at `scale` when a logical pixel is as many device lines as
// the scale has whole steps: each device pixel shows the logical pixel as many steps from the same edge.
// For a picture whose middle is plain, as a control's edges around its face.
inline QImage AtScale(const QImage& logical, qreal scale)
{
    const int step = std::max(1, int(scale));
    QImage device(qRound(logical.width() * scale), qRound(logical.height() * scale), logical.format());
    const auto source = [step](int at, int length, int deviceLength) {
        return at * 2 < deviceLength ? std::min(at / step, length - 1)
                                     : std::max(length - 1 - (deviceLength - 1 - at) / step, 0);
    };
    for (int y = 0; y < device.height(); ++y)
        for (int x = 0; x < device.width(); ++x)
            device.setPixel(x, y,
                            logical.pixel(source(x, logical.width(), device.width()),
                                          source(y, logical.height(), device.height())));
    device.setDevicePixelRatio(scale);
    return device;
}

// One copy of the text: its offset from the reference text and its colour.
struct TCopy
{
    int Dx;
    int Dy;
    QColor Color;
};

// What a widget shows when it draws, in order, the copies of the text whose pixels have the colour
// `text` in `reference`, over a plain background.
inline QImage Compose(const QImage& reference, const QColor& text, const std::vector<TCopy>& copies,
                      const QColor& background = Background)
{
    QImage result(reference.size(), QImage::Format_RGB32);
    result.fill(background);
    for (const TCopy& copy : copies)
        for (int y = 0; y < reference.height(); ++y)
            for (int x = 0; x < reference.width(); ++x)
                if (reference.pixelColor(x, y) == text && result.rect().contains(x + copy.Dx, y + copy.Dy))
                    result.setPixelColor(x + copy.Dx, y + copy.Dy, copy.Color);
    return result;
}

// Empty when equal; otherwise where and how they first differ.
inline std::string Difference(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return "sizes differ";
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("pixel (%1, %2) is #%3, expected #%4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                    .arg(expected.pixel(x, y) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                    .toStdString();
    return {};
}

inline int CountPixels(const QImage& image, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == color;
    return count;
}

// The smallest rectangle holding every pixel of the colour; empty when there is none.
inline QRect BoundingBox(const QImage& image, const QColor& color)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == color)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Each edge within one pixel: the rasteriser rounds a centred origin either way.
inline ::testing::AssertionResult NearlySame(const QRect& actual, const QRect& expected)
{
    if (std::abs(actual.left() - expected.left()) <= 1 && std::abs(actual.top() - expected.top()) <= 1 &&
        std::abs(actual.right() - expected.right()) <= 1 &&
        std::abs(actual.bottom() - expected.bottom()) <= 1)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "ink (" << actual.left() << ", " << actual.top() << ") - (" << actual.right() << ", "
           << actual.bottom() << "), expected (" << expected.left() << ", " << expected.top() << ") - ("
           << expected.right() << ", " << expected.bottom() << ")";
}

inline ::testing::AssertionResult SameImage(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "size " << actual.width() << "x" << actual.height()
                                             << ", expected " << expected.width() << "x" << expected.height();
    int differing = 0;
    QString first;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixelColor(x, y) != expected.pixelColor(x, y) && differing++ == 0)
                first = QStringLiteral("(%1, %2) is %3, expected %4")
                            .arg(x)
                            .arg(y)
                            .arg(actual.pixelColor(x, y).name(), expected.pixelColor(x, y).name());
    if (differing == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ, first " << first.toStdString();
}

// Where text in `font` centred both ways in `r` must stand, from the font's own metrics: the advance of the
// text centred across the rectangle, the line's height centred down it, and the glyphs' ink box about that
// origin.
struct TCentredText
{
    QRect Ink;
    int OriginX;
    int Baseline;
};

inline TCentredText CentredText(const QFont& font, const QString& text, const QRect& r)
{
    const QFontMetrics metrics(font);
    const int x = r.left() + (r.width() - metrics.horizontalAdvance(text)) / 2;
    const int baseline = r.top() + (r.height() - metrics.height()) / 2 + metrics.ascent();
    return {metrics.tightBoundingRect(text).translated(x, baseline), x, baseline};
}

} // namespace Pictures
