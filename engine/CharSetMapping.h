#pragma once
// The byte-string forms of the system's ANSI/OEM mapping. Every byte is mapped, NUL included, and the
// result is exactly as long as the input.

#include "platform/runtime/CodePages.h"

// The argument is taken by value: a line handed over as a temporary is mapped where it lies.
AnsiString AnsiToOemStr(AnsiString s, const TCodePagePair& pair = SystemCodePagePair());
AnsiString OemToAnsiStr(AnsiString s, const TCodePagePair& pair = SystemCodePagePair());
