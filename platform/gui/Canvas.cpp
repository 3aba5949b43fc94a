#include "platform/gui/Canvas.h"

#include <QPainter>

TCanvas::TCanvas() : FFont(std::make_unique<TFont>())
{}

TCanvas::~TCanvas() = default;

QPainter& TCanvas::Painter() const
{
    Q_ASSERT_X(FHandle, "TCanvas", "drawing needs a painter");
    return *FHandle;
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    QPainter& p = Painter();
    if (x2 <= x1 || y2 <= y1)
        return;
    if (FBrush.Style() == bsSolid && x2 - x1 > 2 && y2 - y1 > 2)
        p.fillRect(QRect(x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2), ColorToQColor(FBrush.Color()));
    // Four edge strips: Qt's outlined rectangle reaches one pixel past its right and bottom edges.
    const QColor pen = ColorToQColor(FPen.Color());
    p.fillRect(QRect(x1, y1, x2 - x1, 1), pen);
    p.fillRect(QRect(x1, y2 - 1, x2 - x1, 1), pen);
    p.fillRect(QRect(x1, y1, 1, y2 - y1), pen);
    p.fillRect(QRect(x2 - 1, y1, 1, y2 - y1), pen);
}

void TCanvas::FillRect(const TRect& rect)
{
    if (rect.Width() > 0 && rect.Height() > 0)
        Painter().fillRect(rect.ToQRect(), ColorToQColor(FBrush.Color()));
}

void TCanvas::MoveTo(int x, int y)
{
    FPenPos = {x, y};
}

void TCanvas::LineTo(int x, int y)
{
    Q_ASSERT_X(x == FPenPos.X || y == FPenPos.Y, "TCanvas::LineTo", "lines are horizontal or vertical");
    const QPoint start(FPenPos.X, FPenPos.Y);
    const QPoint end(x, y);
    FPenPos = {x, y};
    if (start == end)
        return;
    // The pixels from the start up to the one before the end, whichever way the line runs: Qt's own line
    // leaves out the greater end rather than the end point, and draws a pixel for an empty line.
    const QPoint step((end.x() > start.x()) - (end.x() < start.x()),
                      (end.y() > start.y()) - (end.y() < start.y()));
    const QPoint last = end - step;
    Painter().fillRect(QRect(start, QSize(1, 1)).united(QRect(last, QSize(1, 1))),
                       ColorToQColor(FPen.Color()));
}
