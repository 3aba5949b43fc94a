#pragma once
// Pens, brushes and the canvas through which owner-drawn controls paint.

#include "platform/gui/Colors.h"
#include "platform/gui/Font.h"
#include "platform/gui/Geometry.h"

#include <memory>

class QPainter;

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
// rectangles exclude their right and bottom edges.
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

    QPainter* FHandle = nullptr;
    TPen FPen;
    TBrush FBrush;
    std::unique_ptr<TFont> FFont;
    TPoint FPenPos;
};
