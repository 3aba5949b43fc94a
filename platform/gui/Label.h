#pragma once
// The classic static text label: an owner-drawn caption with an accelerator character that moves the
// focus to the label's focus control, sizing to its text, horizontal alignment, vertical layout, word
// wrap and a transparent mode.

#include "platform/gui/Control.h"
#include "platform/gui/DrawText.h"

#include <QLabel>

namespace Label {
Q_NAMESPACE

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TAlignment)

enum TTextLayout { tlTop, tlCenter, tlBottom };
Q_ENUM_NS(TTextLayout)

} // namespace Label

using Label::taCenter;
using Label::taLeftJustify;
using Label::TAlignment;
using Label::taRightJustify;

using Label::tlBottom;
using Label::tlCenter;
using Label::tlTop;
using Label::TTextLayout;

class TCustomLabel : public TWinControl<QLabel>
{
    Q_OBJECT

public:
    explicit TCustomLabel(QWidget* parent = nullptr);
    ~TCustomLabel() override;

    // The control that an accelerator of the caption gives the focus to. It is heard by the caption's
    // name, as a sighted user reads it beside the control.
    QWidget* FocusControl() const { return buddy(); }
    void SetFocusControl(QWidget* control);
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool autoSize);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment alignment);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout layout);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool wordWrap);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool transparent);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool show);

    // The text that is drawn.
    virtual QString GetLabelText() const { return Caption(); }
    // The caption as a sighted user reads it: without the "&" that marks the accelerator.
    QString ReadCaption() const;

    using TControl::OnDblClick;
    using TControl::SetOnDblClick;

protected:
    // QLabel's text only follows the caption (see UpdateAccelerator); setting it would change nothing
    // that is drawn.
    using QLabel::setText; // Caption

    // The text ready for DrawText: with the space that keeps an empty caption one line high when
    // measuring, and DT_NOPREFIX when "&" is an ordinary character.
    struct TLabelText
    {
        QString Text;
        unsigned Flags;
    };

    // Paints the whole control; called for every paint event, while the canvas has its painter.
    virtual void Paint();
    TCanvas& Canvas() { return FCanvas; }
    // Draws the label text into rect, or with DT_CALCRECT leaves in rect the rectangle the text needs.
    virtual void DoDrawText(TRect& rect, unsigned flags);
    // Resizes the label to its plain text while AutoSize is on, keeping its top edge, and its right edge
    // when right-justified, else its left edge.
    virtual void AdjustBounds();

    // QLabel's text follows the caption, so that its accelerator moves the focus to the buddy.
    void ApplyCaption(const QString&) override { UpdateAccelerator(); }
    void CMFontChanged() override;
    void CMTextChanged() override;

    // Building blocks of the text drawing, shared with labels that draw further copies of the text.
    // The background in Color unless Transparent; afterwards the brush is clear.
    void PaintBackground();
    // DT_EXPANDTABS with the word-wrap and alignment flags.
    unsigned DrawStyleFlags() const;
    // Where the text goes: the client rectangle for tlTop; for tlCenter and tlBottom a rectangle as
    // tall as the measured text, moved to the middle or the bottom.
    TRect LayoutRect(unsigned flags);
    // Also puts the label's font into the canvas.
    TLabelText PrepareText(unsigned flags);
    // A copy moved by `shift` pixels (see DrawText).
    void DrawTextCopy(TRect& rect, const TLabelText& text, TColor color, TPoint shift = {});
    // A disabled label draws the embossed text and nothing else; returns whether it was disabled.
    bool DrawDisabledText(TRect& rect, const TLabelText& text);

    void paintEvent(QPaintEvent* event) override;
    // A label takes its own mouse events rather than passing them on to its parent.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Gives QLabel the caption, with "&" doubled when it is an ordinary character, and names the focus
    // control by it.
    void UpdateAccelerator();

    TCanvas FCanvas;
    bool FAutoSize = true;
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    bool FWordWrap = false;
    bool FTransparent = false;
    bool FShowAccelChar = true;
};

class TLabel : public TCustomLabel
{
    Q_OBJECT
    ZQV_CONTROL_PROPERTIES
    Q_PROPERTY(Label::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(QWidget* FocusControl READ FocusControl WRITE SetFocusControl)
    Q_PROPERTY(Label::TTextLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(bool ShowAccelChar READ ShowAccelChar WRITE SetShowAccelChar)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(TNotifyEvent OnDblClick READ OnDblClick WRITE SetOnDblClick)

public:
    explicit TLabel(QWidget* parent = nullptr) : TCustomLabel(parent) {}
};
