#pragma once
// What the tests that look at a control's painting share: rendering, a palette whose system colours
// are all different, and the expected picture of copies of one text drawn at offsets.

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QString>
#include <QWidget>
#include <gtest/gtest.h>
#include <vector>

namespace Pictures {

// The system colours the labels draw with, each one distinct from the others and from the plain
// colours the tests use.
inline const QColor Face(40, 40, 250);         // clBtnFace
inline const QColor Highlight(250, 40, 40);    // clBtnHighlight
inline const QColor Shadow(30, 150, 30);       // clBtnShadow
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

// One copy of the text: its offset from the reference text and its colour.
struct TCopy
{
    int dx;
    int dy;
    QColor color;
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
                if (reference.pixelColor(x, y) == text && result.rect().contains(x + copy.dx, y + copy.dy))
                    result.setPixelColor(x + copy.dx, y + copy.dy, copy.color);
    return result;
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

} // namespace Pictures
