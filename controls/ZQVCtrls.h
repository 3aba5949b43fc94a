#pragma once
// The three-dimensional label: before its caption it draws shadow and highlight copies of the text,
// shifted by whole pixels in one of eight directions. A label style sets the seven effect properties at
// once; setting one of them by hand makes the style lsCustom.
//
//   auto* title = new TZQVLabel(this);
//   title->SetCaption(QStringLiteral("ZQV Brantel"));
//   title->Font()->SetHeight(-25);
//   title->SetLabelStyle(lsRaisedShadow);
//   title->SetShadowSize(4); // now lsCustom, the other effects as lsRaisedShadow left them
//
// In a form description: object LblProductName: TZQVLabel with LabelStyle = lsRaisedShadow.

#include "platform/gui/Label.h"

namespace ZQVCtrls {
Q_NAMESPACE

enum TDirection : quint8 {
    drNone,
    drUp,
    drUpRight,
    drRight,
    drDownRight,
    drDown,
    drDownLeft,
    drLeft,
    drUpLeft
};
Q_ENUM_NS(TDirection)

enum TLabelStyle : quint8 {
    lsNormal,
    lsCustom,
    lsLowered,
    lsLoweredColor,
    lsLoweredShadow,
    lsRaised,
    lsRaisedColor,
    lsRaisedShadow,
    lsRaisedShadowLarge,
    lsShadow
};
Q_ENUM_NS(TLabelStyle)

} // namespace ZQVCtrls

using ZQVCtrls::drDown;
using ZQVCtrls::drDownLeft;
using ZQVCtrls::drDownRight;
using ZQVCtrls::drLeft;
using ZQVCtrls::drNone;
using ZQVCtrls::drRight;
using ZQVCtrls::drUp;
using ZQVCtrls::drUpLeft;
using ZQVCtrls::drUpRight;
using ZQVCtrls::TDirection;

using ZQVCtrls::lsCustom;
using ZQVCtrls::lsLowered;
using ZQVCtrls::lsLoweredColor;
using ZQVCtrls::lsLoweredShadow;
using ZQVCtrls::lsNormal;
using ZQVCtrls::lsRaised;
using ZQVCtrls::lsRaisedColor;
using ZQVCtrls::lsRaisedShadow;
using ZQVCtrls::lsRaisedShadowLarge;
using ZQVCtrls::lsShadow;
using ZQVCtrls::TLabelStyle;

class TZQVCustomLabel : public TCustomLabel
{
    Q_OBJECT

public:
    explicit TZQVCustomLabel(QWidget* parent = nullptr);

    TLabelStyle LabelStyle() const { return FLabelStyle; }
    // Overwrites the effect properties from the style's row; lsCustom keeps them.
    void SetLabelStyle(TLabelStyle style);

    // The effect properties; setting one to a new value makes the style lsCustom.
    TDirection HighlightDirection() const { return FHighlightDirection; }
    void SetHighlightDirection(TDirection direction);
    qint32 HighlightDepth() const { return FHighlightDepth; }
    void SetHighlightDepth(qint32 depth);
    TColor HighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor color);
    TDirection ShadowDirection() const { return FShadowDirection; }
    void SetShadowDirection(TDirection direction);
    qint32 ShadowDepth() const { return FShadowDepth; }
    void SetShadowDepth(qint32 depth);
    quint32 ShadowSize() const { return FShadowSize; }
    void SetShadowSize(quint32 size);
    TColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(TColor color);

    qint32 OffsetX() const { return FOffsetX; }
    void SetOffsetX(qint32 offset);
    qint32 OffsetY() const { return FOffsetY; }
    void SetOffsetY(qint32 offset);

    TNotifyEvent OnMouseEnter() const { return FOnMouseEnter; }
    void SetOnMouseEnter(const TNotifyEvent& handler) { FOnMouseEnter = handler; }
    TNotifyEvent OnMouseLeave() const { return FOnMouseLeave; }
    void SetOnMouseLeave(const TNotifyEvent& handler) { FOnMouseLeave = handler; }

    // Whether a form description holds the effect properties: only a custom label's need storing, the
    // others follow from LabelStyle. Published for writers of descriptions; this program only reads them.
    Q_INVOKABLE bool IsEffectStored() const { return FLabelStyle == lsCustom; }

    // Draws the shadow copies, the highlight copy and the text into rect, or with DT_CALCRECT leaves
    // in rect the rectangle that the plain text needs.
    void DrawLabelText(TRect& rect, unsigned flags);

protected:
    void Paint() override;
    void CMMouseEnter() override;
    void CMMouseLeave() override;
    virtual void MouseEnter();
    virtual void MouseLeave();

private:
    template <class T> void SetEffect(T& field, T value);

    TLabelStyle FLabelStyle = lsNormal;
    TDirection FHighlightDirection = drNone;
    qint32 FHighlightDepth = 0;
    TColor FHighlightColor = clBtnHighlight;
    TDirection FShadowDirection = drNone;
    qint32 FShadowDepth = 0;
    quint32 FShadowSize = 0;
    TColor FShadowColor = clBtnShadow;
    qint32 FOffsetX = 0;
    qint32 FOffsetY = 0;
    TNotifyEvent FOnMouseEnter;
    TNotifyEvent FOnMouseLeave;
};

// The 3-D label of form descriptions; it publishes the classic label's list with the effects among it.
class TZQVLabel : public TZQVCustomLabel
{
    Q_OBJECT
    ZQV_CONTROL_BASE_PROPERTIES
    Q_PROPERTY(ControlTypes::TAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(Label::TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool AutoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int DragCursor READ DragCursor WRITE SetDragCursor)
    Q_PROPERTY(ControlTypes::TDragMode DragMode READ DragMode WRITE SetDragMode)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(QWidget* FocusControl READ FocusControl WRITE SetFocusControl)
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)
    Q_PROPERTY(ZQVCtrls::TDirection HighlightDirection READ HighlightDirection WRITE SetHighlightDirection)
    Q_PROPERTY(qint32 HighlightDepth READ HighlightDepth WRITE SetHighlightDepth)
    Q_PROPERTY(int HighlightColor READ HighlightColor WRITE SetHighlightColor)
    Q_PROPERTY(ZQVCtrls::TLabelStyle LabelStyle READ LabelStyle WRITE SetLabelStyle)
    Q_PROPERTY(Label::TTextLayout Layout READ Layout WRITE SetLayout)
    Q_PROPERTY(qint32 OffsetX READ OffsetX WRITE SetOffsetX)
    Q_PROPERTY(qint32 OffsetY READ OffsetY WRITE SetOffsetY)
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)
    Q_PROPERTY(bool ParentShowHint READ ParentShowHint WRITE SetParentShowHint)
    Q_PROPERTY(TPopupMenu* PopupMenu READ PopupMenu WRITE SetPopupMenu)
    Q_PROPERTY(ZQVCtrls::TDirection ShadowDirection READ ShadowDirection WRITE SetShadowDirection)
    Q_PROPERTY(qint32 ShadowDepth READ ShadowDepth WRITE SetShadowDepth)
    Q_PROPERTY(quint32 ShadowSize READ ShadowSize WRITE SetShadowSize)
    Q_PROPERTY(int ShadowColor READ ShadowColor WRITE SetShadowColor)
    Q_PROPERTY(bool ShowAccelChar READ ShowAccelChar WRITE SetShowAccelChar)
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(TNotifyEvent OnClick READ OnClick WRITE SetOnClick)
    Q_PROPERTY(TNotifyEvent OnDblClick READ OnDblClick WRITE SetOnDblClick)
    Q_PROPERTY(TDragDropEvent OnDragDrop READ OnDragDrop WRITE SetOnDragDrop)
    Q_PROPERTY(TDragOverEvent OnDragOver READ OnDragOver WRITE SetOnDragOver)
    Q_PROPERTY(TEndDragEvent OnEndDrag READ OnEndDrag WRITE SetOnEndDrag)
    Q_PROPERTY(TMouseEvent OnMouseDown READ OnMouseDown WRITE SetOnMouseDown)
    Q_PROPERTY(TNotifyEvent OnMouseEnter READ OnMouseEnter WRITE SetOnMouseEnter)
    Q_PROPERTY(TNotifyEvent OnMouseLeave READ OnMouseLeave WRITE SetOnMouseLeave)
    Q_PROPERTY(TMouseMoveEvent OnMouseMove READ OnMouseMove WRITE SetOnMouseMove)
    Q_PROPERTY(TMouseEvent OnMouseUp READ OnMouseUp WRITE SetOnMouseUp)
    Q_PROPERTY(TStartDragEvent OnStartDrag READ OnStartDrag WRITE SetOnStartDrag)
    Q_PROPERTY(ControlTypes::TAnchors Anchors READ Anchors WRITE SetAnchors)
    Q_PROPERTY(ControlTypes::TBiDiMode BiDiMode READ BiDiMode WRITE SetBiDiMode)
    Q_PROPERTY(TSizeConstraints* Constraints READ Constraints)
    Q_PROPERTY(ControlTypes::TDragKind DragKind READ DragKind WRITE SetDragKind)
    Q_PROPERTY(bool ParentBiDiMode READ ParentBiDiMode WRITE SetParentBiDiMode)
    Q_PROPERTY(TEndDragEvent OnEndDock READ OnEndDock WRITE SetOnEndDock)
    Q_PROPERTY(TStartDragEvent OnStartDock READ OnStartDock WRITE SetOnStartDock)

public:
    explicit TZQVLabel(QWidget* parent = nullptr) : TZQVCustomLabel(parent) {}
};
