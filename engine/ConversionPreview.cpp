#include "engine/ConversionPreview.h"

#include "engine/CharSetMapping.h"
#include "platform/runtime/Classes.h"

#include <vector>

TConversionPreview PreviewConversion(THandleStream& source, bool ansiToOem, const TCodePagePair& pair,
                                     const TMappingOptions& options, const std::atomic<bool>* stop)
{
    source.Seek(0, soFromBeginning);
    TCharSetMapper mapper(pair, ansiToOem, options);
    TConversionPreview preview;
    std::vector<char> buffer(CopyPieceSize);
    const bool lf = options.LineEnds == TLineEnds::Lf;
    char before = 0; // the byte written before
    // Lines as written: each ends with a CR LF, the last one's added where it lacks one; or each ends with
    // an LF, a last one without it counted at the end.
    const auto countLines = [&](std::string_view mapped) {
        for (const char c : mapped) {
            preview.Lines += c == '\n' && (lf || before == '\r');
            before = c;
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
    preview.Lines += lf && mapper.Written() > 0 && before != '\n';
    preview.ConvertedBytes = mapper.Written();
    preview.Substituted = mapper.Substituted();
    if (options.Strict && preview.Substituted > 0)
        preview.FirstSubstitution = mapper.DescribeFirstSubstitution();
    return preview;
}
