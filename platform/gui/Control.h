#pragma once
// The control base: what every control of the class library has beside its Qt widget.
//
// A control class derives from TWinControl<SomeQtWidget>, which joins the Qt widget with TControl and turns
// Qt events into the control notifications (CMFontChanged, CMEnabledChanged, CMColorChanged, CMTextChanged,
// CMMouseEnter, CMMouseLeave, MouseDown, MouseMove, MouseUp, Click, DblClick). Writing
// ZQV_CONTROL_PROPERTIES in the class body publishes the common properties to form descriptions.

#include "platform/gui/CallFromQt.h"
#include "platform/gui/Colors.h"
#include "platform/gui/ControlTypes.h"
#include "platform/gui/DragDockSettings.h"
#include "platform/gui/Font.h"
#include "platform/gui/Geometry.h"
#include "platform/gui/PopupMenu.h"

#include <QPointer>
#include <QWidget>
#include <memory>
#include <type_traits>

class QAbstractButton;
class QEvent;

// The control part of a widget. Its public names are the form-facing interface, in groups: identity,
// placement in the parent, appearance (caption, font, colour, hint), cursor, focus, events and painting.
// The drag, dock and reading-order settings, which are kept but never acted on, come from the base.
class TControl : public TDragDockSettings
{
public:
    explicit TControl(QWidget& widget);
    ~TControl() override;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    // --- Identity

    // The control part of a widget, or null for a plain Qt widget.
    static TControl* From(QObject* object);
    TControl* Parent() const;
    QString Name() const;
    void SetName(const QString& name);
    int Tag() const { return FTag; }
    void SetTag(int tag) { FTag = tag; }

    // --- Placement

    int Left() const;
    void SetLeft(int left);
    int Top() const;
    void SetTop(int top);
    int Width() const;
    void SetWidth(int width);
    int Height() const;
    void SetHeight(int height);
    void SetBounds(int left, int top, int width, int height);
    int ClientWidth() const { return Width(); }
    void SetClientWidth(int width) { SetWidth(width); }
    int ClientHeight() const { return Height(); }
    void SetClientHeight(int height) { SetHeight(height); }
    TRect ClientRect() const { return {0, 0, Width(), Height()}; }
    // A point of this control's client area in screen coordinates.
    TPoint ClientToScreen(TPoint point) const;
    bool Visible() const;
    void SetVisible(bool visible);

    // Placed in the parent's client area: alTop, alBottom, alLeft and alRight take the whole of one side in
    // turn, alClient the rest, and they follow the parent's resizes.
    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign align);
    // The edges whose distances to the same edges of the parent stay when the parent resizes; with both
    // edges of a direction the control stretches, with neither it keeps its centre's place in proportion.
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors anchors);
    TSizeConstraints* Constraints() const { return FConstraints.get(); }

    // --- Appearance

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption);
    // The control's own flag: a control inside a disabled one is disabled too, but still Enabled.
    bool Enabled() const;
    void SetEnabled(bool enabled);

    // The control's own font object; changing it turns ParentFont off, as a font given by hand does.
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* font);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool parent);

    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool parent);

    // Also the control's accessible description.
    QString Hint() const { return FHint; }
    void SetHint(const QString& hint);
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool show);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool parent);

    // --- Cursor

    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor cursor);
    // Shows the cursor registered under Cursor() now; a control does so when it shows.
    void UpdateCursor();

    // --- Focus

    int TabOrder() const { return FTabOrder; }
    void SetTabOrder(int order) { FTabOrder = order; }
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool stop);

    // --- Events

    TNotifyEvent OnClick() const { return FOnClick; }
    void SetOnClick(const TNotifyEvent& handler) { FOnClick = handler; }
    TMouseEvent OnMouseDown() const { return FOnMouseDown; }
    void SetOnMouseDown(const TMouseEvent& handler) { FOnMouseDown = handler; }
    // Moves without a button held reach the control only while it has a handler.
    TMouseMoveEvent OnMouseMove() const { return FOnMouseMove; }
    void SetOnMouseMove(const TMouseMoveEvent& handler);
    TMouseEvent OnMouseUp() const { return FOnMouseUp; }
    void SetOnMouseUp(const TMouseEvent& handler) { FOnMouseUp = handler; }
    // Shown at the pointer on a right click.
    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* menu);

    // Raises OnClick; a button's click and a label's release inside come here.
    virtual void Click();

    // --- Painting

    void Invalidate();
    // Repaints at once.
    void Refresh();

protected:
    // Published by the controls that take a double-click of their own (labels, list boxes); a button takes
    // the second click of a double-click as a press.
    TNotifyEvent OnDblClick() const { return FOnDblClick; }
    void SetOnDblClick(const TNotifyEvent& handler) { FOnDblClick = handler; }

    // Hands a new caption to the Qt widget that shows it (its text, title or window title); the control
    // holds the caption itself. Called before CMTextChanged.
    virtual void ApplyCaption(const QString&) {}

    // Notifications. An override calls the inherited one first.
    virtual void CMFontChanged();
    virtual void CMEnabledChanged();
    virtual void CMColorChanged();
    virtual void CMTextChanged();
    virtual void CMMouseEnter() {}
    virtual void CMMouseLeave() {}
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseMove(TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    virtual void DblClick();

    // Whether a left press and release inside raises Click (labels); buttons click through Qt.
    void SetClickEvents(bool on) { FClickEvents = on; }

    // After the program set the bounds: the anchors measure from here, the parent aligns again if this
    // control is aligned, and the children follow a new size.
    void BoundsChanged();

    // Called by TWinControl after Qt has handled the event.
    void AfterEvent(QEvent* event);

    const TDragDockSettings* ParentSettings() const override { return Parent(); }

private:
    template <class F> void ForEachChild(F f) const;

    // Placement
    void ApplyConstraints();
    // The bounds and the parent's size that the anchors measure from.
    void KeepParentSize();
    // Moves and sizes the control for its anchors after the parent has taken a new client size.
    void FollowParentSize();
    // Places the children that are aligned, and moves the anchored ones, for this control's client size.
    void PlaceChildren();
    void AlignControls();
    void RequestAlign();

    // Appearance
    void FontObjectChanged();
    // Takes the parent's font, keeping ParentFont on.
    void AdoptFont(const TFont& font);
    void ApplyFont();
    void ApplyColor();
    void ApplyHint();
    bool EffectiveShowHint() const;

    // Events
    void SetMouseInside(bool inside);

    QWidget& FWidget;
    int FTag = 0;

    TAlign FAlign = alNone;
    TAnchors FAnchors = {akLeft, akTop};
    QSize FParentSize;
    QRect FAnchorBounds;
    std::unique_ptr<TSizeConstraints> FConstraints;

    QString FCaption;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    bool FAdoptingParentFont = false;
    TColor FColor = clBtnFace;
    bool FParentColor = true;
    QString FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;

    TCursor FCursor = crDefault;

    int FTabOrder = -1;
    bool FTabStop = false;

    TNotifyEvent FOnClick;
    TNotifyEvent FOnDblClick;
    TMouseEvent FOnMouseDown;
    TMouseMoveEvent FOnMouseMove;
    TMouseEvent FOnMouseUp;
    QPointer<TPopupMenu> FPopupMenu;
    bool FClickEvents = false;
    bool FPressedLeft = false;
    bool FMouseInside = false;
};

// A control has two interfaces on one object: the form-facing names (SetFont, SetCursor, SetCaption ...),
// which the form descriptions and the program use, and Qt's own, which Qt's machinery uses. Qt's setters of
// what TControl holds would change the widget behind the control's back, so only the control's own code
// may call them; everyone else goes through the form-facing names, which keep both sides in step. A
// control class whose Qt base has a text setter hides it the same way.
template <class QtBase> class TWinControl : public QtBase, public TControl
{
public:
    explicit TWinControl(QWidget* parent = nullptr) : QtBase(parent), TControl(static_cast<QWidget&>(*this))
    {}

protected:
    bool event(QEvent* e) override
    {
        const bool handled = QtBase::event(e);
        CallFromQt([this, e] { AfterEvent(e); });
        return handled;
    }

    using QtBase::setCursor;      // Cursor
    using QtBase::setDisabled;    // Enabled
    using QtBase::setEnabled;     // Enabled
    using QtBase::setFont;        // Font
    using QtBase::setPalette;     // Color, Font->Color
    using QtBase::setToolTip;     // Hint, ShowHint
    using QtBase::setWindowTitle; // Caption of a form
    using QtBase::unsetCursor;    // Cursor
};

// What every control publishes ahead of its class's own list: its place, hint, cursor and tag.
#define ZQV_CONTROL_BASE_PROPERTIES                                                                          \
    Q_PROPERTY(int Left READ Left WRITE SetLeft)                                                             \
    Q_PROPERTY(int Top READ Top WRITE SetTop)                                                                \
    Q_PROPERTY(int Width READ Width WRITE SetWidth)                                                          \
    Q_PROPERTY(int Height READ Height WRITE SetHeight)                                                       \
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)                                                         \
    Q_PROPERTY(int Cursor READ Cursor WRITE SetCursor)                                                       \
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)

// What a control that takes the focus adds; a label or a bevel never does.
#define ZQV_FOCUS_PROPERTIES                                                                                 \
    Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)                                                 \
    Q_PROPERTY(bool TabStop READ TabStop WRITE SetTabStop)

// What a form adds: its size is given as that of its client area.
#define ZQV_FORM_PROPERTIES                                                                                  \
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth)                                        \
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight)

// The properties every control publishes to form descriptions, for the classes that publish them in no
// order of their own; a focusable control adds ZQV_FOCUS_PROPERTIES, a form ZQV_FORM_PROPERTIES.
#define ZQV_CONTROL_PROPERTIES                                                                               \
    ZQV_CONTROL_BASE_PROPERTIES                                                                              \
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)                                                \
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)                                                   \
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)                                                   \
    Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)                                                \
    Q_PROPERTY(bool ParentShowHint READ ParentShowHint WRITE SetParentShowHint)                              \
    Q_PROPERTY(TFont* Font READ Font WRITE SetFont)                                                          \
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)                                          \
    Q_PROPERTY(int Color READ Color WRITE SetColor)                                                          \
    Q_PROPERTY(bool ParentColor READ ParentColor WRITE SetParentColor)                                       \
    Q_PROPERTY(TNotifyEvent OnClick READ OnClick WRITE SetOnClick)
