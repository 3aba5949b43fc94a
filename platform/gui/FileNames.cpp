/*
 * Converts paths between the bytes on disk and text, one name at a time, since a single path can
 * mix UTF-8 names with names in an older code page. Decoding tries UTF-8 first and then the code
 * page. Encoding with a code page looks at the disk to choose the spelling, so its result depends
 * on which files exist at that moment.
 */
#include "platform/gui/FileNames.h"

#include "platform/runtime/CodePages.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace {

QString DecodeName(QByteArrayView name, unsigned short ansi)
{
    // Stateless, so that a sequence cut off at the end of the name counts as an error instead of
    // waiting for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(name);
    const TCodePage* page = FindCodePage(ansi);
    if (!utf8.hasError() || page == nullptr)
        return text;
    QString decoded;
    decoded.reserve(name.size());
    for (const char byte : name) {
        const char16_t c = page->Characters[static_cast<unsigned char>(byte)];
        decoded += c != 0 ? QChar(c) : QChar(QChar::ReplacementCharacter);
    }
    return decoded;
}

// The name in the code page, or nothing where the page lacks one of its characters.
std::optional<AnsiString> EncodeName(const QString& name, unsigned short ansi)
{
    const TCodePage* page = FindCodePage(ansi);
    if (page == nullptr)
        return std::nullopt;
    AnsiString bytes;
    for (const QChar c : name) {
        const auto* end = page->Characters.end();
        const auto* found = std::find(page->Characters.begin() + 1, end, c.unicode());
        if (found == end)
            return std::nullopt;
        bytes += static_cast<char>(found - page->Characters.begin());
    }
    return bytes;
}

bool Exists(const AnsiString& path)
{
    // lstat does not follow links, so a link whose target is missing still counts as existing.
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

} // namespace

QString DecodeFileName(const AnsiString& name, unsigned short ansiCodePage)
{
    // Each name of a path by itself: a folder from an old archive does not change how the others read.
    QString text;
    // For "/a" the first name is empty and the second is "a"; an empty name adds nothing but keeps
    // its "/".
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

AnsiString EncodeFileName(const QString& path, unsigned short ansiCodePage)
{
    AnsiString bytes;
    const QStringList names = path.split(u'/');
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            bytes += '/';
        const AnsiString utf8 = names[i].toStdString();
        const std::optional<AnsiString> ansi = EncodeName(names[i], ansiCodePage);
        // UTF-8 wins unless just the code page's spelling exists: in Windows-1252 "é" is the byte
        // E9, taken if that name is there and C3 A9 is not. The names already chosen form the
        // folder searched, so the order matters.
        bytes += ansi && *ansi != utf8 && !Exists(bytes + utf8) && Exists(bytes + *ansi) ? *ansi : utf8;
    }
    return bytes;
}
