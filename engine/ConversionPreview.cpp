#include "engine/ConversionPreview.h"

#include "engine/CharSetMapping.h"
#include "platform/runtime/Classes.h"

#include <vector>

TConversionPreview PreviewConversion(THandleStream& source, bool ansiToOem, const TCodePagePair& pair,
                                     const std::atomic<bool>* stop)
{
    source.Seek(0, soFromBeginning);
    TCharSetMapper mapper(pair, ansiToOem, true);
    TConversionPreview preview;
    std::vector<char> buffer(CopyPieceSize);
    bool afterCarriageReturn = false; // the byte written before was a CR
    // Lines as written: each ends with a CR LF, the last one's added where it lacks one.
    const auto countLines = [&](std::string_view mapped) {
        for (const char c : mapped) {
            preview.Lines += c == '\n' && afterCarriageReturn;
            afterCarriageReturn = c == '\r';
        }
    };
    for (;;) {
        if (stop != nullptr && *stop)
            throw EAbort();
        const std::size_t count = source.Read(buffer.data(), buffer.size());
        if (count == 0)
            break;
        countLines(mapper.Map(buffer.data(), count));
        preview.Bytes += static_cast<std::int64_t>(count);
    }
    countLines(mapper.Finish());
    preview.ConvertedBytes = mapper.Written();
    preview.Substituted = mapper.Substituted();
    return preview;
}
