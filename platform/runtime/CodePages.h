#pragma once
// The ANSI and OEM code pages that Windows would use for the locale of the environment, and the byte
// mapping between them (the system's CharToOem / OemToChar).

#include "platform/runtime/AnsiString.h"
#include "platform/runtime/Exceptions.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Byte b of the source code page becomes table[b] of the other one.
using TCodePageTable = std::array<unsigned char, 256>;

// A set of byte values: byte b is bit b % 64 of word b / 64.
using TByteSet = std::array<std::uint64_t, 4>;

inline bool ByteSetContains(const TByteSet& set, unsigned char byte)
{
    return (set[byte / 64] >> (byte % 64) & 1) != 0;
}

// The number under which Windows knows UTF-8 as a code page.
constexpr unsigned short Utf8CodePage = 65001;

// A character that a single-byte page lacks and the byte of its look-alike there.
struct TLookAlike
{
    char16_t Character;
    unsigned char Byte;
};

// A character that a single-byte page lacks and that several of its bytes write: a canonically equivalent
// sequence (`Exact`: in 1258 "ệ" is "ê" and a combining dot below), or a form that says the same ("≠" is
// "!="). Never longer than the character in UTF-8.
struct TPageForm
{
    char16_t Character;
    unsigned char Length;
    unsigned char Bytes[3];
    bool Exact;
};

// A character that NFC composes of a base (perhaps composed already) and a combining mark after it.
struct TComposition
{
    char16_t Base;
    char16_t Mark;
    char16_t Composed;
};

// The character that NFC makes of `base` and the combining mark `mark` after it, 0 where they stay two.
char16_t ComposedCharacter(char32_t base, char32_t mark);

// The single-byte page of a pair with UTF-8, whichever side of the pair it stands on, as UTF-8 text meets it.
struct TPageCharacters
{
    unsigned short CodePage;
    // The character of each byte. A byte that the code page leaves undefined has one of its own (the C1
    // control of its number for 0x80 to 0x9F, else U+F700 + byte), so that no byte is lost on the way to
    // UTF-8 and back.
    std::array<char16_t, 256> Characters;
    // The characters without a byte of their own that have a look-alike, in ascending order.
    const TLookAlike* LookAlikes;
    std::size_t LookAlikeCount;
    // The characters without a byte of their own that several bytes write, in ascending order.
    const TPageForm* Forms;
    std::size_t FormCount;
};

struct TCodePagePair
{
    unsigned short Ansi;
    unsigned short Oem;
    TCodePageTable AnsiToOem;
    TCodePageTable OemToAnsi;
    // The bytes of each direction whose character the other code page lacks: they become a look-alike
    // or "?", so converting them back does not give the original.
    TByteSet AnsiToOemInexact;
    TByteSet OemToAnsiInexact;
    // Where one side is UTF-8 (its number Utf8CodePage), the characters of the other, single-byte side;
    // the byte tables are then empty, as a character may take up to four bytes. Null for a pair of two
    // code pages.
    const TPageCharacters* PageCharacters;
};

// True where the ANSI side (`ansiSide`), else the OEM side, of the pair is UTF-8. The source of a
// conversion in direction `ansiToOem` is IsUtf8Side(pair, ansiToOem), its target IsUtf8Side(pair,
// !ansiToOem).
inline bool IsUtf8Side(const TCodePagePair& pair, bool ansiSide)
{
    return (ansiSide ? pair.Ansi : pair.Oem) == Utf8CodePage;
}

// True for a pair with UTF-8 on one side: UTF-8/866 or 1251/UTF-8.
inline bool IsUtf8(const TCodePagePair& pair)
{
    return IsUtf8Side(pair, true) || IsUtf8Side(pair, false);
}

// For a UTF-8 pair, the byte of each character of the Basic Multilingual Plane in the pair's single-byte
// page: the low 8 bits hold the byte, and UnmappedCharacter is set where the page lacks the character (the
// byte is then its look-alike or "?"). SpecialCharacter marks a character that several bytes write
// (PageForm), and a combining mark that may compose with the character before it (ComposedCharacter); the
// low byte is then that of the character alone. Made once per page, on first use.
constexpr std::uint16_t UnmappedCharacter = 0x100;
constexpr std::uint16_t SpecialCharacter = 0x200;
const std::uint16_t* PageBytesOfCharacters(const TCodePagePair& pair);
// The form of several bytes of `character` in the single-byte page of a UTF-8 pair, or nullptr.
const TPageForm* PageForm(const TCodePagePair& pair, char32_t character);

// A single-byte code page as text in it reads: the character of each byte. Both pages of every pair are
// here, and the encodings an encoding detector names (KOI8-R, ISO-8859-x, Mac code pages); one table
// serves the mapping's checks, the encoding guard and the display of file names.
struct TCodePage
{
    // As encoding detectors name it: "WINDOWS-1251", "IBM866", "CP737", "KOI8-R", "ISO-8859-5".
    const char* Name;
    // Its Windows number where it is a page of a pair (1251, 866), else 0.
    unsigned short Number;
    // 0 for a byte that the page leaves undefined.
    std::array<char16_t, 256> Characters;
};

// Every single-byte code page, those of the pairs first.
const std::vector<TCodePage>& CodePages();
// The page of a pair with this number (1251, 866), or the one of this name, in any letter case; nullptr
// for none (UTF-8 among them).
const TCodePage* FindCodePage(unsigned short number);
const TCodePage* FindCodePage(const AnsiString& name);

// Every pair that a locale can select, with its tables.
const std::vector<TCodePagePair>& CodePagePairs();

// The pair of a locale name of the form language[_territory][.codeset][@modifier]. "C", "POSIX", the
// empty name and languages without an 8-bit Windows code page get the pair of US English, 1252/437.
const TCodePagePair& CodePagePairForLocale(const AnsiString& locale);
// The pair of the environment's locale: LC_ALL, else LC_CTYPE, else LANG (empty values do not count).
// No generated locale is needed: only the name is read.
const TCodePagePair& CodePagePairFromEnvironment();
// A code-page pair that was asked for by name and is not one of CodePagePairs().
class ECodePageError : public Exception
{
public:
    using Exception::Exception;
};

// The pair with these code pages among CodePagePairs(), or nullptr.
const TCodePagePair* FindCodePagePair(unsigned short ansi, unsigned short oem);
// The pair written "ANSI/OEM", such as "1251/866", or with UTF-8 (in any letter case) or 65001 on one
// side, such as "UTF-8/866" or "1251/UTF-8". Raises ECodePageError, naming the text and the accepted
// pairs, for anything else.
const TCodePagePair& ParseCodePagePair(const AnsiString& text);
// The pair a run is to use: `option` when it is not empty, else the variable ZQV_CODE_PAGES when it is
// set and not empty, else the pair of the environment's locale. Raises ECodePageError for a value that
// names no pair. A program chooses once, at its start, and hands the pair to whatever maps text.
const TCodePagePair& ChooseCodePagePair(const AnsiString& option);

// The names iconv knows an encoding of the pairs by, in upper case, the one iconv prints first: "CP1251",
// "WINDOWS-1251", "MS-CYRL", "1251"; "UTF-8", "UTF8", "65001". Empty for a number no pair has.
std::vector<AnsiString> EncodingNames(unsigned short codePage);
// The code pages of the pairs, as -l lists them: UTF-8, then the ANSI pages, then the DOS pages.
std::vector<unsigned short> EncodingCodePages();

// A pair and the direction in which it converts from one encoding to another.
struct TPairDirection
{
    const TCodePagePair* Pair;
    bool AnsiToOem;
};
// The pair that converts from the encoding named `from` to the one named `to`, as iconv's -f and -t name
// them (EncodingNames, in any letter case), and its direction. Where several pairs do (874 to UTF-8 is
// UTF-8/874 back and 874/UTF-8 forth, the same mapping), the first in CodePagePairs(). Raises
// ECodePageError naming an unknown encoding, or the encodings the source pairs with.
TPairDirection ChooseCodePagesByEncodings(const AnsiString& from, const AnsiString& to);

// The names under which users know the two code pages of a pair: "Windows-1251" or "UTF-8", "DOS 866" or
// "UTF-8".
AnsiString AnsiCodePageName(const TCodePagePair& pair);
AnsiString OemCodePageName(const TCodePagePair& pair);
// The pair as --code-pages takes it: "1251/866", "UTF-8/866", "1251/UTF-8".
AnsiString CodePagePairText(const TCodePagePair& pair);

// Map `length` bytes, NUL included, from the ANSI to the OEM code page or back, for a pair of two code
// pages (not a UTF-8 one, where one byte may become several). `destination` may be `source` itself.
void CharToOemBuff(const char* source, char* destination, std::size_t length, const TCodePagePair& pair);
void OemToCharBuff(const char* source, char* destination, std::size_t length, const TCodePagePair& pair);
