#pragma once
// The mouse pointer.

#include "platform/gui/Geometry.h"

// The pointer position in screen coordinates.
TPoint GetCursorPos();
