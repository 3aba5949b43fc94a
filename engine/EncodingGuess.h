#pragma once
// What a file's text is encoded in now, as far as its bytes tell, and whether that is text of the code
// page a conversion reads: the guard that the converter and the window both ask before converting.

#include "platform/runtime/Classes.h"
#include "platform/runtime/CodePages.h"

#include <atomic>

enum class TEncodingKind {
    Ascii,     // no byte above 127 (or no byte at all): every pair converts it unchanged
    Utf8,      // UTF-8 with characters outside ASCII
    Source,    // the code page the conversion reads
    Target,    // the code page the conversion writes: the file looks converted already
    OtherPair, // a code page of another pair, named with confidence
    Foreign,   // an encoding no pair has (KOI8-R, ISO-8859-5, a Mac code page), named with confidence
    NotUtf8,   // text outside ASCII that is not well-formed UTF-8, where UTF-8 is the source
    Utf16,     // UTF-16 or UTF-32, with or without a byte-order mark
    Binary,    // NUL bytes or other data that is no text
    Other,     // another encoding, or none recognised
};

struct TEncodingGuess
{
    TEncodingKind Kind = TEncodingKind::Other;
    // The encoding as the user knows it: "ASCII", "UTF-8", "Windows-1251", "DOS 866", "UTF-16LE",
    // "binary data", or the name encoding detectors give another page ("KOI8-R", "MAC-CYRILLIC"), "unknown"
    // when no page reads the text.
    AnsiString Name;
    // The pair whose code page the text is in, for OtherPair.
    const TCodePagePair* Pair = nullptr;
};

// Guesses from 64 KiB of the open regular file `file`, read from its start: from its start, which also tells
// UTF-16, UTF-32 and binary data, or, where that is ASCII only, from its first byte outside ASCII.
// Well-formed UTF-8 is UTF-8. Otherwise the text is read as the languages of every single-byte page
// (LanguageModels.h): it is taken for the source code page of the conversion in direction `ansiToOem` of
// `pair` unless another page reads it better by a clear margin, which is then named: the target, a page of
// another pair or a page of none. Where no page reads it as language and its bytes outside ASCII come in
// pairs, uchardet names an encoding of two bytes a character (EUC-KR, GB18030). Raises EFOpenError or
// EReadError, EInOutError where uchardet cannot start, and EAbort once `cancel` is set.
TEncodingGuess GuessEncoding(THandleStream& file, bool ansiToOem, const TCodePagePair& pair,
                             const std::atomic<bool>* cancel = nullptr);

// The guard's verdict on a file: convert it, or ask (the window) or refuse unless forced (the converter).
struct TTextVerdict
{
    TEncodingGuess Guess;
    // What was found, to follow the file's name: "looks like UTF-8 text, not Windows-1251"; empty when the
    // file may be converted.
    AnsiString Finding;
    // What to do instead, where the guard knows: "use --code-pages 1251/866"; may be empty.
    AnsiString Advice;

    bool Suspect() const { return !Finding.empty(); }
};

// The verdict on `file` for a conversion in direction `ansiToOem` of `pair`: every encoding other than the
// source that the guess names is a finding. Raises as GuessEncoding.
TTextVerdict CheckText(THandleStream& file, bool ansiToOem, const TCodePagePair& pair,
                       const std::atomic<bool>* cancel = nullptr);
// The same for the regular file `fileName`, opened without following a link there.
TTextVerdict CheckText(const AnsiString& fileName, bool ansiToOem, const TCodePagePair& pair,
                       const std::atomic<bool>* cancel = nullptr);
