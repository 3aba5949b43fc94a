#pragma once
// The cursor numbers of the screen object.

// Negative numbers are the built-in shapes; positive ones are free for cursors a program registers.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crArrow = -2;
constexpr TCursor crIBeam = -4;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crHandPoint = -21;
