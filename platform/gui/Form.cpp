/*
 * Loads a form from its description, then handles its showing, modal loop, frame, placement and
 * keys. ReadForm fills the controls first, chains them by tab order and runs OnCreate last. Both
 * Show and ShowModal come through setVisible, which settles border, position and focus before the
 * window appears. A modal showing ends in done, which stores the result that ShowModal returns.
 * Tab chaining and the choice of the first focus walk the controls with the same CollectTabOrder.
 */
#include "platform/gui/Form.h"

#include "platform/gui/FormReader.h"
#include "platform/runtime/Exceptions.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <limits>

namespace {

// A push button: Qt's own, or a button class that publishes Default.
bool IsPushButton(const QWidget* widget)
{
    // Both branches accept only a QAbstractButton, and the static cast in EnterButton relies on
    // that.
    return qobject_cast<const QPushButton*>(widget) ||
           (qobject_cast<const QAbstractButton*>(widget) &&
            widget->metaObject()->indexOfProperty("Default") >= 0);
}

// The controls of one parent, by TabOrder (those without one last), each followed by its own. Controls
// that never take the focus (group boxes, labels) stay out: Qt does not chain them.
void CollectTabOrder(QWidget& parent, QWidgetList& chain)
{
    QWidgetList controls;
    for (QObject* child : parent.children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow() && TControl::From(widget))
            controls.append(widget);
    }
    // A stable sort keeps controls of equal TabOrder in child order; orders 2, -1, 0 come out as
    // 0, 2, -1.
    std::stable_sort(controls.begin(), controls.end(), [](QWidget* a, QWidget* b) {
        const auto key = [](QWidget* w) {
            const int order = TControl::From(w)->TabOrder();
            return order < 0 ? std::numeric_limits<int>::max() : order;
        };
        return key(a) < key(b);
    });
    for (QWidget* control : controls) {
        // A group box that takes no focus is left out itself, but the controls inside it still
        // join the chain at its place.
        if (control->focusPolicy() != Qt::NoFocus)
            chain.append(control);
        CollectTabOrder(*control, chain);
    }
}

QMargins FrameMargins(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

} // namespace

QPoint CentredWindowPosition(const QRect& area, const QSize& client, const QMargins& frame)
{
    // A 400x300 client with margins of 4, and 30 at the top, is 408x334 in all; on a 1920x1080
    // area at the origin it goes to (756, 373).
    const QSize whole = client.grownBy(frame);
    return {area.x() + (area.width() - whole.width()) / 2, area.y() + (area.height() - whole.height()) / 2};
}

TForm::TForm(QWidget* owner) : TWinControl<QDialog>(owner)
{}

void TForm::ReadForm(const QString& name)
{
    ReadForm(name, FormDescription(name));
}

void TForm::ReadForm(const QString& name, const QString& description)
{
    ReadFormDescription(*this, name, description);
    ApplyTabOrder();
    if (FOnCreate)
        FOnCreate(this);
}

void TForm::ApplyTabOrder()
{
    QWidgetList chain;
    CollectTabOrder(*this, chain);
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TForm::FocusFirstControl()
{
    if (focusWidget())
        return;
    QWidgetList chain;
    CollectTabOrder(*this, chain);
    // The form is still hidden when setVisible calls this, so visibility is asked relative to the
    // form; isVisible would be false for all its controls.
    for (QWidget* control : chain)
        if (control->isEnabled() && control->isVisibleTo(this) && (control->focusPolicy() & Qt::TabFocus)) {
            control->setFocus();
            return;
        }
}

void TForm::Show()
{
    show();
    raise();
    activateWindow();
}

int TForm::ShowModal()
{
    if (isVisible())
        throw EInvalidOperation("Cannot make a visible window modal");
    // Clears the result of an earlier showing, so that only this one decides what is returned.
    FModalResult = mrNone;
    setWindowModality(Qt::ApplicationModal);
    FInModalLoop = true;
    exec();
    FInModalLoop = false;
    return FModalResult;
}

void TForm::SetModalResult(int result)
{
    FModalResult = result;
    if (result != mrNone && FInModalLoop)
        done(result);
}

// QDialog::Rejected is 0, the same value as mrNone; without the mapping a cancelled form would
// report no result at all.
void TForm::done(int result)
{
    // Qt's rejection (close box, Esc, Close) is the cancel result.
    FModalResult = result == QDialog::Rejected ? mrCancel : result;
    TWinControl<QDialog>::done(FModalResult);
}

void TForm::setVisible(bool visible)
{
    // Runs only when a hidden form is shown. FPositioned limits the placing to the first time, so
    // a form shown again stays where the user left it.
    if (visible && !isVisible()) {
        ApplyBorder();
        if (!FPositioned)
            ApplyPosition();
        FPositioned = true;
        FocusFirstControl();
    }
    TWinControl<QDialog>::setVisible(visible);
}

void TForm::ApplyBorder()
{
    Qt::WindowFlags flags = (FBorderStyle == bsDialog ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint;
    if (FBorderStyle == bsNone)
        flags |= Qt::FramelessWindowHint;
    else
        flags |= Qt::WindowTitleHint;
    // The minimise and maximise buttons depend on biSystemMenu: without it the form gets neither,
    // whatever the other icons say.
    if (FBorderStyle != bsNone && FBorderIcons.testFlag(biSystemMenu)) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (FBorderStyle != bsDialog && FBorderIcons.testFlag(biMinimize))
            flags |= Qt::WindowMinimizeButtonHint;
        if (FBorderStyle != bsDialog && FBorderIcons.testFlag(biMaximize))
            flags |= Qt::WindowMaximizeButtonHint;
    }
    // setWindowFlags hides a visible window and may recreate it, so it is called only for a real
    // change.
    if (windowFlags() != flags)
        setWindowFlags(flags);
    if (FBorderStyle == bsSizeable) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(size());
    }
}

void TForm::ApplyPosition()
{
    if (FPosition != poScreenCenter)
        return;
    const QMargins frame = FrameMargins(*this);
    FCentreAwaitsFrame = frame.isNull();
    move(CentredWindowPosition(screen()->geometry(), size(), frame));
}

void TForm::changeEvent(QEvent* event)
{
    TWinControl<QDialog>::changeEvent(event);
    // Clearing the state raises another change event, which no longer finds the form maximised and
    // so ends there.
    if (event->type() == QEvent::WindowStateChange && FBorderStyle != bsSizeable &&
        windowState().testFlag(Qt::WindowMaximized))
        setWindowState(windowState() & ~Qt::WindowMaximized);
}

void TForm::moveEvent(QMoveEvent* event)
{
    TWinControl<QDialog>::moveEvent(event);
    // With the frame known, ApplyPosition clears FCentreAwaitsFrame, so the move it makes does not
    // centre the form again.
    if (FCentreAwaitsFrame && !FrameMargins(*this).isNull())
        ApplyPosition();
}

QAbstractButton* TForm::ButtonWhere(const char* property) const
{
    // The search is recursive and also finds buttons of forms owned by this one; the window() test
    // drops them. A button without the property yields an invalid variant, which counts as false.
    for (QAbstractButton* button : findChildren<QAbstractButton*>())
        if (button->window() == this && button->property(property).toBool() && button->isVisibleTo(this) &&
            button->isEnabled())
            return button;
    return nullptr;
}

QAbstractButton* TForm::EnterButton() const
{
    QWidget* focused = focusWidget();
    if (focused && IsPushButton(focused) && focused->isEnabled())
        return static_cast<QAbstractButton*>(focused);
    return ButtonWhere("Default");
}

void TForm::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (!enter && key != Qt::Key_Escape) {
        TWinControl<QDialog>::keyPressEvent(event);
        return;
    }
    // Unlike a plain dialog, a form without a cancel button stays open on Esc.
    QAbstractButton* button = nullptr;
    // Enter on the numeric pad carries KeypadModifier, so that one is disregarded; with Ctrl, Alt
    // or Shift no button is clicked.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
        button = enter ? EnterButton() : ButtonWhere("Cancel");
    if (button)
        button->click();
    else
        event->ignore();
}
