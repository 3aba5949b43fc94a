/*
 * Constructs the captioned frame over QGroupBox with no further setup.
 */
#include "platform/gui/GroupBox.h"

TGroupBox::TGroupBox(QWidget* parent) : TWinControl<QGroupBox>(parent)
{}
