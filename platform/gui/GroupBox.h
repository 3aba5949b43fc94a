#pragma once
// A frame with a caption on its top edge that groups the controls inside it.

#include "platform/gui/Control.h"

#include <QGroupBox>

class TGroupBox : public TWinControl<QGroupBox>
{
    Q_OBJECT
    ZQV_CONTROL_PROPERTIES
    ZQV_FOCUS_PROPERTIES

public:
    explicit TGroupBox(QWidget* parent = nullptr);

protected:
    using QGroupBox::setTitle; // Caption

    void ApplyCaption(const QString& caption) override { setTitle(caption); }
};
