#include "platform/gui/Edit.h"

TEdit::TEdit(QWidget* parent) : TWinControl<QLineEdit>(parent)
{
    SetColor(clWindow);
}
