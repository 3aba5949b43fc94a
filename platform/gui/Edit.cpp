#include "platform/gui/Edit.h"

#include <limits>

TEdit::TEdit(QWidget* parent) : TWinControl<QLineEdit>(parent)
{
    SetColor(clWindow);
    // The classic box holds text of any length; Qt's would stop at 32,767 characters.
    setMaxLength(std::numeric_limits<int>::max());
}
