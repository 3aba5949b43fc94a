#include "controls/ZQVCtrls.h"

namespace {

struct TStyleEffects
{
    TDirection HighlightDirection;
    qint32 HighlightDepth;
    TDirection ShadowDirection;
    qint32 ShadowDepth;
    quint32 ShadowSize;
    // The two colour styles draw the text in the face colour.
    bool FaceText;
};

// One step in a direction: dx pixels to the right, dy pixels down.
struct TDirectionOffset
{
    qint8 dx;
    qint8 dy;
};

// By TDirection.
constexpr TDirectionOffset DirectionOffsets[] = {
    {0, 0}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1},
};

// By TLabelStyle; the lsCustom row is never applied.
constexpr TStyleEffects StyleEffects[] = {
    {drNone, 0, drNone, 0, 0, false},        // lsNormal
    {drNone, 0, drNone, 0, 0, false},        // lsCustom
    {drDownRight, 1, drNone, 0, 0, false},   // lsLowered
    {drDownRight, 1, drUpLeft, 1, 1, true},  // lsLoweredColor
    {drDownRight, 1, drUpLeft, 1, 1, false}, // lsLoweredShadow
    {drUpLeft, 1, drNone, 0, 0, false},      // lsRaised
    {drUpLeft, 1, drDownRight, 1, 1, true},  // lsRaisedColor
    {drUpLeft, 1, drDownRight, 1, 1, false}, // lsRaisedShadow
    {drUpLeft, 1, drDownRight, 1, 4, false}, // lsRaisedShadowLarge
    {drNone, 0, drDownRight, 2, 1, false},   // lsShadow
};

// A deliberate guard beyond the classic label: the setters ignore a value outside the enumerations (a
// cast integer, or a number given through setProperty), which would index past the tables.
bool IsValid(TLabelStyle style)
{
    return style <= lsShadow;
}
bool IsValid(TDirection direction)
{
    return direction <= drUpLeft;
}
template <class T> bool IsValid(T)
{
    return true;
}

// Where `steps` steps in a direction lead, in pixels.
TPoint Steps(TDirection direction, qint64 steps)
{
    const TDirectionOffset step = DirectionOffsets[direction];
    return {int(step.dx * steps), int(step.dy * steps)};
}

} // namespace

TZQVCustomLabel::TZQVCustomLabel(QWidget* parent) : TCustomLabel(parent)
{}

void TZQVCustomLabel::SetLabelStyle(TLabelStyle style)
{
    if (style == FLabelStyle || !IsValid(style))
        return;
    if (style != lsCustom) {
        const TStyleEffects& effects = StyleEffects[style];
        FHighlightDirection = effects.HighlightDirection;
        FHighlightDepth = effects.HighlightDepth;
        FHighlightColor = clBtnHighlight;
        FShadowDirection = effects.ShadowDirection;
        FShadowDepth = effects.ShadowDepth;
        FShadowSize = effects.ShadowSize;
        FShadowColor = clBtnShadow;
        if (effects.FaceText)
            Font()->SetColor(clBtnFace);
    }
    FLabelStyle = style;
    Invalidate();
}

template <class T> void TZQVCustomLabel::SetEffect(T& field, T value)
{
    if (field == value || !IsValid(value))
        return;
    field = value;
    FLabelStyle = lsCustom;
    Invalidate();
}

void TZQVCustomLabel::SetHighlightDirection(TDirection direction)
{
    SetEffect(FHighlightDirection, direction);
}
void TZQVCustomLabel::SetHighlightDepth(qint32 depth)
{
    SetEffect(FHighlightDepth, depth);
}
void TZQVCustomLabel::SetHighlightColor(TColor color)
{
    SetEffect(FHighlightColor, color);
}
void TZQVCustomLabel::SetShadowDirection(TDirection direction)
{
    SetEffect(FShadowDirection, direction);
}
void TZQVCustomLabel::SetShadowDepth(qint32 depth)
{
    SetEffect(FShadowDepth, depth);
}
void TZQVCustomLabel::SetShadowSize(quint32 size)
{
    SetEffect(FShadowSize, size);
}
void TZQVCustomLabel::SetShadowColor(TColor color)
{
    SetEffect(FShadowColor, color);
}

void TZQVCustomLabel::SetOffsetX(qint32 offset)
{
    if (FOffsetX == offset)
        return;
    FOffsetX = offset;
    Invalidate();
}

void TZQVCustomLabel::SetOffsetY(qint32 offset)
{
    if (FOffsetY == offset)
        return;
    FOffsetY = offset;
    Invalidate();
}

void TZQVCustomLabel::CMMouseEnter()
{
    TCustomLabel::CMMouseEnter();
    MouseEnter();
}

void TZQVCustomLabel::CMMouseLeave()
{
    TCustomLabel::CMMouseLeave();
    MouseLeave();
}

void TZQVCustomLabel::MouseEnter()
{
    if (FOnMouseEnter)
        FOnMouseEnter(this);
}

void TZQVCustomLabel::MouseLeave()
{
    if (FOnMouseLeave)
        FOnMouseLeave(this);
}

void TZQVCustomLabel::Paint()
{
    // Only the text moves with the layout and the offsets; the background fills the whole label.
    PaintBackground();
    const unsigned flags = DrawStyleFlags();
    TRect rect = LayoutRect(flags);
    OffsetRect(rect, FOffsetX, FOffsetY);
    DrawLabelText(rect, flags);
}

void TZQVCustomLabel::DrawLabelText(TRect& rect, unsigned flags)
{
    const TLabelText text = PrepareText(flags);
    if (DrawDisabledText(rect, text))
        return;
    if (FLabelStyle != lsNormal) {
        // Copies work on rectangles of their own, so a measuring call returns the plain text's rectangle.
        for (quint32 i = 0; i < FShadowSize; ++i) {
            TRect copy = rect;
            DrawTextCopy(copy, text, FShadowColor, Steps(FShadowDirection, qint64(FShadowDepth) + i));
        }
        TRect copy = rect;
        DrawTextCopy(copy, text, FHighlightColor, Steps(FHighlightDirection, FHighlightDepth));
    }
    // The main copy goes last, on top of the others.
    DrawTextCopy(rect, text, Font()->Color());
}
