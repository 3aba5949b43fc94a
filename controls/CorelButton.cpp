#include "controls/CorelButton.h"

#include "platform/gui/DrawText.h"
#include "platform/gui/Mouse.h"

#include <QPainter>

namespace {

constexpr int DefaultWidth = 75;
constexpr int DefaultHeight = 23;
constexpr unsigned CaptionFormat = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
// The focus rectangle lies this far inside the frame.
constexpr int FocusInset = 3;

} // namespace

TCorelButton::TCorelButton(QWidget* parent) : TButton(parent)
{
    SetWidth(DefaultWidth);
    SetHeight(DefaultHeight);
}

QSize TCorelButton::sizeHint() const
{
    return size();
}

void TCorelButton::SetButtonStyle(bool active)
{
    // The inherited look is never used: this button paints every state itself.
    if (FDefaultStyle == active)
        return;
    FDefaultStyle = active;
    Refresh();
}

void TCorelButton::CMFontChanged()
{
    TButton::CMFontChanged();
    Invalidate();
}

void TCorelButton::CMEnabledChanged()
{
    TButton::CMEnabledChanged();
    Invalidate();
}

void TCorelButton::CMMouseEnter()
{
    TButton::CMMouseEnter();
    if (!FHot)
        Invalidate();
}

void TCorelButton::CMMouseLeave()
{
    TButton::CMMouseLeave();
    if (FHot)
        Invalidate();
}

void TCorelButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawItem(painter, {isDown(), hasFocus(), !isEnabled()});
}

bool TCorelButton::PointerInside() const
{
    // Only the position counts, whatever window lies over it.
    const TPoint topLeft = ClientToScreen({0, 0});
    const TPoint bottomRight = ClientToScreen({Width(), Height()});
    return PtInRect({topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y}, GetCursorPos());
}

void TCorelButton::DrawTopLeft(const TRect& r, TColor color)
{
    FCanvas.Pen().SetColor(color);
    FCanvas.MoveTo(r.Left, r.Bottom - 2);
    FCanvas.LineTo(r.Left, r.Top);
    FCanvas.LineTo(r.Right - 1, r.Top);
}

void TCorelButton::DrawBottomRight(const TRect& r, TColor color)
{
    FCanvas.Pen().SetColor(color);
    FCanvas.MoveTo(r.Right - 1, r.Top);
    FCanvas.LineTo(r.Right - 1, r.Bottom - 1);
    FCanvas.LineTo(r.Left - 1, r.Bottom - 1);
}

void TCorelButton::DrawCaption(TRect r, TColor color, TPoint shift)
{
    FCanvas.Font().SetColor(color);
    DrawText(FCanvas, Caption(), r, CaptionFormat, shift);
}

void TCorelButton::DrawItem(QPainter& painter, const TButtonDrawState& state)
{
    const TBorrowedPainter borrowed(FCanvas, painter);

    TRect r = ClientRect();
    FHot = PointerInside();
    FCanvas.Brush().SetColor(clBtnFace);

    // Frame: the window's active button or the focused one; everything else is drawn inside it.
    if (FDefaultStyle || state.Focused) {
        FCanvas.Pen().SetColor(clWindowText);
        FCanvas.Rectangle(r.Left, r.Top, r.Right, r.Bottom);
        InflateRect(r, -1, -1);
    }

    FCanvas.FillRect(r);

    // Edge: sunken while pressed, raised under the pointer, flat otherwise.
    if (state.Pressed) {
        DrawTopLeft(r, clBtnShadow);
        DrawBottomRight(r, clBtnHighlight);
    } else if (FHot) {
        DrawTopLeft(r, clBtnHighlight);
        DrawBottomRight(r, clWindowText);
        TRect inner = r;
        InflateRect(inner, -1, -1);
        DrawBottomRight(inner, clBtnShadow);
    } else {
        DrawTopLeft(r, clBtnHighlight);
        DrawBottomRight(r, clBtnShadow);
    }

    if (FDefaultStyle && state.Focused) {
        InflateRect(r, -FocusInset, -FocusInset);
        DrawFocusRect(painter, r);
    }
    // Pressed, the caption and its rectangle move one pixel down and right.
    const TPoint pressed = state.Pressed ? TPoint{1, 1} : TPoint{};

    // Caption: the button text colour whatever the font's own colour; embossed only when both the control
    // and the request are disabled.
    FCanvas.SetFont(*Font());
    FCanvas.Brush().SetStyle(bsClear);
    if (Enabled() || !state.Disabled) {
        DrawCaption(r, clBtnText, pressed);
    } else {
        DrawCaption(r, clBtnHighlight, {pressed.X + 1, pressed.Y + 1});
        DrawCaption(r, clBtnShadow, pressed);
    }
}
