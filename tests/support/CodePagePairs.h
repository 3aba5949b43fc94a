#pragma once
// The code-page pair that the conversion tests use: Russian, 1251/866, where every letter has another
// byte in each page, so that a conversion shows in every letter.

#include "platform/runtime/CodePages.h"

inline const TCodePagePair& Russian()
{
    return CodePagePairForLocale("ru_RU.UTF-8");
}
