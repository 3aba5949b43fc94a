#include "engine/LanguageModels.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

// A group of languages written in the same pages: the page its text was trained in, its number of symbols,
// the cost of each symbol after each other one (row by row) and of each letter case after the one before, as
// characters from '!'.
struct TLanguageModel
{
    const char* Name;
    const char* Home;
    unsigned Symbols;
    const char* PairCosts;
    const char* CaseCosts;
};

// How a model reads one page: the symbol of each byte in the low seven bits, its case above them, and the
// cost of its character within its class, as characters from '!'.
struct TModelReading
{
    const char* Page;
    unsigned Model;
    std::array<std::uint16_t, 256> Codes;
    const char* Costs;
};

#include "engine/LanguageModelTables.inc"

// The symbols whose meaning the reading needs; the rest are letters, spaces and other characters.
constexpr unsigned Boundary = 0, FirstAsciiLetter = 2, Punctuation = 28, Symbol = 30, OtherLetter = 34,
                   BoundaryAfterAsciiLetter = 35, BoundaryAfterOtherLetter = 36, FirstLetter = 37;
constexpr unsigned Cases = 4;

// What kind of letter a byte is: none, an ASCII letter, another.
enum TLetterKind : std::uint8_t { NoLetter, AsciiLetter, OtherKindOfLetter };

// A byte as one reading sees it: its symbol after each kind of letter (punctuation and symbols count apart
// after a letter, where they hardly ever stand inside a word, and a word boundary apart after each kind of
// letter, as a word of another script hardly ever follows a Latin word or comes before one), its case, and
// its kind of letter.
struct TByteSymbol
{
    std::array<std::uint8_t, 3> After;
    std::uint8_t Case;
    TLetterKind Kind;
};

struct TReader
{
    const TCodePage* Page;
    bool Home; // the page is the one the model was trained in
    std::array<TByteSymbol, 256> Bytes;
    std::vector<std::uint8_t> ByteCosts;
    const std::uint8_t* PairCosts;
    unsigned Symbols;
    const std::uint8_t* CaseCosts;
};

std::vector<std::uint8_t> Costs(const char* text, std::size_t count, const char* model)
{
    if (std::strlen(text) != count)
        throw std::logic_error(std::string("The language model ") + model + " has tables of the wrong size");
    std::vector<std::uint8_t> costs(count);
    std::transform(text, text + count, costs.begin(),
                   [](char c) { return static_cast<std::uint8_t>(c - '!'); });
    return costs;
}

struct TModels
{
    std::vector<std::vector<std::uint8_t>> PairCosts;
    std::vector<std::vector<std::uint8_t>> CaseCosts;
    std::vector<TReader> Readers;

    TModels()
    {
        for (const TLanguageModel& model : LanguageModelTable) {
            PairCosts.push_back(Costs(model.PairCosts, model.Symbols * model.Symbols, model.Name));
            CaseCosts.push_back(Costs(model.CaseCosts, Cases * Cases, model.Name));
        }
        for (const TModelReading& reading : ModelReadingTable) {
            TReader reader;
            reader.Page = FindCodePage(reading.Page);
            if (reader.Page == nullptr)
                throw std::logic_error(std::string("A language model reads the unknown page ") +
                                       reading.Page);
            for (unsigned b = 0; b < 256; ++b) {
                const auto symbol = static_cast<std::uint8_t>(reading.Codes[b] & 0x7F);
                const bool mayJoin = symbol == Punctuation || symbol == Symbol;
                const auto afterLetter = static_cast<std::uint8_t>(symbol + mayJoin);
                const std::uint8_t afterAsciiLetter =
                    symbol == Boundary ? BoundaryAfterAsciiLetter : afterLetter;
                const std::uint8_t afterOtherLetter =
                    symbol == Boundary ? BoundaryAfterOtherLetter : afterLetter;
                const TLetterKind kind = symbol >= FirstAsciiLetter && symbol < Punctuation ? AsciiLetter
                                         : symbol == OtherLetter || symbol >= FirstLetter ? OtherKindOfLetter
                                                                                          : NoLetter;
                reader.Bytes[b] = {{symbol, afterAsciiLetter, afterOtherLetter},
                                   static_cast<std::uint8_t>(reading.Codes[b] >> 7),
                                   kind};
            }
            reader.ByteCosts = Costs(reading.Costs, 256, LanguageModelTable[reading.Model].Name);
            reader.Home = FindCodePage(LanguageModelTable[reading.Model].Home) == reader.Page;
            reader.PairCosts = PairCosts[reading.Model].data();
            reader.Symbols = LanguageModelTable[reading.Model].Symbols;
            reader.CaseCosts = CaseCosts[reading.Model].data();
            Readers.push_back(reader);
        }
    }
};

const TModels& Models()
{
    static const TModels models;
    return models;
}

// A byte with the two before it (a space before the text's start), where one of the three is counted.
struct TByteTriple
{
    unsigned char BeforePrevious, Previous, Current;
};

// Readings that trail the best by this much are no longer followed: well beyond the margin that decides,
// and the page then named is compared with the source over the whole text all the same.
constexpr std::int64_t DropBehind = 40 * CostsPerNat;
// How many byte pairs are read between two looks at which readings to drop: few at first, where most
// readings of a text fall behind at once, then more.
constexpr std::size_t FirstStretch = 8, Stretch = 64;

std::vector<TByteTriple> Triples(std::string_view text, const std::array<bool, 256>& counted)
{
    std::vector<TByteTriple> triples;
    triples.reserve(text.size());
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    for (std::size_t i = 0; i < text.size(); ++i)
        if (counted[byte(i)] || (i > 0 && counted[byte(i - 1)]) || (i > 1 && counted[byte(i - 2)]))
            triples.push_back({i > 1 ? byte(i - 2) : static_cast<unsigned char>(' '),
                               i > 0 ? byte(i - 1) : static_cast<unsigned char>(' '), byte(i)});
    return triples;
}

// The cost of triples [start, end) as `reader` reads them.
std::int64_t Cost(const TReader& reader, const std::vector<TByteTriple>& triples, std::size_t start,
                  std::size_t end)
{
    std::int64_t cost = 0;
    for (std::size_t t = start; t < end; ++t) {
        const TByteTriple& triple = triples[t];
        const TByteSymbol& previous = reader.Bytes[triple.Previous];
        const TByteSymbol& current = reader.Bytes[triple.Current];
        const unsigned from = previous.After[reader.Bytes[triple.BeforePrevious].Kind];
        const unsigned to = current.After[previous.Kind];
        cost += reader.PairCosts[from * reader.Symbols + to] +
                reader.CaseCosts[previous.Case * Cases + current.Case] + reader.ByteCosts[triple.Current];
    }
    return cost;
}

// The least cost of `triples` in `page`, -1 where no model reads the page.
std::int64_t PageCost(const TCodePage& page, const std::vector<TByteTriple>& triples)
{
    std::int64_t least = -1;
    for (const TReader& reader : Models().Readers)
        if (reader.Page == &page) {
            const std::int64_t cost = Cost(reader, triples, 0, triples.size());
            least = least < 0 ? cost : std::min(least, cost);
        }
    return least;
}

} // namespace

std::int64_t TTextReading::CostOf(const TCodePage* page) const
{
    const auto found =
        std::find_if(Pages.begin(), Pages.end(), [page](const TPageCost& cost) { return cost.Page == page; });
    return found == Pages.end() ? -1 : found->Cost;
}

TTextReading ReadText(std::string_view text, const std::vector<const TCodePage*>& kept)
{
    std::array<bool, 256> high{};
    std::fill(high.begin() + 0x80, high.end(), true);
    const std::vector<TByteTriple> triples = Triples(text, high);

    const std::vector<TReader>& readers = Models().Readers;
    std::vector<std::int64_t> costs(readers.size(), 0);
    std::vector<bool> followed(readers.size(), true);
    for (std::size_t start = 0, end = 0; start < triples.size(); start = end) {
        end = std::min(triples.size(), start + std::clamp(start, FirstStretch, Stretch));
        std::int64_t best = std::numeric_limits<std::int64_t>::max();
        for (std::size_t r = 0; r < readers.size(); ++r) {
            if (!followed[r])
                continue;
            costs[r] += Cost(readers[r], triples, start, end);
            best = std::min(best, costs[r]);
        }
        for (std::size_t r = 0; r < readers.size(); ++r)
            followed[r] = followed[r] && (costs[r] <= best + DropBehind ||
                                          std::find(kept.begin(), kept.end(), readers[r].Page) != kept.end());
    }

    TTextReading reading;
    reading.Pairs = triples.size();
    for (const TCodePage& page : CodePages()) {
        TPageCost cost{&page, -1, false};
        for (std::size_t r = 0; r < readers.size(); ++r)
            if (readers[r].Page == &page && followed[r] && (cost.Cost < 0 || costs[r] < cost.Cost))
                cost = {&page, costs[r], readers[r].Home};
        if (cost.Cost >= 0)
            reading.Pages.push_back(cost);
    }
    return reading;
}

bool ReadsLanguage(const TCodePage& page)
{
    const std::vector<TReader>& readers = Models().Readers;
    return std::any_of(readers.begin(), readers.end(), [&page](const TReader& r) { return r.Page == &page; });
}

TPagesCompared ComparePages(std::string_view text, const TCodePage& a, const TCodePage& b)
{
    std::array<bool, 256> differing{};
    for (unsigned c = 0; c < 256; ++c)
        differing[c] = a.Characters[c] != b.Characters[c];
    const std::vector<TByteTriple> triples = Triples(text, differing);
    TPagesCompared compared;
    compared.CostA = PageCost(a, triples);
    compared.CostB = PageCost(b, triples);
    compared.Bytes = static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [&differing](char c) { return differing[static_cast<unsigned char>(c)]; }));
    return compared;
}
