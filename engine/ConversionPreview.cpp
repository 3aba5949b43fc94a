#include "engine/ConversionPreview.h"

#include "platform/runtime/Classes.h"

#include <array>
#include <vector>

TConversionPreview PreviewConversion(const AnsiString& fileName, bool ansiToOem, const TCodePagePair& pair)
{
    TFileStream source(fileName, fmOpenRead);
    if (!source.IsRegularFile())
        throw EFOpenError(fileName);

    const TByteSet& inexact = ansiToOem ? pair.AnsiToOemInexact : pair.OemToAnsiInexact;
    std::array<bool, 256> substituted;
    for (int byte = 0; byte < 256; ++byte)
        substituted[byte] = ByteSetContains(inexact, static_cast<unsigned char>(byte));

    TConversionPreview preview;
    std::vector<char> buffer(256 * 1024);
    bool afterCarriageReturn = false; // the byte before this piece was a CR
    bool endsWithLineBreak = false;   // the bytes so far end with CR LF
    for (;;) {
        const std::size_t count = source.Read(buffer.data(), buffer.size());
        if (count == 0)
            break;
        endsWithLineBreak =
            buffer[count - 1] == '\n' && (count == 1 ? afterCarriageReturn : buffer[count - 2] == '\r');
        for (std::size_t i = 0; i < count; ++i) {
            const char c = buffer[i];
            if (c == '\n' && afterCarriageReturn)
                ++preview.Lines;
            afterCarriageReturn = c == '\r';
            preview.Substituted += substituted[static_cast<unsigned char>(c)];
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
