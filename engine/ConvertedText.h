#pragma once
// Tells whether one text is exactly what converting another writes, reading both at once in pieces: how
// a file that was converted already is known from its backup, whatever the guard guesses.
//
//     TConvertedTextCheck check(backup, pair, ansiToOem, options);
//     while (std::size_t count = file.Read(piece, size))
//         check.Continue(piece, count);
//     const bool converted = check.Finish();

#include "engine/CharSetMapping.h"
#include "platform/runtime/Classes.h"

#include <memory>
#include <string_view>

class TConvertedTextCheck
{
public:
    // `original` is read from its start as the candidate's pieces come, and mapped as the conversion in
    // direction `ansiToOem` of `pair` with `options` maps it, line ends included.
    TConvertedTextCheck(THandleStream& original, const TCodePagePair& pair, bool ansiToOem,
                        const TMappingOptions& options);

    // Compares the candidate's next piece; once a byte differs, reads no more of the original.
    void Continue(const char* piece, std::size_t length);
    // False once a byte differed.
    bool Matching() const { return FMatching; }
    // True when the candidate, which has ended, is the whole conversion of the original.
    bool Finish();

private:
    // Maps the original's next piece into FPending; false at its end, once its last bytes are given.
    bool MapMore();

    THandleStream& FOriginal;
    TCharSetMapper FMapper;
    std::unique_ptr<char[]> FPiece;
    // Mapped bytes of the original not yet compared; valid until the next MapMore.
    std::string_view FPending;
    bool FOriginalEnded = false;
    bool FMatching = true;
};

// True when the whole of `candidate` is the conversion of the whole of `original`, both read from their
// starts. Raises EReadError.
bool IsConversionOf(THandleStream& candidate, THandleStream& original, const TCodePagePair& pair,
                    bool ansiToOem, const TMappingOptions& options);

// True when `whole` begins with the whole of `part`, both read from their starts. Raises EReadError.
bool BeginsWith(THandleStream& whole, THandleStream& part);
// True when `one` and `other` hold the same bytes. Raises EReadError.
bool SameContent(THandleStream& one, THandleStream& other);
