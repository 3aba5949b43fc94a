/*
 * Compares file contents piece by piece, so that neither text has to fit in memory. The check
 * pulls the original through the mapper only as fast as the candidate's pieces use up the mapped
 * bytes, since the two sides' pieces seldom line up. Finish must come after the last Continue, as
 * only it notices a candidate that stops too early. The functions move the positions of the
 * streams they are given.
 */
#include "engine/ConvertedText.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The original is read in pieces of this size: the comparison runs beside a copy that has its own.
constexpr std::size_t PieceSize = 64 * 1024;

} // namespace

TConvertedTextCheck::TConvertedTextCheck(THandleStream& original, const TCodePagePair& pair, bool ansiToOem)
    : FOriginal(original), FMapper(pair, ansiToOem), FPiece(new char[PieceSize])
{
    FOriginal.Seek(0, soFromBeginning);
}

bool TConvertedTextCheck::MapMore()
{
    // The mapper is finished once only: the call that meets the end still returns true, even if
    // Finish gave nothing, and later calls return false.
    if (FOriginalEnded)
        return false;
    const std::size_t count = FOriginal.Read(FPiece.get(), PieceSize);
    if (count == 0) {
        FOriginalEnded = true;
        FPending = FMapper.Finish();
    } else {
        FPending = FMapper.Map(FPiece.get(), count);
    }
    return true;
}

void TConvertedTextCheck::Continue(const char* piece, std::size_t length)
{
    while (FMatching && length > 0) {
        if (FPending.empty()) {
            // The candidate has bytes left but the original has no more to give, so the candidate
            // is too long. A piece may also map to nothing, hence the new test of FPending.
            if (!MapMore())
                FMatching = false;
            continue;
        }
        // With 100 bytes in the piece and 30 pending, 30 are compared and the other 70 wait for
        // the next mapping.
        const std::size_t count = std::min(length, FPending.size());
        FMatching = std::memcmp(piece, FPending.data(), count) == 0;
        piece += count;
        length -= count;
        FPending.remove_prefix(count);
    }
}

bool TConvertedTextCheck::Finish()
{
    // Passes over pieces that map to nothing until a byte is pending, which means the candidate is
    // too short, or the original ends.
    while (FMatching && FPending.empty() && MapMore()) {
    }
    return FMatching && FPending.empty();
}

bool IsConversionOf(THandleStream& candidate, THandleStream& original, const TCodePagePair& pair,
                    bool ansiToOem)
{
    TConvertedTextCheck check(original, pair, ansiToOem);
    const std::unique_ptr<char[]> piece(new char[PieceSize]);
    candidate.Seek(0, soFromBeginning);
    while (check.Matching()) {
        const std::size_t count = candidate.Read(piece.get(), PieceSize);
        if (count == 0)
            break;
        check.Continue(piece.get(), count);
    }
    return check.Finish();
}

bool BeginsWith(THandleStream& whole, THandleStream& part)
{
    const std::unique_ptr<char[]> wholePiece(new char[PieceSize]);
    const std::unique_ptr<char[]> partPiece(new char[PieceSize]);
    whole.Seek(0, soFromBeginning);
    part.Seek(0, soFromBeginning);
    for (;;) {
        const std::size_t count = part.Read(partPiece.get(), PieceSize);
        if (count == 0)
            return true;
        // A short read means that `whole` ended first. An empty `part` never gets here and gives
        // true.
        if (whole.Read(wholePiece.get(), count) != count ||
            std::memcmp(wholePiece.get(), partPiece.get(), count) != 0)
            return false;
    }
}

bool ConversionChanges(THandleStream& text, const TCodePagePair& pair, bool ansiToOem)
{
    TCharSetMapper mapper(pair, ansiToOem);
    const std::unique_ptr<char[]> piece(new char[PieceSize]);
    // The text read that the mapping has not given yet: it holds back the last character of a piece, with
    // which a combining mark in the next may compose.
    std::string unmatched;
    const auto matches = [&unmatched](std::string_view mapped) {
        // Output longer than the text held compares unequal too, so growth counts as a change.
        if (unmatched.compare(0, mapped.size(), mapped) != 0)
            return false;
        unmatched.erase(0, mapped.size());
        return true;
    };
    text.Seek(0, soFromBeginning);
    while (const std::size_t count = text.Read(piece.get(), PieceSize)) {
        unmatched.append(piece.get(), count);
        if (!matches(mapper.Map(piece.get(), count)))
            return true;
    }
    // Text left over was dropped by the mapping, which is a change as well.
    return !matches(mapper.Finish()) || !unmatched.empty();
}
