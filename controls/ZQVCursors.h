#pragma once
// The five hand cursors of the control library, under fixed cursor numbers of the screen object.
//
//   RegisterZQVCursors();                // once, before the first window
//   label->SetCursor(crZQVHandPoint);    // or Cursor = crZQVHandPoint in a form description
//   QCursor grab = Screen().Cursor(crZQVGrabHand);

#include "platform/gui/Cursors.h"

constexpr TCursor crZQVHandPoint = 15000;
constexpr TCursor crZQVSmallHandPoint = 15001;
constexpr TCursor crZQVGrabHand = 15002;
constexpr TCursor crZQVGrabHandArrow = 15003;
constexpr TCursor crZQVDragHand = 15004;

// Loads the cursors from the program's resources into Screen() under their numbers, and makes the
// names of the constants ("crZQVHandPoint" ...) values that form descriptions may use. Called once at
// start, after the application object exists and before any window is created; a cursor whose
// resource is missing leaves its number to the default cursor.
void RegisterZQVCursors();
