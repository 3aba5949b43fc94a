/*
 * Draws a text label itself and keeps its size fitted to the text. A paint event lends its painter
 * to the canvas, then Paint fills the background, finds the text rectangle and draws into it.
 * Measuring and drawing share DoDrawText, told apart by DT_CALCRECT, so an override affects sizing
 * as well as painting. Setters that change the text's extent call AdjustBounds, while those that
 * only move it or change the background just repaint.
 */
#include "platform/gui/Label.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// DrawText flags by Alignment and by WordWrap.
constexpr quint16 AlignmentFlags[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
// Both tables are indexed by the property value itself, so the first must keep the order of
// TAlignment.
constexpr quint16 WordWrapFlags[] = {0, DT_WORDBREAK};

// The size before the first caption sizes an auto-sized label.
constexpr int DefaultWidth = 65;
constexpr int DefaultHeight = 17;

} // namespace

TCustomLabel::TCustomLabel(QWidget* parent) : TWinControl<QLabel>(parent)
{
    // QLabel keeps the caption only for its accelerator; the label draws the text itself.
    setTextFormat(Qt::PlainText);
    SetBounds(Left(), Top(), DefaultWidth, DefaultHeight);
    SetClickEvents(true);
}

TCustomLabel::~TCustomLabel() = default;

void TCustomLabel::SetFocusControl(QWidget* control)
{
    setBuddy(control);
    // Runs after setBuddy, because it writes the accessible name to whatever the buddy is now.
    UpdateAccelerator();
}

QString TCustomLabel::ReadCaption() const
{
    return FShowAccelChar ? WithoutPrefix(Caption()) : Caption();
}

void TCustomLabel::SetAutoSize(bool autoSize)
{
    if (FAutoSize == autoSize)
        return;
    FAutoSize = autoSize;
    AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment alignment)
{
    if (FAlignment == alignment)
        return;
    FAlignment = alignment;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout layout)
{
    if (FLayout == layout)
        return;
    FLayout = layout;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool wordWrap)
{
    if (FWordWrap == wordWrap)
        return;
    FWordWrap = wordWrap;
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::SetTransparent(bool transparent)
{
    if (FTransparent == transparent)
        return;
    FTransparent = transparent;
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool show)
{
    if (FShowAccelChar == show)
        return;
    FShowAccelChar = show;
    UpdateAccelerator();
    AdjustBounds();
    Invalidate();
}

void TCustomLabel::UpdateAccelerator()
{
    QString text = Caption();
    // QLabel would take the D of "R&D" as an accelerator; "R&&D" makes the ampersand plain text.
    if (!FShowAccelChar)
        text.replace(QLatin1Char('&'), QLatin1String("&&"));
    setText(text);
    // A list box does not look for a label that points at it, as other controls do.
    if (QWidget* control = buddy())
        control->setAccessibleName(ReadCaption());
}

void TCustomLabel::CMFontChanged()
{
    TWinControl::CMFontChanged();
    AdjustBounds();
}

void TCustomLabel::CMTextChanged()
{
    TWinControl::CMTextChanged();
    AdjustBounds();
}

void TCustomLabel::AdjustBounds()
{
    if (!FAutoSize)
        return;
    // Measuring starts from the current client width, at which wrapped text breaks, and leaves the
    // needed size in rect. Right-justified at left 100 and width 65, a text 40 wide moves the left
    // edge to 125, so the right edge stays at 165.
    TRect rect = ClientRect();
    DoDrawText(rect, DT_EXPANDTABS | DT_CALCRECT | WordWrapFlags[FWordWrap]);
    // A right-justified label keeps its right edge, the others their left.
    const int left = FAlignment == taRightJustify ? Left() + Width() - rect.Right : Left();
    SetBounds(left, Top(), rect.Right, rect.Bottom);
}

void TCustomLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const TBorrowedPainter borrowed(FCanvas, painter);
    Paint();
}

void TCustomLabel::Paint()
{
    PaintBackground();
    const unsigned flags = DrawStyleFlags();
    TRect rect = LayoutRect(flags);
    DoDrawText(rect, flags);
}

void TCustomLabel::PaintBackground()
{
    if (!FTransparent) {
        FCanvas.Brush().SetColor(Color());
        FCanvas.Brush().SetStyle(bsSolid);
        FCanvas.FillRect(ClientRect());
    }
    FCanvas.Brush().SetStyle(bsClear);
}

unsigned TCustomLabel::DrawStyleFlags() const
{
    return DT_EXPANDTABS | WordWrapFlags[FWordWrap] | AlignmentFlags[FAlignment];
}

TRect TCustomLabel::LayoutRect(unsigned flags)
{
    TRect rect = ClientRect();
    if (FLayout == tlTop)
        return rect;
    DoDrawText(rect, flags | DT_CALCRECT);
    // Measuring fitted the rectangle to the text; the full width is restored so that right and
    // centre alignment work across the label.
    rect.Left = 0;
    rect.Right = Width();
    // The division truncates toward zero: a text 3 pixels taller than the label moves up by 1.
    const int room = Height() - rect.Bottom;
    // In a label 40 high, a text 16 high leaves room 24: it moves down 24 for tlBottom, 12 for
    // tlCenter.
    OffsetRect(rect, 0, FLayout == tlBottom ? room : room / 2);
    return rect;
}

void TCustomLabel::DoDrawText(TRect& rect, unsigned flags)
{
    const TLabelText text = PrepareText(flags);
    if (!DrawDisabledText(rect, text))
        DrawTextCopy(rect, text, Font()->Color());
}

TCustomLabel::TLabelText TCustomLabel::PrepareText(unsigned flags)
{
    QString text = GetLabelText();
    // A lone "&" is a prefix with nothing to show, so it is measured like an empty caption.
    if ((flags & DT_CALCRECT) && (text.isEmpty() || (FShowAccelChar && text == QLatin1String("&"))))
        text += QLatin1Char(' ');
    if (!FShowAccelChar)
        flags |= DT_NOPREFIX;
    FCanvas.SetFont(*Font());
    return {text, flags};
}

void TCustomLabel::DrawTextCopy(TRect& rect, const TLabelText& text, TColor color, TPoint shift)
{
    // Only the canvas's copy of the font is recoloured; the label's own keeps its colour.
    // PrepareText must run first to load that font.
    FCanvas.Font().SetColor(color);
    DrawText(FCanvas, text.Text, rect, text.Flags, shift);
}

bool TCustomLabel::DrawDisabledText(TRect& rect, const TLabelText& text)
{
    if (Enabled())
        return false;
    // The highlight copy works on a rectangle of its own: a measuring call returns the plain text's.
    TRect highlight = rect;
    // The highlight goes first, one pixel down and right, so that the shadow copy covers it where
    // they overlap.
    DrawTextCopy(highlight, text, clBtnHighlight, {1, 1});
    DrawTextCopy(rect, text, clBtnShadow);
    return true;
}

void TCustomLabel::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}
void TCustomLabel::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}
void TCustomLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}
void TCustomLabel::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
}
