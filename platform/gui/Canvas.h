#pragma once
// Pens, brushes and the canvas through which owner-drawn controls paint.

#include "platform/gui/Colors.h"
#include "platform/gui/Font.h"
#include "platform/gui/Geometry.h"

#include <QColor>
#include <QRect>

#include <memory>

class QPainter;

// Device pixels per logical pixel of what the painter draws on.
qreal DeviceScale(const QPainter& painter);

// The whole steps of that scale, at least 1: the device lines of a line one pixel wide.
int DeviceStep(const QPainter& painter);

// The whole device pixels that stand for a logical rectangle of the painter's device. A line one pixel
// wide is as many device lines as the scale has whole steps (two at 2 and at 2.5, one at 1.5), never part
// of one; near the device's edges, where frames and bevels lie, positions are counted in such steps from
// the nearer edge, so that adjacent lines stay adjacent; elsewhere they follow the scale. At a scale of
// whole steps this is the rectangle scaled.
QRect DeviceRect(const QPainter& painter, const QRect& rect);

// Fills device pixels, given in device coordinates, through the painter.
void FillDeviceRect(QPainter& painter, const QRect& device, const QColor& color);

// Lines are one pixel wide.
class TPen
{
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor color) { FColor = color; }

private:
    TColor FColor = clBlack;
};

enum TBrushStyle { bsSolid, bsClear };

class TBrush
{
public:
    TColor Color() const { return FColor; }
    // A colour given to a clear brush makes it solid.
    void SetColor(TColor color)
    {
        FColor = color;
        if (FStyle == bsClear)
            FStyle = bsSolid;
    }
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle style) { FStyle = style; }

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

// A drawing surface that has a device only while it borrows the painter of one paint event.
// Lines are horizontal or vertical and include their start point but not their end point;
// rectangles exclude their right and bottom edges. Every pixel drawn is whole device pixels (DeviceRect).
class TCanvas
{
public:
    TCanvas();
    ~TCanvas();

    QPainter* Handle() const { return FHandle; }
    void SetHandle(QPainter* painter) { FHandle = painter; }

    TPen& Pen() { return FPen; }
    TBrush& Brush() { return FBrush; }
    TFont& Font() { return *FFont; }
    void SetFont(const TFont& font) { FFont->Assign(font); }

    void Rectangle(int x1, int y1, int x2, int y2);
    void FillRect(const TRect& rect);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);

private:
    QPainter& Painter() const;
    void Fill(const QRect& rect, TColor color);

    QPainter* FHandle = nullptr;
    TPen FPen;
    TBrush FBrush;
    std::unique_ptr<TFont> FFont;
    TPoint FPenPos;
};

// Lends a canvas the painter of one paint for as long as it lives and takes it back on every path, also
// when an exception passes, so that the canvas never keeps the painter of a finished paint.
class TBorrowedPainter
{
public:
    TBorrowedPainter(TCanvas& canvas, QPainter& painter) : FCanvas(canvas) { FCanvas.SetHandle(&painter); }
    ~TBorrowedPainter() { FCanvas.SetHandle(nullptr); }
    TBorrowedPainter(const TBorrowedPainter&) = delete;
    TBorrowedPainter& operator=(const TBorrowedPainter&) = delete;

private:
    TCanvas& FCanvas;
};
