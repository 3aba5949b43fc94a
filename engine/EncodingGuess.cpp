#include "engine/EncodingGuess.h"

#include "engine/LanguageModels.h"

#include "platform/runtime/Classes.h"
#include "platform/runtime/Directory.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/SysUtils.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <iterator>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// As much text as the guard reads: enough for the language models to tell pages apart beyond doubt.
constexpr std::size_t SampleSize = 64 * 1024;

// How much better another page must read a text than the source page before the guard names it: by this
// many nats in all, and by so many for each byte that reads as another character there (a text of another
// script whose letters happen to make a few common words of the source's language reads little better).
// Real text read in its own page is never that far behind another (bench/measure_detection.py --guard).
constexpr std::int64_t Margin = 12 * CostsPerNat;
constexpr double MarginPerByte = 2.0 * CostsPerNat;
// One byte that reads differently tells too little, whatever it reads as.
constexpr std::size_t BytesToTell = 2;
// Pages that read a text within this much of the best one read it alike; of those the guard names the
// target first, then a page of a pair, as the advice to give is then plain.
constexpr std::int64_t Tie = 2 * CostsPerNat;

// A text that costs more than this many thirds of a nat for each byte pair in the page that reads it best
// reads as no language (real text costs about 10, EUC-JP or GBK text 25 to 32), when it has so many pairs.
constexpr std::int64_t NoLanguage = 20;
constexpr std::size_t PairsToTell = 64;

// Pages of the pairs that most locales select: where a page is in several pairs, the guard advises the one
// whose other page is among these (1251/866 rather than the Serbian 1251/855).
constexpr unsigned CommonPairPages[] = {852, 866, 1250, 1251, 1252, 1253, 1255, 1256, 1257, 1258};

bool Common(unsigned codePage)
{
    return std::find(std::begin(CommonPairPages), std::end(CommonPairPages), codePage) !=
           std::end(CommonPairPages);
}

bool NotAscii(char c)
{
    return static_cast<unsigned char>(c) >= 0x80;
}

// True when `text` is well-formed UTF-8; with `cutShort`, a sequence cut off by its end counts as
// well-formed.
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

// Whether the runs of bytes outside ASCII in `text` have an even length nearly always, as in EUC-JP, EUC-KR
// and GBK text, where every character outside ASCII takes two bytes (words of a single-byte page have
// any length).
bool InPairsOfBytes(const std::vector<char>& text)
{
    std::size_t runs = 0, odd = 0, length = 0;
    for (const char c : text) {
        if (NotAscii(c)) {
            ++length;
            continue;
        }
        runs += length > 0;
        odd += length % 2;
        length = 0;
    }
    runs += length > 0;
    odd += length % 2;
    return runs > 0 && odd * 20 <= runs;
}

// The name uchardet gives `text` where it is an encoding of more than one byte a character, else "". It
// costs a hundred times as much as the language models, so it is asked only where they read no language.
AnsiString MultiByteEncoding(const std::vector<char>& text)
{
    const std::unique_ptr<struct uchardet, decltype(&uchardet_delete)> detector(uchardet_new(),
                                                                                uchardet_delete);
    if (!detector)
        throw EInOutError("Cannot start the encoding detector uchardet: " + SysErrorMessage(ENOMEM));
    uchardet_handle_data(detector.get(), text.data(), text.size());
    uchardet_data_end(detector.get());
    AnsiString name = uchardet_get_charset(detector.get());
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name.empty() || name == "ASCII" || name == "UTF-8" || FindCodePage(name) != nullptr ? AnsiString()
                                                                                               : name;
}

// The page that one side of a pair reads and writes; null for UTF-8. Both the source and the target of a
// conversion are asked for here.
const TCodePage* SidePage(const TCodePagePair& pair, bool ansiSide)
{
    return IsUtf8Side(pair, ansiSide) ? nullptr : FindCodePage(ansiSide ? pair.Ansi : pair.Oem);
}

// The pair that has `codePage`, preferring one of common pages.
const TCodePagePair* PairWith(unsigned codePage)
{
    const TCodePagePair* found = nullptr;
    for (const TCodePagePair& pair : CodePagePairs()) {
        if (pair.Ansi != codePage && pair.Oem != codePage)
            continue;
        if (found == nullptr || (Common(pair.Ansi) && Common(pair.Oem)))
            found = &pair;
        if (Common(pair.Ansi) && Common(pair.Oem))
            break;
    }
    return found;
}

AnsiString CodePageName(const TCodePagePair& pair, bool ansiSide)
{
    return ansiSide ? AnsiCodePageName(pair) : OemCodePageName(pair);
}

// Whether `text` reads better in `page` than in `source` by the margins, over the bytes that read differently
// in the two.
bool ReadsClearlyBetter(const std::vector<char>& text, const TCodePage& page, const TCodePage& source)
{
    const TPagesCompared compared = ComparePages(std::string_view(text.data(), text.size()), source, page);
    const std::int64_t better = compared.CostA - compared.CostB;
    return compared.Bytes >= BytesToTell && better > Margin &&
           static_cast<double>(better) > MarginPerByte * static_cast<double>(compared.Bytes);
}

// The page that reads the text best, or null where no page reads it. Of pages that read it alike, the
// target comes first, then the page that the best language was trained in, then a page of a pair.
const TPageCost* NamedPage(const TTextReading& reading, const TCodePage* target)
{
    const auto best =
        std::min_element(reading.Pages.begin(), reading.Pages.end(),
                         [](const TPageCost& a, const TPageCost& b) { return a.Cost < b.Cost; });
    if (best == reading.Pages.end())
        return nullptr;
    const auto rank = [target](const TPageCost& page) {
        return page.Page == target ? 0 : page.Home ? 1 : page.Page->Number != 0 ? 2 : 3;
    };
    const TPageCost* named = &*best;
    for (const TPageCost& page : reading.Pages)
        if (page.Cost <= best->Cost + Tie && rank(page) < rank(*named))
            named = &page;
    return named;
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
    const TCodePage* source = SidePage(pair, ansiToOem);
    const TCodePage* target = SidePage(pair, !ansiToOem);
    // Text outside ASCII in a code page is hardly ever well-formed UTF-8. A file cut off inside a character
    // (by a size limit) is UTF-8 as well where a whole character comes before the cut.
    const auto firstHigh = std::find_if(sample.begin(), sample.end(), NotAscii);
    if (WellFormedUtf8(sample, cutShort || sample.end() - firstHigh > 4)) {
        guess.Kind = source == nullptr   ? TEncodingKind::Source
                     : target == nullptr ? TEncodingKind::Target
                                         : TEncodingKind::Utf8;
        guess.Name = "UTF-8";
        return guess;
    }

    std::vector<const TCodePage*> kept;
    for (const TCodePage* page : {source, target})
        if (page != nullptr)
            kept.push_back(page);
    const TTextReading reading = ReadText(std::string_view(sample.data(), sample.size()), kept);
    const TPageCost* named = NamedPage(reading, target);
    const std::int64_t sourceCost = reading.CostOf(source);
    if (named == nullptr || (source != nullptr && sourceCost < 0)) {
        guess.Name = "unknown";
        return guess;
    }
    if (reading.Pairs >= PairsToTell && named->Cost > NoLanguage * static_cast<std::int64_t>(reading.Pairs) &&
        InPairsOfBytes(sample)) {
        const AnsiString other = MultiByteEncoding(sample);
        if (!other.empty()) {
            guess.Kind = source == nullptr ? TEncodingKind::NotUtf8 : TEncodingKind::Foreign;
            guess.Name = other;
            return guess;
        }
    }
    if (source != nullptr && (named->Page == source || !ReadsClearlyBetter(sample, *named->Page, *source))) {
        guess.Kind = TEncodingKind::Source;
        guess.Name = CodePageName(pair, ansiToOem);
        return guess;
    }
    if (named->Page == target) {
        guess.Kind = TEncodingKind::Target;
        guess.Name = CodePageName(pair, !ansiToOem);
        return guess;
    }
    guess.Pair = named->Page->Number != 0 ? PairWith(named->Page->Number) : nullptr;
    guess.Name = guess.Pair != nullptr ? CodePageName(*guess.Pair, guess.Pair->Ansi == named->Page->Number)
                                       : AnsiString(named->Page->Name);
    guess.Kind = source == nullptr       ? TEncodingKind::NotUtf8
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
