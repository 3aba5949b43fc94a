#include "GroupBox.h"

TGroupBox::TGroupBox(QWidget* parent) : TWinControl<QGroupBox>(parent)
{}

void TGroupBox::SetCaption(const QString& caption)
{
    if (title() == caption)
        return;
    setTitle(caption);
    CMTextChanged();
}
