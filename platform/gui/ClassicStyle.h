#pragma once
// The look of the standard controls: Qt's built-in "Windows" style with its frames, edges and focus
// rectangles drawn in whole device pixels, as the library's own controls draw theirs, so that at every
// scale a one-pixel line is as many device lines as the scale has whole steps.

#include <QProxyStyle>

class TClassicStyle : public QProxyStyle
{
    Q_OBJECT

public:
    TClassicStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    // Between whole steps of the scale, letters drawn in black and white stand at fractions of a device
    // pixel, where thin marks may fall between the pixels (the colon of "Character set:" at 1.25): there the
    // captions the style draws (group box titles, options, buttons of message boxes) are smoothed.
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
                      const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
};
