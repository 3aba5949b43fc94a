#pragma once
// A frame with a caption on its top edge that groups the controls inside it.

#include "Control.h"

#include <QGroupBox>

class TGroupBox : public TWinControl<QGroupBox>
{
    Q_OBJECT
    ZQV_CONTROL_PROPERTIES

public:
    explicit TGroupBox(QWidget* parent = nullptr);

    QString Caption() const override { return title(); }
    void SetCaption(const QString& caption) override;

protected:
    using QGroupBox::setTitle; // Caption
};
