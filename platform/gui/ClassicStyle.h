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
};
