#include "engine/CharSetMapping.h"

AnsiString AnsiToOemStr(AnsiString s, const TCodePagePair& pair)
{
    CharToOemBuff(s.data(), s.data(), s.size(), pair);
    return s;
}

AnsiString OemToAnsiStr(AnsiString s, const TCodePagePair& pair)
{
    OemToCharBuff(s.data(), s.data(), s.size(), pair);
    return s;
}
