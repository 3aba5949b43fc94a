/*
 * Makes the tab stop follow the checked state, and turns Qt's clicked signal into Click.
 */
#include "platform/gui/RadioButton.h"

TRadioButton::TRadioButton(QWidget* parent) : TWinControl<QRadioButton>(parent)
{
    // A new button starts unchecked, and toggled reports only later changes.
    SetTabStop(false);
    connect(this, &QAbstractButton::toggled, this, [this](bool checked) { SetTabStop(checked); });
    connect(this, &QAbstractButton::clicked, this, [this] { CallFromQt([this] { Click(); }); });
}
