#include "platform/gui/Button.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace {

constexpr int DefaultWidth = 75;
constexpr int DefaultHeight = 25;

} // namespace

TButton::TButton(QWidget* parent) : TWinControl<QPushButton>(parent)
{
    // Qt's auto-default would move the default look with the focus behind our back; the window handles
    // Enter through the Default property instead.
    setAutoDefault(false);
    SetBounds(Left(), Top(), DefaultWidth, DefaultHeight);
    connect(this, &QAbstractButton::clicked, this, [this] { CallFromQt([this] { Click(); }); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == window())
            FocusChanged(now);
    });
}

void TButton::SetDefault(bool value)
{
    if (FDefault == value)
        return;
    FDefault = value;
    setDefault(value);
    // Every button of the window reconsiders its look against the window's focused widget.
    QWidget* form = window();
    for (TButton* button : form->findChildren<TButton*>())
        if (button->window() == form)
            button->FocusChanged(form->focusWidget());
}

void TButton::Click()
{
    // Read before the handler runs: the handler may free the window and this button with it.
    const int result = FModalResult;
    QPointer<QDialog> form = qobject_cast<QDialog*>(window());
    TWinControl<QPushButton>::Click();
    if (result != 0 && form && form->isModal())
        form->done(result);
}

void TButton::SetButtonStyle(bool)
{
    update();
}

void TButton::FocusChanged(QWidget* focused)
{
    SetButtonStyle(focused == this || (!qobject_cast<TButton*>(focused) && FDefault));
}
