// Tests engine/LanguageModels.h: the generated models read every page of a pair, and a text is read over
// the bytes where pages differ.

#include "engine/LanguageModels.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const TCodePage& Page(const char* name)
{
    const TCodePage* page = FindCodePage(name);
    if (page == nullptr)
        throw std::logic_error(std::string("no page ") + name);
    return *page;
}

// Every page a conversion reads or writes must be one the guard can judge text in, or its text would pass
// unread: the training must find a language for each (1258 holds Vietnamese only with its tone marks apart,
// 720 Arabic without the Persian letters).
TEST(LanguageModelsTest, EveryPageOfAPairReadsALanguage)
{
    for (const TCodePagePair& pair : CodePagePairs())
        for (const unsigned short number : {pair.Ansi, pair.Oem})
            if (const TCodePage* page = FindCodePage(number)) {
                SCOPED_TRACE(page->Name);
                EXPECT_TRUE(ReadsLanguage(*page));
            }
}

// "Привет, мир! Как дела?" in 1251 reads as Russian there, and far worse as KOI8-R, which is left out on
// the way unless kept.
TEST(LanguageModelsTest, ReadsTextBestInItsOwnPage)
{
    const std::string text(std::string(600, ' ') +
                           "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! \xCA\xE0\xEA "
                           "\xE4\xE5\xEB\xE0? \xC2\xF1\xB8 \xF5\xEE\xF0\xEE\xF8\xEE.");
    std::string repeated;
    for (int i = 0; i < 40; ++i)
        repeated += text.substr(600);
    const TCodePage& cp1251 = Page("WINDOWS-1251");
    const TCodePage& koi8 = Page("KOI8-R");

    const TTextReading kept = ReadText(repeated, {&cp1251, &koi8});
    ASSERT_GE(kept.CostOf(&cp1251), 0);
    ASSERT_GE(kept.CostOf(&koi8), 0);
    EXPECT_LT(kept.CostOf(&cp1251) + 1000 * CostsPerNat, kept.CostOf(&koi8));
    for (const TPageCost& page : kept.Pages)
        EXPECT_LE(kept.CostOf(&cp1251), page.Cost) << page.Page->Name;
    // Only pairs with a byte outside ASCII count: the leading spaces change nothing.
    EXPECT_EQ(ReadText(text, {&cp1251}).CostOf(&cp1251),
              ReadText(text.substr(600), {&cp1251}).CostOf(&cp1251));

    const TTextReading alone = ReadText(repeated, {&cp1251});
    EXPECT_EQ(alone.CostOf(&koi8), -1);
    EXPECT_EQ(alone.CostOf(&cp1251), kept.CostOf(&cp1251));
}

// Two pages are compared over the bytes that read differently in them only: "für Größe" reads alike in
// 1252 and ISO-8859-1, while in DOS 850 its letters are other characters.
TEST(LanguageModelsTest, ComparesPagesWhereTheyDiffer)
{
    const std::string text = "f\xFCr Gr\xF6\xDF"
                             "e";
    const TPagesCompared alike = ComparePages(text, Page("WINDOWS-1252"), Page("ISO-8859-1"));
    EXPECT_EQ(alike.Bytes, 0u);
    EXPECT_EQ(alike.CostA, 0);
    EXPECT_EQ(alike.CostB, 0);

    const TPagesCompared other = ComparePages(text, Page("WINDOWS-1252"), Page("IBM850"));
    EXPECT_EQ(other.Bytes, 3u);
    EXPECT_LT(other.CostA + 12 * CostsPerNat, other.CostB);
}

} // namespace
