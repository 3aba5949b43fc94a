#include "engine/EncodingGuess.h"

#include "platform/runtime/Classes.h"
#include "platform/runtime/Directory.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/SysUtils.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <string_view>
#include <vector>
#include <wctype.h>

namespace {

// As much text as bench/measure_detection.py measured the guesses on; uchardet takes some 15 ms over it
// (0.1 s over 512 KiB), whatever the file's size.
constexpr std::size_t SampleSize = 64 * 1024;

// The code pages that uchardet names. A text in another one is taken for the nearest of these: most
// DOS 437 text reads as Windows-1252 to it. Only where it can name both code pages of a pair does a guess
// of the target mean that the file is in the target rather than in the source.
constexpr unsigned RecognisedCodePages[] = {852, 866, 1250, 1251, 1252, 1253, 1255, 1256, 1257, 1258};

bool Recognised(unsigned codePage)
{
    return std::find(std::begin(RecognisedCodePages), std::end(RecognisedCodePages), codePage) !=
           std::end(RecognisedCodePages);
}

bool NotAscii(char c)
{
    return static_cast<unsigned char>(c) >= 0x80;
}

// True when `text` is well-formed UTF-8; a sequence cut off by the end of a sample that stops short of
// the file's end counts as well-formed.
bool WellFormedUtf8(const std::vector<char>& text, bool cutShort)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xC2 && lead < 0xE0 ? 2
                                   : lead >= 0xE0 && lead < 0xF0 ? 3
                                   : lead >= 0xF0 && lead < 0xF5 ? 4
                                                                 : 0;
        if (length == 0)
            return false;
        // The second byte's range also rules out overlong forms, surrogates and code points past U+10FFFF.
        const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k == text.size())
                return cutShort;
            const auto byte = static_cast<unsigned char>(text[i + k]);
            if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}

// UTF-16 or UTF-32 by a byte-order mark or, without one, by NUL bytes that stand only where the high bytes
// of such units stand, beside high bytes of a few values (one script's block): "UTF-16LE", "UTF-32BE"...,
// "" for neither.
AnsiString WideEncoding(std::string_view head, std::int64_t fileSize)
{
    const auto byte = [&head](std::size_t i) { return static_cast<unsigned char>(head[i]); };
    const std::size_t size = head.size();
    if (size >= 4 && fileSize % 4 == 0) {
        if (byte(0) == 0xFF && byte(1) == 0xFE && byte(2) == 0 && byte(3) == 0)
            return "UTF-32LE";
        if (byte(0) == 0 && byte(1) == 0 && byte(2) == 0xFE && byte(3) == 0xFF)
            return "UTF-32BE";
    }
    if (size >= 2 && fileSize % 2 == 0) {
        if (byte(0) == 0xFF && byte(1) == 0xFE)
            return "UTF-16LE";
        if (byte(0) == 0xFE && byte(1) == 0xFF)
            return "UTF-16BE";
    }
    if (std::find(head.begin(), head.end(), '\0') == head.end())
        return AnsiString();
    const auto fits = [&](std::size_t width, auto unitFits) {
        if (size < width || fileSize % static_cast<std::int64_t>(width) != 0)
            return false;
        for (std::size_t i = 0; i + width <= size; i += width)
            if (!unitFits(i))
                return false;
        return true;
    };
    if (fits(4, [&](std::size_t i) { return byte(i + 3) == 0 && byte(i + 2) <= 0x10; }))
        return "UTF-32LE";
    if (fits(4, [&](std::size_t i) { return byte(i) == 0 && byte(i + 1) <= 0x10; }))
        return "UTF-32BE";
    // The side `high` (0 or 1) of each unit holds every NUL, in a few values.
    const auto utf16 = [&](std::size_t high) {
        std::array<bool, 256> values{};
        const bool nulsOnOneSide = fits(2, [&](std::size_t i) {
            values[byte(i + high)] = true;
            return byte(i + 1 - high) != 0;
        });
        return nulsOnOneSide && std::count(values.begin(), values.end(), true) <= 16;
    };
    if (utf16(1))
        return "UTF-16LE";
    if (utf16(0))
        return "UTF-16BE";
    return AnsiString();
}

// The Windows code page that a detector's encoding name stands for, 0 for none. ISO-8859-1 and -15 agree
// with 1252 on every letter they have.
unsigned CodePageOfName(const AnsiString& name)
{
    if (name == "ISO-8859-1" || name == "ISO-8859-15")
        return 1252;
    for (const char* prefix : {"WINDOWS-", "IBM", "CP"}) {
        const AnsiString start(prefix);
        if (name.compare(0, start.size(), start) == 0 && name.size() > start.size() &&
            std::isdigit(static_cast<unsigned char>(name[start.size()])))
            return static_cast<unsigned>(std::strtoul(name.c_str() + start.size(), nullptr, 10));
    }
    return 0;
}

AnsiString UpperCase(AnsiString text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Letters and their case, whatever the process's locale.
class TLetters
{
public:
    // Raises EInOutError where the system cannot load the locale.
    TLetters() : FLocale(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr))
    {
        if (FLocale == nullptr)
            throw EInOutError("Cannot load the locale C.UTF-8, which tells letters from other characters: " +
                              SysErrorMessage(errno));
    }
    ~TLetters()
    {
        if (FLocale != nullptr)
            freelocale(FLocale);
    }
    TLetters(const TLetters&) = delete;
    TLetters& operator=(const TLetters&) = delete;

    bool Letter(char32_t c) const { return c != 0 && iswalpha_l(static_cast<wint_t>(c), FLocale); }
    bool Upper(char32_t c) const { return iswupper_l(static_cast<wint_t>(c), FLocale); }
    bool Lower(char32_t c) const { return iswlower_l(static_cast<wint_t>(c), FLocale); }

private:
    locale_t FLocale;
};

const TLetters& Letters()
{
    static const TLetters letters;
    return letters;
}

enum class TScript { None, Latin, Cyrillic, Greek, Hebrew, Arabic, Thai };

TScript ScriptOf(char32_t c)
{
    if ((c >= 0xC0 && c < 0x250) || (c >= 0x1E00 && c < 0x1F00))
        return TScript::Latin;
    if (c >= 0x400 && c < 0x530)
        return TScript::Cyrillic;
    if (c >= 0x370 && c < 0x400)
        return TScript::Greek;
    if (c >= 0x590 && c < 0x600)
        return TScript::Hebrew;
    if (c >= 0x600 && c < 0x700)
        return TScript::Arabic;
    if (c >= 0xE00 && c < 0xE80)
        return TScript::Thai;
    return TScript::None;
}

using TChars = std::array<char32_t, 256>;

enum TCharClass : std::uint8_t { IsLetter = 1, IsUpper = 2, IsLower = 4 };

// What each byte of a single-byte encoding reads as, with the classes of those characters worked out once,
// as the words of every file are read through them.
struct TCharTable
{
    TChars Chars{};                          // byte b is the character Chars[b], 0 for none
    std::array<std::uint8_t, 256> Classes{}; // TCharClass flags of Chars[b]
    TScript Script = TScript::None;          // the script of most letters of the upper half
};

TCharTable ClassifiedTable(const TChars& chars)
{
    const TLetters& letters = Letters();
    TCharTable table;
    table.Chars = chars;
    std::map<TScript, int> counts;
    for (unsigned b = 0; b < 256; ++b) {
        const char32_t c = chars[b];
        if (!letters.Letter(c))
            continue;
        table.Classes[b] = static_cast<std::uint8_t>(IsLetter | (letters.Upper(c) ? IsUpper : 0) |
                                                     (letters.Lower(c) ? IsLower : 0));
        if (b >= 0x80)
            ++counts[ScriptOf(c)];
    }
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    table.Script = most == counts.end() ? TScript::None : most->first;
    return table;
}

// The table of a code page, worked out the first time it is asked for.
const TCharTable& PageTable(const TCodePage& page)
{
    static std::mutex lock;
    static std::map<const TCodePage*, std::unique_ptr<const TCharTable>> tables;
    const std::lock_guard<std::mutex> guard(lock);
    std::unique_ptr<const TCharTable>& table = tables[&page];
    if (!table) {
        TChars chars{};
        std::copy(page.Characters.begin(), page.Characters.end(), chars.begin());
        table = std::make_unique<const TCharTable>(ClassifiedTable(chars));
    }
    return *table;
}

// The table of the encoding of this name; null for one of more bytes per character, or unknown.
const TCharTable* NamedTable(const AnsiString& name)
{
    const TCodePage* page = FindCodePage(name);
    return page != nullptr ? &PageTable(*page) : nullptr;
}

// The table of one side of a pair; null for UTF-8.
const TCharTable* CodePageTable(const TCodePagePair& pair, bool ansiSide)
{
    const TCodePage* page = FindCodePage(ansiSide ? pair.Ansi : pair.Oem);
    return page != nullptr ? &PageTable(*page) : nullptr;
}

// The share of the bytes outside ASCII that stand in a word with ASCII letters, as accents of Latin
// script do, where letters of another script form words of their own.
double AccentShare(const std::vector<char>& text)
{
    std::size_t high = 0, inLatinWords = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto wordByte = [&text](std::size_t k) {
            return NotAscii(text[k]) || std::isalpha(static_cast<unsigned char>(text[k]));
        };
        if (!wordByte(i)) {
            ++i;
            continue;
        }
        std::size_t wordHigh = 0;
        bool ascii = false;
        for (; i < text.size() && wordByte(i); ++i) {
            wordHigh += NotAscii(text[i]);
            ascii = ascii || !NotAscii(text[i]);
        }
        high += wordHigh;
        inLatinWords += ascii ? wordHigh : 0;
    }
    return high == 0 ? 0.0 : static_cast<double>(inLatinWords) / static_cast<double>(high);
}

// Reads `text` as words in `table`, calling `visit(byte, inWord)` for each byte outside ASCII in turn until
// it returns false. `inWord` is true for a letter of a word whose case is that of words (all small, or one
// capital first), or of a script without case. Words all in capitals count for nothing: another code page's
// small letters often read so.
template <typename TVisit>
void ReadWords(const std::vector<char>& text, const TCharTable& table, TVisit visit)
{
    const auto byteAt = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const auto classOf = [&](std::size_t k) { return table.Classes[byteAt(k)]; };
    std::size_t i = 0;
    while (i < text.size()) {
        if (!(classOf(i) & IsLetter)) {
            if (byteAt(i) >= 0x80 && !visit(byteAt(i), false))
                return;
            ++i;
            continue;
        }
        const std::size_t start = i;
        std::size_t uppers = 0, lowers = 0;
        bool lowerThenUpper = false;
        for (; i < text.size() && (classOf(i) & IsLetter); ++i) {
            if (classOf(i) & IsUpper) {
                lowerThenUpper = lowerThenUpper || lowers > 0;
                ++uppers;
            } else if (classOf(i) & IsLower) {
                ++lowers;
            }
        }
        const bool wordCase = !lowerThenUpper && !(uppers > 1 && lowers > 0);
        for (std::size_t k = start; k < i; ++k) {
            const bool capitalInitial = k == start && lowers > 0;
            if (byteAt(k) >= 0x80 &&
                !visit(byteAt(k), wordCase && (!(classOf(k) & IsUpper) || capitalInitial)))
                return;
        }
    }
}

// How a text reads in the conversion's source code page, counted per byte value: the text's words are read
// once, however many encodings it is held against.
struct TSourceReading
{
    const TCharTable& Table;
    bool Accents;                             // AccentShare of the text is at least one half
    std::array<std::size_t, 256> Bytes{};     // how often each byte value stands in the text
    std::array<std::size_t, 256> WordBytes{}; // how often it stands as a letter of a word

    TSourceReading(const std::vector<char>& text, const TCharTable& table)
        : Table(table), Accents(AccentShare(text) >= 0.5)
    {
        ReadWords(text, table, [this](unsigned char b, bool inWord) {
            ++Bytes[b];
            WordBytes[b] += inWord;
            return true;
        });
    }

    // Of the bytes outside ASCII that read differently in `other`, how many the text has (`counts` Bytes)
    // or how many of them read as letters of words in the source (`counts` WordBytes).
    std::size_t Differing(const std::array<std::size_t, 256>& counts, const TCharTable& other) const
    {
        std::size_t total = 0;
        for (unsigned b = 0x80; b < 256; ++b)
            total += Table.Chars[b] != other.Chars[b] ? counts[b] : 0;
        return total;
    }
};

// Whether at least `needed` of the bytes outside ASCII that read differently in `source` read as letters of
// words in `table`. Stops as soon as the answer is sure, which for the wrong table is within a few words.
bool ReadsAsWords(const std::vector<char>& text, const TCharTable& table, const TSourceReading& source,
                  std::size_t needed)
{
    std::size_t left = source.Differing(source.Bytes, table);
    std::size_t found = 0;
    ReadWords(text, table, [&](unsigned char b, bool inWord) {
        if (table.Chars[b] == source.Table.Chars[b])
            return true;
        found += inWord;
        --left;
        return found < needed && found + left >= needed;
    });
    return found >= needed;
}

// Whether the detector's answer `guessed` is to be believed over the conversion's source code page: the
// text reads as words of the guessed encoding's script at least as well as in the source's. Within one
// script it must read better; across Latin script and another, the text's high bytes must also stand where
// that script's letters would (inside Latin words, or in words of their own). The detector often takes text
// of one Latin code page for another (DOS 850 for DOS 852, ISO-8859-2 for 1250 and back): between two Latin
// code pages its answer counts only for the two code pages of a pair (`pairOfLatin`), which it tells apart.
bool BelievedOverSource(const std::vector<char>& text, const TSourceReading& source,
                        const TCharTable& guessed, bool pairOfLatin)
{
    const TScript sourceScript = source.Table.Script;
    const TScript guessedScript = guessed.Script;
    if (sourceScript == TScript::None || guessedScript == TScript::None)
        return false;
    if (sourceScript == guessedScript && sourceScript == TScript::Latin && !pairOfLatin)
        return false;
    const bool acrossLatin =
        sourceScript != guessedScript && (sourceScript == TScript::Latin || guessedScript == TScript::Latin);
    if (acrossLatin && source.Accents != (guessedScript == TScript::Latin))
        return false;
    const std::size_t asSource = source.Differing(source.WordBytes, guessed);
    // Across Latin script a tie is enough; within a script, or between two scripts other than Latin, where a
    // short text ("день день") reads as words in both, a tie keeps the source.
    return ReadsAsWords(text, guessed, source,
                        acrossLatin ? std::max<std::size_t>(asSource, 1) : asSource + 1);
}

// An encoding that the detector might name instead of the source code page, and whether it is the target.
struct TRival
{
    const TCharTable* Table;
    bool Target;
};

// The tables of the single-byte encodings the detector names, other than the source, for a conversion in
// direction `ansiToOem` of `pair`, worked out once; those of more bytes per character are never believed
// over the source.
const std::vector<TRival>& Rivals(const TCodePagePair& pair, bool ansiToOem)
{
    static std::mutex lock;
    static std::map<std::pair<const TCodePagePair*, bool>, std::vector<TRival>> rivals;
    const std::lock_guard<std::mutex> guard(lock);
    const auto [known, added] = rivals.try_emplace({&pair, ansiToOem});
    if (!added)
        return known->second;
    const unsigned sourcePage = ansiToOem ? pair.Ansi : pair.Oem;
    const unsigned targetPage = ansiToOem ? pair.Oem : pair.Ansi;
    for (const TCodePage& page : CodePages()) {
        if (!page.Detected)
            continue;
        const unsigned codePage = CodePageOfName(page.Name);
        if (codePage != 0 && codePage == sourcePage)
            continue;
        const bool target = codePage != 0 && codePage == targetPage;
        if (const TCharTable* table = target ? CodePageTable(pair, !ansiToOem) : &PageTable(page))
            known->second.push_back({table, target});
    }
    return known->second;
}

// Whether `text` is taken for the source code page without asking the detector, which costs a hundred
// times more: most of its bytes outside ASCII read as words of the source, and no encoding the detector
// might name would be believed over it, so its answer could change nothing.
bool SettledAsSource(const std::vector<char>& text, const TSourceReading& source, const TCodePagePair& pair,
                     bool ansiToOem)
{
    const auto sum = [](const std::array<std::size_t, 256>& counts) {
        return std::accumulate(counts.begin() + 0x80, counts.end(), std::size_t{0});
    };
    if (sum(source.WordBytes) * 5 < sum(source.Bytes) * 4)
        return false;
    for (const TRival& rival : Rivals(pair, ansiToOem))
        if (BelievedOverSource(text, source, *rival.Table, rival.Target))
            return false;
    return true;
}

// The pair that has `codePage`, preferring one whose two code pages the detector tells apart.
const TCodePagePair* PairWith(unsigned codePage)
{
    const TCodePagePair* found = nullptr;
    for (const TCodePagePair& pair : CodePagePairs()) {
        if (pair.Ansi != codePage && pair.Oem != codePage)
            continue;
        if (found == nullptr || (Recognised(pair.Ansi) && Recognised(pair.Oem)))
            found = &pair;
        if (Recognised(pair.Ansi) && Recognised(pair.Oem))
            break;
    }
    return found;
}

AnsiString CodePageName(const TCodePagePair& pair, bool ansiSide)
{
    return ansiSide ? AnsiCodePageName(pair) : OemCodePageName(pair);
}

void CheckCancel(const std::atomic<bool>* cancel)
{
    if (cancel != nullptr && *cancel)
        throw EAbort();
}

} // namespace

TEncodingGuess GuessEncoding(THandleStream& file, bool ansiToOem, const TCodePagePair& pair,
                             const std::atomic<bool>* cancel)
{
    file.Seek(0, soFromBeginning);
    const std::int64_t fileSize = file.Size();
    // A byte more than a small file holds tells its end, without clearing a whole sample's room.
    std::vector<char> sample(static_cast<std::size_t>(std::min<std::int64_t>(SampleSize, fileSize + 1)));
    std::size_t count = file.Read(sample.data(), sample.size());
    TEncodingGuess guess;

    // The start of the file tells wide characters and binary data, whatever comes after it.
    const auto end = [&sample, &count] { return sample.begin() + static_cast<std::ptrdiff_t>(count); };
    const auto holdsNul = [&] { return std::find(sample.begin(), end(), '\0') != end(); };
    const AnsiString wide = WideEncoding(std::string_view(sample.data(), count), fileSize);
    if (!wide.empty()) {
        guess.Kind = TEncodingKind::Utf16;
        guess.Name = wide;
        return guess;
    }
    bool binary = holdsNul();
    auto first = std::find_if(sample.begin(), end(), NotAscii);
    if (!binary && first == end() && count == SampleSize) {
        // ASCII at first, but a long file may hold other text further on: the sample then starts at its
        // first byte outside ASCII.
        do {
            CheckCancel(cancel);
            count = file.Read(sample.data(), sample.size());
            binary = holdsNul();
            first = std::find_if(sample.begin(), end(), NotAscii);
        } while (!binary && first == end() && count == SampleSize);
        const auto skipped = static_cast<std::size_t>(first - sample.begin());
        std::copy(first, end(), sample.begin());
        count -= skipped;
        count += file.Read(sample.data() + count, skipped);
        binary = binary || holdsNul();
    }
    sample.resize(count);
    if (binary) {
        guess.Kind = TEncodingKind::Binary;
        guess.Name = "binary data";
        return guess;
    }
    if (std::none_of(sample.begin(), sample.end(), NotAscii)) {
        guess.Kind = TEncodingKind::Ascii;
        guess.Name = "ASCII";
        return guess;
    }
    CheckCancel(cancel);

    const bool cutShort = sample.size() == SampleSize;
    const bool utf8 = WellFormedUtf8(sample, cutShort);
    const bool utf8Source = IsUtf8Side(pair, ansiToOem);
    // Text outside ASCII in another encoding is hardly ever well-formed UTF-8, while the detector may miss
    // UTF-8 in a text with only a few such characters.
    if (utf8) {
        guess.Kind = utf8Source                     ? TEncodingKind::Source
                     : IsUtf8Side(pair, !ansiToOem) ? TEncodingKind::Target
                                                    : TEncodingKind::Utf8;
        guess.Name = "UTF-8";
        return guess;
    }

    const unsigned source = ansiToOem ? pair.Ansi : pair.Oem;
    const unsigned target = ansiToOem ? pair.Oem : pair.Ansi;
    const TCharTable* sourceTable = CodePageTable(pair, ansiToOem);
    std::optional<TSourceReading> reading;
    if (sourceTable != nullptr)
        reading.emplace(sample, *sourceTable);
    if (!utf8Source && reading && SettledAsSource(sample, *reading, pair, ansiToOem)) {
        guess.Kind = TEncodingKind::Source;
        guess.Name = CodePageName(pair, ansiToOem);
        return guess;
    }

    const std::unique_ptr<struct uchardet, decltype(&uchardet_delete)> detector(uchardet_new(),
                                                                                uchardet_delete);
    if (!detector)
        throw EInOutError("Cannot start the encoding detector uchardet: " + SysErrorMessage(ENOMEM));
    uchardet_handle_data(detector.get(), sample.data(), sample.size());
    uchardet_data_end(detector.get());
    const AnsiString name = UpperCase(uchardet_get_charset(detector.get()));
    guess.Name = name.empty() ? AnsiString("unknown") : name;

    const unsigned codePage = CodePageOfName(name);
    if (codePage != 0 && codePage == source) {
        guess.Kind = TEncodingKind::Source;
        guess.Name = CodePageName(pair, ansiToOem);
        return guess;
    }
    if (codePage != 0 && codePage == target)
        guess.Name = CodePageName(pair, !ansiToOem);
    const TCharTable* guessedTable = codePage == target ? CodePageTable(pair, !ansiToOem)
                                     : name.empty()     ? nullptr
                                                        : NamedTable(name);
    const bool believed =
        utf8Source || (reading && guessedTable != nullptr &&
                       BelievedOverSource(sample, *reading, *guessedTable, codePage == target));
    if (codePage != 0 && codePage == target) {
        if (believed && (utf8Source || Recognised(source)))
            guess.Kind = TEncodingKind::Target;
        else if (utf8Source)
            guess.Kind = TEncodingKind::NotUtf8;
        return guess;
    }
    if (!believed)
        return guess;
    guess.Pair = codePage != 0 ? PairWith(codePage) : nullptr;
    if (guess.Pair != nullptr)
        guess.Name = CodePageName(*guess.Pair, guess.Pair->Ansi == codePage);
    guess.Kind = utf8Source              ? TEncodingKind::NotUtf8
                 : guess.Pair != nullptr ? TEncodingKind::OtherPair
                                         : TEncodingKind::Foreign;
    return guess;
}

TTextVerdict CheckText(THandleStream& file, bool ansiToOem, const TCodePagePair& pair,
                       const std::atomic<bool>* cancel)
{
    TTextVerdict verdict;
    verdict.Guess = GuessEncoding(file, ansiToOem, pair, cancel);
    const TEncodingGuess& guess = verdict.Guess;
    const AnsiString source = CodePageName(pair, ansiToOem);
    switch (guess.Kind) {
    case TEncodingKind::Binary:
        verdict.Finding = "looks like binary data, not text: it holds NUL bytes";
        break;
    case TEncodingKind::Utf16:
        verdict.Finding = "looks like " + guess.Name + " text, not " + source;
        break;
    case TEncodingKind::Utf8:
        verdict.Finding = "looks like UTF-8 text, not " + source;
        // The pair of UTF-8, on the side read, with the page written: the direction stays as it is.
        if (const TCodePagePair* utf8 = ansiToOem ? FindCodePagePair(Utf8CodePage, pair.Oem)
                                                  : FindCodePagePair(pair.Ansi, Utf8CodePage))
            verdict.Advice = "use --code-pages " + CodePagePairText(*utf8);
        break;
    case TEncodingKind::Target:
        verdict.Finding = "looks converted already: " + guess.Name + " text, not " + source;
        break;
    case TEncodingKind::OtherPair:
        verdict.Finding =
            "looks like " + guess.Name + " text, but the pair in use is " + CodePagePairText(pair);
        verdict.Advice = "use --code-pages " + CodePagePairText(*guess.Pair);
        break;
    case TEncodingKind::Foreign:
        verdict.Finding = "looks like " + guess.Name + " text, not " + source;
        break;
    case TEncodingKind::NotUtf8:
        verdict.Finding =
            "is not UTF-8 text" + (guess.Name == "unknown" ? AnsiString() : ": it looks like " + guess.Name);
        break;
    case TEncodingKind::Ascii:
    case TEncodingKind::Source:
    case TEncodingKind::Other:
        break;
    }
    return verdict;
}

TTextVerdict CheckText(const AnsiString& fileName, bool ansiToOem, const TCodePagePair& pair,
                       const std::atomic<bool>* cancel)
{
    const TDirectory folder = TDirectory::Holding(fileName);
    TFileStream file(folder, ExtractFileName(fileName), fmOpenRead | fmShareDenyWrite | fmNoFollow);
    file.RequireRegularFile();
    return CheckText(file, ansiToOem, pair, cancel);
}
