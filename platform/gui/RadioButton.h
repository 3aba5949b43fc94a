#pragma once
// An option button. The option buttons of one parent exclude each other, and once one is checked one
// stays checked. Only the checked one is a tab stop, so Tab enters a group at its choice and the arrow
// keys move the choice within the group.

#include "platform/gui/Control.h"

#include <QRadioButton>

class TRadioButton : public TWinControl<QRadioButton>
{
    Q_OBJECT
    ZQV_CONTROL_PROPERTIES
    ZQV_FOCUS_PROPERTIES
    Q_PROPERTY(bool Checked READ Checked WRITE SetChecked)

public:
    explicit TRadioButton(QWidget* parent = nullptr);

    bool Checked() const { return isChecked(); }
    void SetChecked(bool checked) { setChecked(checked); }

protected:
    using QRadioButton::setText; // Caption

    // "&" marks the accelerator letter.
    void ApplyCaption(const QString& caption) override { setText(caption); }
};
