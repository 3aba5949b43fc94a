#pragma once
// What converting a file would do, found by reading it without writing anything.

#include "engine/CharSetMapping.h"
#include "platform/runtime/Classes.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Exceptions.h"

#include <atomic>
#include <cstdint>

struct TConversionPreview
{
    // Lines as the conversion writes them, each with CR LF (or with LF): a last line without its line end
    // counts too.
    std::int64_t Lines = 0;
    // The file's size now, and after the conversion (every line is written with CR LF, or each CR LF
    // becomes LF; with UTF-8 a character takes one to four bytes).
    std::int64_t Bytes = 0;
    std::int64_t ConvertedBytes = 0;
    // Characters that the other code page lacks, and bytes that are not UTF-8 where UTF-8 is read: they
    // become a look-alike or "?".
    std::int64_t Substituted = 0;
    // With options.Strict, the first of them, as TCharSetMapper::DescribeFirstSubstitution says it.
    AnsiString FirstSubstitution;
};

// Reads the open file `source` from its start in pieces, as a conversion that holds it would. Once `stop`
// is true, it ends between two pieces with EAbort. Raises EReadError.
TConversionPreview PreviewConversion(THandleStream& source, bool ansiToOem, const TCodePagePair& pair,
                                     const TMappingOptions& options = {},
                                     const std::atomic<bool>* stop = nullptr);
