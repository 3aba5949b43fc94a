#pragma once
// The mouse pointer.

#include "Types.h"

// The pointer position in screen coordinates.
TPoint GetCursorPos();
