#include "platform/gui/Bevel.h"

#include <QPainter>

TBevel::TBevel(QWidget* parent) : TWinControl<QWidget>(parent)
{}

void TBevel::SetShape(TBevelShape shape)
{
    if (FShape == shape)
        return;
    FShape = shape;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle style)
{
    if (FStyle == style)
        return;
    FStyle = style;
    Invalidate();
}

void TBevel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    FCanvas.SetHandle(&painter);
    // A lowered bevel has its shadow line first (outer, top or left) and its highlight line second.
    const TColor first = FStyle == bsLowered ? clBtnShadow : clBtnHighlight;
    const TColor second = FStyle == bsLowered ? clBtnHighlight : clBtnShadow;
    const int w = width();
    const int h = height();
    auto line = [this](TColor color, int x1, int y1, int x2, int y2) {
        FCanvas.Pen().SetColor(color);
        FCanvas.MoveTo(x1, y1);
        FCanvas.LineTo(x2, y2);
    };
    // The edges of a rectangle: top and left in one colour, bottom and right (with the corners they
    // share with the others) in another.
    auto edges = [&line](TRect r, TColor topLeft, TColor bottomRight) {
        line(topLeft, r.Left, r.Bottom - 1, r.Left, r.Top);
        line(topLeft, r.Left, r.Top, r.Right - 1, r.Top);
        line(bottomRight, r.Right - 1, r.Top, r.Right - 1, r.Bottom);
        line(bottomRight, r.Left, r.Bottom - 1, r.Right - 1, r.Bottom - 1);
    };
    switch (FShape) {
    case bsBox:
        edges({0, 0, w, h}, first, second);
        break;
    case bsFrame:
        // Etched: the second ring lies one pixel down and right of the first and shows past it.
        edges({1, 1, w, h}, second, second);
        edges({0, 0, w - 1, h - 1}, first, first);
        break;
    case bsTopLine:
        line(first, 0, 0, w, 0);
        line(second, 0, 1, w, 1);
        break;
    case bsBottomLine:
        line(first, 0, h - 2, w, h - 2);
        line(second, 0, h - 1, w, h - 1);
        break;
    case bsLeftLine:
        line(first, 0, 0, 0, h);
        line(second, 1, 0, 1, h);
        break;
    case bsRightLine:
        line(first, w - 2, 0, w - 2, h);
        line(second, w - 1, 0, w - 1, h);
        break;
    case bsSpacer:
        break;
    }
    FCanvas.SetHandle(nullptr);
}
