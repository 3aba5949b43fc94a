#pragma once
// What a file's text is encoded in now, as far as its bytes tell: the converter's guard against
// converting a file that is not in the source code page.

#include "platform/runtime/CodePages.h"

#include <atomic>

enum class TEncodingKind {
    Ascii,  // no byte above 127 (or no byte at all): every pair converts it unchanged
    Utf8,   // UTF-8 with characters outside ASCII
    Source, // the code page the conversion reads
    Target, // the code page the conversion writes: the file looks converted already
    Other,  // another encoding, or none recognised
};

struct TEncodingGuess
{
    TEncodingKind Kind = TEncodingKind::Other;
    // The encoding as the user knows it: "ASCII", "UTF-8", "Windows-1251", "DOS 866", or the detector's
    // own name for another encoding ("ISO-8859-5"), "unknown" when it has none.
    AnsiString Name;
};

// Guesses from 64 KiB of the regular file `fileName`, from its start or, where that is ASCII only, from its
// first byte outside ASCII: well-formed UTF-8 is UTF-8, otherwise uchardet names the encoding, with the
// source and target code pages of the conversion in direction `ansiToOem` of `pair`. Once `stop` is true,
// a long search for that byte ends with EAbort. Raises EFOpenError or EReadError.
TEncodingGuess GuessEncoding(const AnsiString& fileName, bool ansiToOem, const TCodePagePair& pair,
                             const std::atomic<bool>* stop = nullptr);
