#include "engine/ConversionPreview.h"

#include "engine/FileSteps.h"
#include "platform/runtime/Classes.h"

#include <vector>

TConversionPreview PreviewConversion(const AnsiString& fileName, bool ansiToOem, const TCodePagePair& pair,
                                     const std::atomic<bool>* stop)
{
    TFileStream source(fileName, fmOpenRead);
    RequireHeldUnderName(source, fileName);

    const TByteSet& inexact = ansiToOem ? pair.AnsiToOemInexact : pair.OemToAnsiInexact;

    TConversionPreview preview;
    std::vector<char> buffer(CopyPieceSize);
    bool afterCarriageReturn = false; // the byte before was a CR
    bool endsWithLineBreak = false;   // the bytes so far end with CR LF
    for (;;) {
        if (stop != nullptr && *stop)
            throw EAbort();
        const std::size_t count = source.Read(buffer.data(), buffer.size());
        if (count == 0)
            break;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = buffer[i];
            endsWithLineBreak = c == '\n' && afterCarriageReturn;
            preview.Lines += endsWithLineBreak;
            afterCarriageReturn = c == '\r';
            preview.Substituted += ByteSetContains(inexact, static_cast<unsigned char>(c));
        }
        preview.Bytes += static_cast<std::int64_t>(count);
    }
    preview.ConvertedBytes = preview.Bytes;
    // A last line without CR LF is a line too, and is written with one.
    if (preview.Bytes > 0 && !endsWithLineBreak) {
        ++preview.Lines;
        preview.ConvertedBytes += 2;
    }
    return preview;
}
