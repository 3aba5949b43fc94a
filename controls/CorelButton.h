#pragma once
// The flat push button of the control library.
//
//   auto* ok = new TCorelButton(this);
//   ok->SetBounds(122, 162, 78, 23);
//   ok->SetCaption(QStringLiteral("OK"));
//   ok->SetDefault(true);
//   ok->SetModalResult(mrOk); // or ok->SetOnClick([this](TObject*) { ... });
//
// In a form description: object BtnOk: TCorelButton with Caption = 'OK' and Default = True.

#include "platform/gui/Button.h"
#include "platform/gui/Canvas.h"

class QPainter;

// What a paint request says about the button.
struct TButtonDrawState
{
    bool Pressed = false;  // pushed in: held down with the pointer inside, or Space held
    bool Focused = false;  // has the keyboard focus
    bool Disabled = false; // the request is for a disabled button
};

// A push button that paints every state itself: flat at rest, raised while the pointer is over it, sunken
// while pressed, with a dark frame while it is the window's active button (see SetButtonStyle) or has the
// focus, a dotted focus rectangle when both, and an embossed caption when disabled. The pointer position
// at paint time decides the raised look; entering and leaving only ask for a repaint when the last paint
// may be out of date. A double-click gives two clicks, as Qt takes the second press of a double-click for
// a press.
class TCorelButton : public TButton
{
    Q_OBJECT

public:
    explicit TCorelButton(QWidget* parent = nullptr);

    // The current size, so that a layout keeps the size the form gives.
    QSize sizeHint() const override;

protected:
    void SetButtonStyle(bool active) override;
    void CMFontChanged() override;
    void CMEnabledChanged() override;
    void CMMouseEnter() override;
    void CMMouseLeave() override;
    void paintEvent(QPaintEvent* event) override;

    // Paints the whole button for one request. Disabled in the request embosses the caption only while
    // the control is disabled too.
    void DrawItem(QPainter& painter, const TButtonDrawState& state);

private:
    bool PointerInside() const;
    void DrawTopLeft(const TRect& r, TColor color);
    void DrawBottomRight(const TRect& r, TColor color);
    void DrawCaption(TRect r, TColor color, TPoint shift);

    TCanvas FCanvas; // has a painter only while DrawItem runs
    bool FDefaultStyle = false;
    bool FHot = false;
};
