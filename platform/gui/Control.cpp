/*
 * Gives a Qt widget its control half: bounds that follow the parent, fonts, colours and hints
 * taken from it, and mouse notifications. Caption, font and colour are stored in the control,
 * applied to the widget and then announced by a CM notification. Sizes travel downwards: a resize
 * places the children, anchored ones from the bounds last recorded, aligned ones by cutting strips
 * off the client area. Events arrive through AfterEvent once Qt has dealt with them. A font change
 * starts at the TFont object, whose signal leads to FontObjectChanged, so a change made directly
 * on the object takes the same path as SetFont.
 */
#include "platform/gui/Control.h"

#include "platform/gui/Screen.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <algorithm>
#include <vector>

namespace {

// Buttons other than right and middle, side buttons included, are reported as mbLeft; clicks are
// not affected, as AfterEvent tests Qt's own button for them.
TMouseButton ToMouseButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return mbLeft;
    }
}

// One direction of the anchors for a parent extent that changed from oldExtent to newExtent: the near edge
// keeps its place, the far edge its distance, both stretch the control, and with neither the control's
// centre keeps its place in proportion.
void FollowAnchors(int& position, int& extent, bool nearEdge, bool farEdge, int oldExtent, int newExtent)
{
    // With neither edge, a control at 40 of extent 20 has its centre at 50; a parent going from
    // 200 to 300 moves the centre to 75 and the control to 65. The product is taken in 64 bits so
    // that it can't overflow, and an old extent of 0, which can't be divided by, shifts the centre
    // by half the change instead.
    const int delta = newExtent - oldExtent;
    if (nearEdge && farEdge)
        extent += delta;
    else if (farEdge)
        position += delta;
    else if (!nearEdge)
        position = (oldExtent > 0 ? qint64(position + extent / 2) * newExtent / oldExtent
                                  : position + extent / 2 + delta / 2) -
                   extent / 2;
}

// How the client area gives room to the controls aligned to one of its sides, in the order the sides
// take their turns; the client control gets what is left.
struct TAlignSide
{
    TAlign Align;
    // The distance of a control's bounds from the side, by which controls aligned to it keep their order.
    int (*Order)(const QRect& bounds);
    // The bounds a control of that size takes from the client area, which shrinks by them.
    QRect (*Take)(TRect& client, const QSize& size);
};

// Top and bottom come first and so span the full width; left and right share the height between
// them. In a client area of 100 by 80, a top control 20 high leaves a left control 30 wide the
// bounds (0, 20, 30, 60). The far sides negate their order so that the outermost control is placed
// first. alClient doesn't shrink the area, so several client controls get the same bounds.
const TAlignSide AlignSides[] = {
    {alTop, [](const QRect& bounds) { return bounds.y(); },
     [](TRect& client, const QSize& size) {
         const QRect taken(client.Left, client.Top, client.Width(), size.height());
         client.Top += size.height();
         return taken;
     }},
    {alBottom, [](const QRect& bounds) { return -(bounds.y() + bounds.height()); },
     [](TRect& client, const QSize& size) {
         // The edge moves first because the new Bottom is the top of the strip taken; alRight does
         // the same with its left edge.
         client.Bottom -= size.height();
         return QRect(client.Left, client.Bottom, client.Width(), size.height());
     }},
    {alLeft, [](const QRect& bounds) { return bounds.x(); },
     [](TRect& client, const QSize& size) {
         const QRect taken(client.Left, client.Top, size.width(), client.Height());
         client.Left += size.width();
         return taken;
     }},
    {alRight, [](const QRect& bounds) { return -(bounds.x() + bounds.width()); },
     [](TRect& client, const QSize& size) {
         client.Right -= size.width();
         return QRect(client.Right, client.Top, size.width(), client.Height());
     }},
    {alClient, [](const QRect& bounds) { return bounds.y(); },
     [](TRect& client, const QSize&) { return client.ToQRect(); }},
};

} // namespace

TControl::TControl(QWidget& widget)
    : FWidget(widget), FConstraints(std::make_unique<TSizeConstraints>()), FFont(std::make_unique<TFont>())
{
    // The widget's own focus policy decides the starting value, so TabStop agrees with what the Qt
    // class already does.
    FTabStop = (widget.focusPolicy() & Qt::TabFocus) != 0;
    if (TControl* parent = Parent()) {
        FFont->Assign(*parent->Font());
        FColor = parent->Color();
    }
    ApplyFont();
    // Connected only after the parent's font was assigned above: FontObjectChanged would take that
    // for a font given by hand and turn ParentFont off. This is also why ApplyFont is called
    // directly.
    QObject::connect(FFont.get(), &TFont::Changed, FFont.get(), [this] { FontObjectChanged(); });
    QObject::connect(FConstraints.get(), &TSizeConstraints::Changed, FConstraints.get(),
                     [this] { ApplyConstraints(); });
    // Asked for only while a popup menu is set (SetPopupMenu), in place of the widget's own menu.
    QObject::connect(&widget, &QWidget::customContextMenuRequested, &widget, [this](const QPoint& point) {
        CallFromQt([&] {
            // The pointer is a QPointer and turns null when the menu is destroyed.
            if (FPopupMenu)
                FPopupMenu->popup(FWidget.mapToGlobal(point));
        });
    });
    // A cursor number may be set before a cursor is registered under it; the widget then gets the
    // cursor once it is there.
    QObject::connect(&Screen(), &TScreen::CursorRegistered, &widget, [this](TCursor number) {
        if (number == FCursor)
            UpdateCursor();
    });
    KeepParentSize();
}

TControl::~TControl() = default;

TControl* TControl::From(QObject* object)
{
    // A cast sideways from the Qt half of the object to the control half, possible because
    // TWinControl derives from both. A null object gives null.
    return dynamic_cast<TControl*>(object);
}

// A window (a form with an owner) has no parent control: it neither follows nor passes on fonts and colours.
TControl* TControl::Parent() const
{
    return FWidget.isWindow() ? nullptr : From(FWidget.parentWidget());
}

template <class F> void TControl::ForEachChild(F f) const
{
    // Windows owned by this widget are among its Qt children too, but their Parent() is null,
    // which leaves them out. The loop walks Qt's live list, so f must not create or destroy
    // children.
    for (QObject* child : FWidget.children())
        if (TControl* control = From(child); control && control->Parent() == this)
            f(*control);
}

QString TControl::Name() const
{
    return FWidget.objectName();
}

void TControl::SetName(const QString& name)
{
    FWidget.setObjectName(name);
}

int TControl::Left() const
{
    return FWidget.x();
}
void TControl::SetLeft(int left)
{
    FWidget.move(left, FWidget.y());
    BoundsChanged();
}
int TControl::Top() const
{
    return FWidget.y();
}
void TControl::SetTop(int top)
{
    FWidget.move(FWidget.x(), top);
    BoundsChanged();
}
int TControl::Width() const
{
    return FWidget.width();
}
void TControl::SetWidth(int width)
{
    // Qt holds the size within the limits set by ApplyConstraints, so the width read back may
    // differ from the one given.
    FWidget.resize(width, FWidget.height());
    BoundsChanged();
}
int TControl::Height() const
{
    return FWidget.height();
}
void TControl::SetHeight(int height)
{
    FWidget.resize(FWidget.width(), height);
    BoundsChanged();
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    FWidget.setGeometry(left, top, width, height);
    BoundsChanged();
}

void TControl::BoundsChanged()
{
    // Recorded before aligning: the anchors must measure from the bounds just set, and if the
    // parent then places the control, AlignControls records them again.
    KeepParentSize();
    if (FAlign != alNone)
        RequestAlign();
    // A hidden control gets its resize event only when it shows; its children follow at once. A visible one
    // has had it already.
    if (!FWidget.isVisible())
        PlaceChildren();
}

void TControl::SetAlign(TAlign align)
{
    if (FAlign == align)
        return;
    FAlign = align;
    // On a return to alNone the control stays where it is and its aligned siblings close up.
    RequestAlign();
}

void TControl::SetAnchors(TAnchors anchors)
{
    FAnchors = anchors;
    // The new anchors measure from the present bounds; with the older record the control could
    // jump at the next resize.
    KeepParentSize();
}

void TControl::ApplyConstraints()
{
    const TSizeConstraints& c = *FConstraints;
    // Zero or less means no limit. A maximum of 0 must become Qt's largest size, or the widget
    // would be held at nothing.
    FWidget.setMinimumSize(std::max(c.MinWidth(), 0), std::max(c.MinHeight(), 0));
    FWidget.setMaximumSize(c.MaxWidth() > 0 ? c.MaxWidth() : QWIDGETSIZE_MAX,
                           c.MaxHeight() > 0 ? c.MaxHeight() : QWIDGETSIZE_MAX);
}

void TControl::KeepParentSize()
{
    if (const QWidget* parent = FWidget.parentWidget(); parent && !FWidget.isWindow()) {
        // The two values belong together: the bounds mean something only against the parent size
        // they were recorded at.
        FParentSize = parent->size();
        FAnchorBounds = FWidget.geometry();
    }
}

void TControl::FollowParentSize()
{
    const QWidget* parent = FWidget.parentWidget();
    // Controls at the classic anchors stay where they are, whoever placed them.
    if (!parent || FWidget.isWindow() || FAlign != alNone || !FParentSize.isValid() ||
        FAnchors == TAnchors(akLeft | akTop))
        return;
    // Always from the bounds last set, so that resizing back and forth gives the same place.
    const QSize size = parent->size();
    int left = FAnchorBounds.left(), top = FAnchorBounds.top();
    int width = FAnchorBounds.width(), height = FAnchorBounds.height();
    // A control 60 wide at 120, anchored right in a parent of 200, goes to 220 when the parent
    // grows to 300 and back to 120 when it returns to 200.
    FollowAnchors(left, width, FAnchors & akLeft, FAnchors & akRight, FParentSize.width(), size.width());
    FollowAnchors(top, height, FAnchors & akTop, FAnchors & akBottom, FParentSize.height(), size.height());
    // Set on the widget directly, since SetBounds would record these bounds as the new base for
    // the anchors.
    if (QRect(left, top, width, height) != FWidget.geometry())
        FWidget.setGeometry(left, top, width, height);
}

void TControl::PlaceChildren()
{
    // The two steps don't meet: FollowParentSize skips aligned children, and AlignControls skips
    // those with alNone.
    ForEachChild([](TControl& child) { child.FollowParentSize(); });
    AlignControls();
}

void TControl::RequestAlign()
{
    if (TControl* parent = Parent())
        parent->AlignControls();
}

void TControl::AlignControls()
{
    TRect client = ClientRect();
    for (const TAlignSide& side : AlignSides) {
        std::vector<TControl*> aligned;
        ForEachChild([&](TControl& child) {
            // Asked relative to this control, so that children are aligned while the control
            // itself is still hidden; a child hidden on its own takes no room.
            if (child.FAlign == side.Align && child.FWidget.isVisibleTo(&FWidget))
                aligned.push_back(&child);
        });
        // The present positions decide the order. With alTop controls of heights 20 and 30 at 0
        // and 20, setting the second one's Top to -5 puts it first, at 0, and the other at 30. At
        // equal positions the order of the children stands.
        std::stable_sort(aligned.begin(), aligned.end(), [&side](const TControl* a, const TControl* b) {
            return side.Order(a->FWidget.geometry()) < side.Order(b->FWidget.geometry());
        });
        for (TControl* child : aligned) {
            child->FWidget.setGeometry(side.Take(client, child->FWidget.size()));
            // Should the control stop being aligned, its anchors measure from this place.
            child->KeepParentSize();
        }
    }
}

TPoint TControl::ClientToScreen(TPoint point) const
{
    const QPoint p = FWidget.mapToGlobal(QPoint(point.X, point.Y));
    return {p.x(), p.y()};
}

void TControl::SetCaption(const QString& caption)
{
    if (FCaption == caption)
        return;
    // Stored before the two calls, so that an override reading Caption() gets the new text.
    FCaption = caption;
    ApplyCaption(caption);
    CMTextChanged();
}

bool TControl::Enabled() const
{
    // Qt sets this attribute on the widget that was itself disabled, not on those inside it.
    return !FWidget.testAttribute(Qt::WA_ForceDisabled);
}
void TControl::SetEnabled(bool enabled)
{
    FWidget.setEnabled(enabled);
}
bool TControl::Visible() const
{
    // A control shown inside a hidden parent still counts as visible, where isVisible() would say
    // no.
    return !FWidget.isHidden();
}
void TControl::SetPopupMenu(TPopupMenu* menu)
{
    FPopupMenu = menu;
    FWidget.setContextMenuPolicy(menu ? Qt::CustomContextMenu : Qt::DefaultContextMenu);
}

void TControl::SetVisible(bool visible)
{
    // Shown or hidden first, because aligning looks at the visibility to give or take back the
    // room.
    FWidget.setVisible(visible);
    if (FAlign != alNone)
        RequestAlign();
}

void TControl::SetHint(const QString& hint)
{
    FHint = hint;
    // Heard whether or not hints show: a list's own accessible interface does not read its tooltip.
    FWidget.setAccessibleDescription(hint);
    ApplyHint();
}

void TControl::SetShowHint(bool show)
{
    FShowHint = show;
    // From here on the control's own value counts, not the parent's.
    FParentShowHint = false;
    ApplyHint();
}

void TControl::SetParentShowHint(bool parent)
{
    FParentShowHint = parent;
    ApplyHint();
}

bool TControl::EffectiveShowHint() const
{
    // Climbs until a control with ParentShowHint off, or one without a parent, and takes that
    // one's own flag.
    if (FParentShowHint)
        if (const TControl* parent = Parent())
            return parent->EffectiveShowHint();
    return FShowHint;
}

void TControl::ApplyHint()
{
    FWidget.setToolTip(EffectiveShowHint() ? FHint : QString());
    // The children may inherit the setting, so each works out its tooltip anew, down the whole
    // tree.
    ForEachChild([](TControl& child) { child.ApplyHint(); });
}

void TControl::SetCursor(TCursor cursor)
{
    FCursor = cursor;
    UpdateCursor();
}

void TControl::UpdateCursor()
{
    // Without a cursor of its own the widget shows its parent's.
    if (FCursor == crDefault)
        FWidget.unsetCursor();
    else
        FWidget.setCursor(Screen().Cursor(FCursor));
}

void TControl::SetOnMouseMove(const TMouseMoveEvent& handler)
{
    FOnMouseMove = handler;
    // Without tracking, Qt sends moves only while a button is held.
    if (handler)
        FWidget.setMouseTracking(true);
}

void TControl::SetTabStop(bool stop)
{
    FTabStop = stop;
    // Turning the tab stop off leaves a control that takes the focus reachable by a click, and one
    // that never took it stays without.
    FWidget.setFocusPolicy(stop ? Qt::StrongFocus
                                : (FWidget.focusPolicy() == Qt::NoFocus ? Qt::NoFocus : Qt::ClickFocus));
}

void TControl::SetFont(TFont* font)
{
    // Assigned into the control's own object, so a pointer from Font() and the connection to its
    // signal stay good; null is ignored.
    if (font)
        FFont->Assign(*font);
}

void TControl::SetParentFont(bool parent)
{
    if (FParentFont == parent)
        return;
    FParentFont = parent;
    if (parent)
        if (TControl* owner = Parent())
            AdoptFont(*owner->Font());
}

void TControl::AdoptFont(const TFont& font)
{
    // Assigning raises Changed, which reaches FontObjectChanged during the call; the flag tells it
    // to leave ParentFont on.
    const QScopedValueRollback<bool> adopting(FAdoptingParentFont, true);
    FFont->Assign(font);
}

void TControl::FontObjectChanged()
{
    if (!FAdoptingParentFont)
        FParentFont = false;
    ApplyFont();
    CMFontChanged();
    // Each child's font raises its own Changed in turn, which carries the font on to the controls
    // below it.
    ForEachChild([this](TControl& child) {
        if (child.FParentFont)
            child.AdoptFont(*FFont);
    });
}

void TControl::ApplyFont()
{
    FWidget.setFont(FFont->ToQFont(FWidget.devicePixelRatioF()));
    // A system colour keeps following the palette; a plain colour is set on the text roles.
    QPalette palette = FWidget.palette();
    const QColor text = ColorToQColor(FFont->Color());
    // The disabled group is left out, so a disabled control keeps its usual greyed text whatever
    // the font's colour.
    for (auto group : {QPalette::Active, QPalette::Inactive})
        for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(group, role,
                             IsSystemColor(FFont->Color()) ? SystemColorPalette().color(group, role) : text);
    FWidget.setPalette(palette);
}

void TControl::SetColor(TColor color)
{
    FParentColor = false;
    if (FColor == color)
        return;
    FColor = color;
    ApplyColor();
    CMColorChanged();
    ForEachChild([this](TControl& child) {
        if (child.FParentColor && child.FColor != FColor) {
            // Written to the field directly, as SetColor would turn the child's ParentColor off.
            child.FColor = FColor;
            child.ApplyColor();
            child.CMColorChanged();
        }
    });
}

void TControl::SetParentColor(bool parent)
{
    FParentColor = parent;
    if (parent)
        if (TControl* owner = Parent()) {
            SetColor(owner->Color());
            // SetColor has just turned it off, as for a colour given by hand.
            FParentColor = true;
        }
}

void TControl::ApplyColor()
{
    QPalette palette = FWidget.palette();
    const QColor color = ColorToQColor(FColor);
    // Both background roles are set because some widgets fill with Window and others, such as
    // edits and lists, with Base.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, color);
        palette.setColor(group, QPalette::Base, color);
    }
    FWidget.setPalette(palette);
}

void TControl::Invalidate()
{
    // Only schedules a paint; several calls before it merge into one.
    FWidget.update();
}

void TControl::Refresh()
{
    FWidget.repaint();
}

void TControl::Click()
{
    // Handlers get the widget as the sender; From() leads back to the control.
    if (FOnClick)
        FOnClick(&FWidget);
}

void TControl::CMFontChanged()
{
    Invalidate();
}
void TControl::CMEnabledChanged()
{
    // Raised from Qt's own event, so it also comes when a parent is disabled or enabled.
    Invalidate();
}
void TControl::CMColorChanged()
{
    Invalidate();
}
void TControl::CMTextChanged()
{
    Invalidate();
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (FOnMouseDown)
        FOnMouseDown(&FWidget, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
    if (FOnMouseMove)
        FOnMouseMove(&FWidget, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (FOnMouseUp)
        FOnMouseUp(&FWidget, button, shift, x, y);
}

void TControl::DblClick()
{
    if (FOnDblClick)
        FOnDblClick(&FWidget);
}

void TControl::SetMouseInside(bool inside)
{
    // Enter, leave and moves with a button held may all report the same state; the notifications
    // come only when it changes.
    if (FMouseInside == inside)
        return;
    FMouseInside = inside;
    if (inside)
        CMMouseEnter();
    else
        CMMouseLeave();
}

void TControl::AfterEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        SetMouseInside(true);
        break;
    case QEvent::Leave:
        SetMouseInside(false);
        break;
    case QEvent::EnabledChange:
        CMEnabledChanged();
        break;
    case QEvent::Resize:
        PlaceChildren();
        break;
    case QEvent::ScreenChangeInternal:
        // A screen of another scale may need another face.
        ApplyFont();
        break;
    case QEvent::MouseMove: {
        // While a button is held the control keeps the mouse, and Qt holds enter and leave back;
        // the control still learns when the pointer crosses its edge.
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        // Dragging out of the control raises CMMouseLeave at once, and dragging back in raises
        // CMMouseEnter.
        if (e->buttons() != Qt::NoButton)
            SetMouseInside(FWidget.rect().contains(p));
        MouseMove(e->modifiers(), p.x(), p.y());
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // The second press of a double-click is a press too, then the double-click itself.
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() == Qt::LeftButton)
            FPressedLeft = true;
        const QPoint p = e->position().toPoint();
        MouseDown(ToMouseButton(e->button()), e->modifiers(), p.x(), p.y());
        // With click events on, a double-click inside raises MouseDown, Click, MouseUp, then
        // MouseDown, DblClick, Click, MouseUp.
        if (event->type() == QEvent::MouseButtonDblClick)
            DblClick();
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        const QPoint p = e->position().toPoint();
        if (e->button() == Qt::LeftButton) {
            // A click needs the press to have come here and the pointer to be inside at the
            // release; dragging out before letting go cancels it. Click comes before MouseUp.
            if (FClickEvents && FPressedLeft && FWidget.rect().contains(p))
                Click();
            FPressedLeft = false;
        }
        MouseUp(ToMouseButton(e->button()), e->modifiers(), p.x(), p.y());
        break;
    }
    default:
        break;
    }
}
