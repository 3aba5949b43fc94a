#pragma once
// How well a text reads as language in each single-byte code page: the letter pairs, the case pattern of
// words and the characters that stand beside letters, as the languages written in that page use them. The
// models are trained by tools/gen_codepage_tables.py on real text and held in generated tables; reading a
// text is table lookups over its bytes.

#include "platform/runtime/CodePages.h"

#include <cstdint>
#include <string_view>
#include <vector>

// Costs are in thirds of a nat: the cost of a text in a page is minus the log-likelihood of the text as the
// language, of those written in the page, that reads it best.
constexpr std::int64_t CostsPerNat = 3;

struct TPageCost
{
    const TCodePage* Page;
    std::int64_t Cost;
    // Whether the language that reads the text best here was trained in this page (Western in 1252, not in
    // 1250, which holds the German letters too).
    bool Home;
};

struct TTextReading
{
    // The pages that some language is written in, in the order of CodePages(), each with its cost; a page
    // that fell far behind the best on the way is left out, unless it is one of those asked to be kept.
    std::vector<TPageCost> Pages;
    // How many byte pairs the costs are summed over: those with a byte outside ASCII in them or just before
    // them; the rest read the same in every page and count for nothing.
    std::size_t Pairs = 0;

    // The cost of `page`, or -1 where it was left out or reads no language.
    std::int64_t CostOf(const TCodePage* page) const;
};

// Reads `text` in every page that a model reads, following each of `kept` to the end.
TTextReading ReadText(std::string_view text, const std::vector<const TCodePage*>& kept);

// Two pages read over only the byte pairs of `text` where they differ, so that the languages' view of what
// both read alike counts for nothing.
struct TPagesCompared
{
    std::int64_t CostA = -1; // -1 where no model reads the page
    std::int64_t CostB = -1;
    std::size_t Bytes = 0; // the bytes of the text that read as different characters in the two
};
TPagesCompared ComparePages(std::string_view text, const TCodePage& a, const TCodePage& b);

// Whether some model reads text in `page`.
bool ReadsLanguage(const TCodePage& page);
