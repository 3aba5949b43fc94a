#include "platform/gui/FileNames.h"

#include "platform/runtime/CodePages.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>

namespace {

QString DecodeName(QByteArrayView name, unsigned short ansi)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(name);
    if (!utf8.hasError() || ansi == Utf8CodePage)
        return text;
    QStringDecoder codePage(QByteArrayLiteral("windows-") + QByteArray::number(ansi));
    return codePage.isValid() ? QString(codePage(name)) : text;
}

} // namespace

QString DecodeFileName(const AnsiString& name, unsigned short ansiCodePage)
{
    // Each name of a path by itself: a folder from an old archive does not change how the others read.
    QString text;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        text += DecodeName(QByteArrayView(name.data() + start, static_cast<qsizetype>(end - start)),
                           ansiCodePage);
        if (end == name.size())
            return text;
        text += u'/';
        start = end + 1;
    }
}

AnsiString EncodeFileName(const QString& name)
{
    return QFile::encodeName(name).toStdString();
}
