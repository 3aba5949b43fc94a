#pragma once
// The system's ANSI/OEM mapping for the engine: whole byte strings, and texts mapped piece by piece.

#include "platform/runtime/CodePages.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

// Maps a text in one direction of a pair, piece by piece, in bounded memory: the one mapping that the
// conversion, its preview and the converter's filter share. Every byte is mapped, NUL included; CR and LF
// stay themselves. Between two code pages a byte becomes one byte. Where the ANSI side is UTF-8, a byte of
// the OEM code page becomes its character's one to three bytes, and a UTF-8 character becomes one byte: its
// own, a look-alike, or "?" where the OEM code page lacks it. A character split between two pieces is
// joined, and a byte-order mark that begins the text is dropped (DOS text has none; none is added either).
// Bytes that are not UTF-8 become one "?" for each longest start of a character that could not be completed,
// as Unicode recommends.
class TCharSetMapper
{
public:
    // With `countSubstituted`, Substituted() also counts between two code pages, at a small cost per byte;
    // with UTF-8 it always counts.
    TCharSetMapper(const TCodePagePair& pair, bool ansiToOem, bool countSubstituted = false);
    TCharSetMapper(const TCharSetMapper&) = delete;
    TCharSetMapper& operator=(const TCharSetMapper&) = delete;

    // The mapping of the next piece of the text; valid until the next call.
    std::string_view Map(const char* piece, std::size_t length);
    // Ends the text and gives what is left to write: "?" for a character cut off by the end, and with
    // `closeLastLine` a CR LF after a last line that lacks one (not after an empty text).
    std::string_view Finish(bool closeLastLine = true);

    // Characters so far that the target code page lacks: each became a look-alike or "?".
    std::int64_t Substituted() const { return FSubstituted; }
    // Bytes given out so far.
    std::int64_t Written() const { return FWritten; }

private:
    enum class TKind { Bytes, FromUtf8, ToUtf8 };
    // The UTF-8 form of one OEM byte: up to three bytes, stored four at a time.
    struct TUtf8Form
    {
        unsigned char Bytes[3];
        unsigned char Length;
    };

    static TUtf8Form Utf8Form(char16_t c);
    char* Room(std::size_t size);
    std::string_view Given(char* out, std::size_t count);
    std::size_t Decode(const unsigned char* in, std::size_t length, unsigned char* out);
    // The bytes of the input taken, and the character they hold, or InvalidCharacter, or DroppedCharacter for
    // a byte-order mark that begins the text.
    struct TDecoded
    {
        std::size_t Used;
        char32_t Character;
    };
    static constexpr char32_t InvalidCharacter = 0xFFFFFFFF;
    static constexpr char32_t DroppedCharacter = 0xFFFFFFFE;
    TDecoded DecodeCharacter(const unsigned char* in, std::size_t available);
    // The last character written from UTF-8, which a combining mark after it may compose with.
    struct TLastCharacter
    {
        char32_t Character = 0;   // 0 where no mark composes with it
        std::size_t OutStart = 0; // where its bytes begin in the output of this piece
        std::size_t InEnd = 0;    // where it ends in the input of this piece
        bool Substituted = false;
    };
    TLastCharacter LastBefore(const unsigned char* in, std::size_t inEnd, const unsigned char* out,
                              const unsigned char* start) const;
    unsigned char* Put(char32_t character, const unsigned char* in, std::size_t inStart, std::size_t inEnd,
                       unsigned char* out, unsigned char* start);
    unsigned char* Write(char32_t character, std::size_t inEnd, unsigned char* out, unsigned char* start);
    std::size_t Encode(const unsigned char* in, std::size_t length, unsigned char* out) const;
    std::size_t EncodeComposing(const unsigned char* in, std::size_t length, unsigned char* out);

    const TCodePagePair& FPair;
    bool FAnsiToOem;
    TKind FKind;
    bool FCountSubstituted;
    const std::uint16_t* FPageBytes = nullptr;
    const std::uint16_t* FShortForms = nullptr;
    std::array<TUtf8Form, 256> FUtf8Forms{};
    // The bytes of the page that are combining marks that compose with the character before them.
    TByteSet FMarkBytes{};
    bool FComposes = false;
    // The start of a UTF-8 character that the last piece cut off.
    unsigned char FPending[4] = {};
    std::size_t FPendingCount = 0;
    bool FAtStart = true;
    TLastCharacter FLast;
    // The bytes of the last character of the last piece, held back as a mark may compose with it.
    unsigned char FHeld[4] = {};
    std::size_t FHeldCount = 0;
    std::unique_ptr<char[]> FBuffer;
    std::size_t FCapacity = 0;
    char FLastTwo[2] = {};
    std::int64_t FWritten = 0;
    std::int64_t FSubstituted = 0;
};

// A whole byte string mapped from ANSI to OEM or back; no line end is added. Between two code pages the
// result is exactly as long as the input.
AnsiString AnsiToOemStr(const AnsiString& s, const TCodePagePair& pair);
AnsiString OemToAnsiStr(const AnsiString& s, const TCodePagePair& pair);
