#pragma once
// The mouse pointer.

#include "Geometry.h"

// The pointer position in screen coordinates.
TPoint GetCursorPos();
