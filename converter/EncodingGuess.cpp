#include "converter/EncodingGuess.h"

#include "platform/runtime/Classes.h"
#include "platform/runtime/Exceptions.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <vector>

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

} // namespace

TEncodingGuess GuessEncoding(const AnsiString& fileName, bool ansiToOem, const TCodePagePair& pair,
                             const std::atomic<bool>* stop)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    file.RequireRegularFile();
    std::vector<char> sample(SampleSize);
    std::size_t count = file.Read(sample.data(), sample.size());
    const auto notAscii = [](char c) { return static_cast<unsigned char>(c) >= 0x80; };
    auto first = std::find_if(sample.begin(), sample.begin() + count, notAscii);
    if (first == sample.begin() + count && count == SampleSize) {
        // ASCII at first, but a long file may hold other text further on: the sample then starts at its
        // first byte outside ASCII.
        do {
            if (stop != nullptr && *stop)
                throw EAbort();
            count = file.Read(sample.data(), sample.size());
            first = std::find_if(sample.begin(), sample.begin() + count, notAscii);
        } while (first == sample.begin() + count && count == SampleSize);
        const auto skipped = static_cast<std::size_t>(first - sample.begin());
        std::copy(first, sample.begin() + count, sample.begin());
        count -= skipped;
        count += file.Read(sample.data() + count, skipped);
    }
    sample.resize(count);

    TEncodingGuess guess;
    if (std::none_of(sample.begin(), sample.end(), notAscii)) {
        guess.Kind = TEncodingKind::Ascii;
        guess.Name = "ASCII";
        return guess;
    }

    const std::unique_ptr<struct uchardet, decltype(&uchardet_delete)> detector(uchardet_new(),
                                                                                uchardet_delete);
    uchardet_handle_data(detector.get(), sample.data(), sample.size());
    uchardet_data_end(detector.get());
    const AnsiString name = UpperCase(uchardet_get_charset(detector.get()));

    const unsigned source = ansiToOem ? pair.Ansi : pair.Oem;
    const unsigned target = ansiToOem ? pair.Oem : pair.Ansi;
    const unsigned codePage = CodePageOfName(name);
    // Text outside ASCII in another encoding is hardly ever well-formed UTF-8, while the detector may miss
    // UTF-8 in a text with only a few such characters.
    if (WellFormedUtf8(sample, sample.size() == SampleSize)) {
        guess.Kind = TEncodingKind::Utf8;
        guess.Name = "UTF-8";
    } else if (codePage != 0 && (codePage == source || codePage == target)) {
        if (codePage == source)
            guess.Kind = TEncodingKind::Source;
        else if (Recognised(source))
            guess.Kind = TEncodingKind::Target;
        guess.Name = (codePage == pair.Ansi) ? AnsiCodePageName(pair) : OemCodePageName(pair);
    } else {
        guess.Name = name.empty() ? AnsiString("unknown") : name;
    }
    return guess;
}
