/*
 * Stores a changed size limit before signalling it; equal values stay silent.
 */
#include "platform/gui/ControlTypes.h"

void TSizeConstraints::Set(int& field, int value)
{
    if (field == value)
        return;
    field = value;
    emit Changed();
}
