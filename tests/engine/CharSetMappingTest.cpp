#include "engine/CharSetMapping.h"
#include "tests/support/CaseTables.h"
#include "tests/support/CodePagePairs.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using CaseTables::operator<<;

struct TMappingCase
{
    const char* Name;
    std::string Ansi;
    std::string Oem;
    const char* CodePages = "1251/866";
};

using CharSetMappingPairTest = testing::TestWithParam<TMappingCase>;

TEST_P(CharSetMappingPairTest, BothDirections)
{
    const TMappingCase& c = GetParam();
    const TCodePagePair& pair = ParseCodePagePair(c.CodePages);
    EXPECT_EQ(AnsiToOemStr(c.Ansi, pair), c.Oem);
    EXPECT_EQ(OemToAnsiStr(c.Oem, pair), c.Ansi);
}

// "Privet, mir" and the alphabet's ends in code pages 1251 and 866.
INSTANTIATE_TEST_SUITE_P(Russian, CharSetMappingPairTest,
                         testing::Values(TMappingCase{"Empty", "", ""},
                                         TMappingCase{"Ascii", "Hello, world\r\n", "Hello, world\r\n"},
                                         TMappingCase{"Cyrillic", "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0",
                                                      "\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0"},
                                         TMappingCase{"AlphabetEnds", "\xC0\xDF\xE0\xFF\xA8\xB8",
                                                      "\x80\x9F\xA0\xEF\xF0\xF1"},
                                         TMappingCase{"NulInside", std::string("\xC0\0\xC1\0", 4),
                                                      std::string("\x80\0\x81\0", 4)}),
                         CaseTables::CaseName());

// Characters that the DOS code page has: exact both ways, and no byte-order mark added.
INSTANTIATE_TEST_SUITE_P(
    Utf8, CharSetMappingPairTest,
    testing::Values(
        TMappingCase{"Cyrillic", "Привет, мир", "\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0", "UTF-8/866"},
        TMappingCase{"BoxDrawingAndNoBreakSpace", "╔═╗\u00A0", "\xC9\xCD\xBB\xFF", "UTF-8/866"},
        TMappingCase{"NoByteOrderMarkAdded", "abc\r\n", "abc\r\n", "UTF-8/437"},
        TMappingCase{"NulStays", std::string("\0a", 2), std::string("\0a", 2), "UTF-8/437"},
        TMappingCase{"GreekIn737", "Ωω", "\x97\xE0", "UTF-8/737"},
        TMappingCase{"UndefinedBytesHaveCharactersOfTheirOwn", "\uF7DB\u0081", "\xDB\x81", "UTF-8/874"}),
    CaseTables::CaseName());

TEST(CharSetMappingTest, LengthIsKeptForEveryByteAndTheInputIsLeftAlone)
{
    std::string all;
    for (int byte = 255; byte >= 0; --byte)
        all += static_cast<char>(byte);
    const std::string copy = all;
    EXPECT_EQ(AnsiToOemStr(all, Russian()).size(), 256u);
    EXPECT_EQ(OemToAnsiStr(all, Russian()).size(), 256u);
    EXPECT_EQ(all, copy);
}

} // namespace

namespace {

// The conversion maps whole pieces of a file, line ends included, which is mapping line by line only
// because CR and LF stay themselves.
TEST(CharSetMappingTest, LineEndsStayThemselvesInEveryPair)
{
    for (const TCodePagePair& pair : CodePagePairs()) {
        SCOPED_TRACE(std::to_string(pair.Ansi) + "/" + std::to_string(pair.Oem));
        EXPECT_EQ(AnsiToOemStr("\r\n", pair), "\r\n");
        EXPECT_EQ(OemToAnsiStr("\r\n", pair), "\r\n");
    }
}

} // namespace

namespace {

const TCodePagePair& Utf8With(unsigned short oem)
{
    return *FindCodePagePair(Utf8CodePage, oem);
}

// What the mapper gives for `text` handed over in two pieces split at `split`, or byte by byte when
// `split` is npos.
std::string MapInPieces(TCharSetMapper& mapper, const std::string& text, std::size_t split)
{
    std::string result;
    if (split == std::string::npos) {
        for (const char c : text)
            result += mapper.Map(&c, 1);
    } else {
        result += mapper.Map(text.data(), split);
        result += mapper.Map(text.data() + split, text.size() - split);
    }
    result += mapper.Finish(false);
    return result;
}

struct TUtf8Case
{
    const char* Name;
    unsigned short Oem;
    std::string Utf8;
    std::string Dos;
    // Characters that the DOS code page lacks, and bytes that are not UTF-8.
    std::int64_t Substituted;
};

using Utf8ToDosTest = testing::TestWithParam<TUtf8Case>;

// Whole, split between two pieces at every byte, and byte by byte: a character split between pieces is
// joined, and a byte-order mark is dropped only at the start of the text.
TEST_P(Utf8ToDosTest, WholeAndSplitAtEveryByte)
{
    const TUtf8Case& c = GetParam();
    std::vector<std::size_t> splits{std::string::npos};
    for (std::size_t split = 0; split <= c.Utf8.size(); ++split)
        splits.push_back(split);
    for (const std::size_t split : splits) {
        SCOPED_TRACE(testing::Message() << "split at " << split);
        TCharSetMapper mapper(Utf8With(c.Oem), true);
        EXPECT_EQ(MapInPieces(mapper, c.Utf8, split), c.Dos);
        EXPECT_EQ(mapper.Substituted(), c.Substituted);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Characters, Utf8ToDosTest,
    testing::Values(
        TUtf8Case{"Cyrillic", 866, "Привет, мир", "\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0", 0},
        TUtf8Case{"YoAndNoBreakSpace", 866, "Ёё\u00A0", "\xF0\xF1\xFF", 0},
        TUtf8Case{"GreekIn737", 737, "Ωω", "\x97\xE0", 0},
        TUtf8Case{"BoxDrawingWhereThePageHasIt", 437, "╔═╗", "\xC9\xCD\xBB", 0},
        TUtf8Case{"NulAndControlsStay", 866, std::string("a\0\x1B\x7F\r\n", 6),
                  std::string("a\0\x1B\x7F\r\n", 6), 0},
        TUtf8Case{"UndefinedBytesHaveCharactersOfTheirOwn", 874, "\uF7DB\u0081", "\xDB\x81", 0},
        // Look-alikes: typographic quotes, dashes and the ellipsis; letters without their marks.
        TUtf8Case{"TypographicPunctuation", 866, "«Да» — “нет” – ‘x’…",
                  "\"\x84\xA0\" - \"\xAD\xA5\xE2\" - 'x'...", 9},
        TUtf8Case{"LettersLoseMarksTheyLack", 866, "Café Łódź", "Cafe Lodz", 4},
        TUtf8Case{"BoxDrawingWhereThePageLacksIt", 1258, "╔═╗│", "+-+|", 4},
        // Text is composed (NFC) before it is mapped: a letter and its combining mark become the page's
        // letter, also in runs taken many bytes at a time and split anywhere.
        TUtf8Case{"DecomposedLetterComposed", 850, "Cafe\u0301 cre\u0300me", "Caf\x82 cr\x8Ame", 0},
        TUtf8Case{"DecomposedCyrillicComposed", 866, "Ки\u0306ев и\u0306ё", "\x8A\xA9\xA5\xA2 \xA9\xF1", 0},
        TUtf8Case{"ComposedLetterThePageLacksLosesItsMark", 866, "e\u0301", "e", 1},
        TUtf8Case{"MarkWithNothingToComposeWith", 850, "\u0301a", "?a", 1},
        // 1258 writes a tone the letter lacks as the letter and a combining tone, composed or not.
        TUtf8Case{"VietnameseTonesAsBaseAndMark", 1258, "Việt Nam, tiếng", "Vi\xEA\xF2t Nam, ti\xEA\xECng",
                  0},
        TUtf8Case{"VietnameseDecomposed", 1258, "Vie\u0302\u0323t vie\u0323\u0302t",
                  "Vi\xEA\xF2t vi\xEA\xF2t", 0},
        TUtf8Case{"VietnameseLetterOfThePage", 1258, "a\u0306 o\u031B", "\xE3 \xF5", 0},
        // A look-alike never changes what the text says: a negation stays, equality stays.
        TUtf8Case{"NegatedAndComparisonSymbols", 866, "a ≠ b, a ≤ b ≥ c, a ≮ b", "a != b, a <= b >= c, a ? b",
                  4},
        TUtf8Case{"NegationOverlayComposes", 866, "a =\u0338 b", "a != b", 1},
        TUtf8Case{"ComparisonsThePageHas", 437, "a ≤ b ≥ c", "a \xF3 b \xF2 c", 0},
        TUtf8Case{"TypographicSpaces", 437, "a\u2002b\u202Fc", "a b c", 2},
        // One "?" for each character, however many bytes it takes.
        TUtf8Case{"EuroInDos866", 866, "5€", "5?", 1}, TUtf8Case{"CyrillicInDos437", 437, "Жx", "?x", 1},
        TUtf8Case{"CharacterBeyondTheBasicPlane", 866, "a😀b", "a?b", 1},
        TUtf8Case{"ChineseCharacter", 866, "中", "?", 1},
        TUtf8Case{"ByteOrderMarkAtTheStartDropped", 866,
                  "\xEF\xBB\xBF"
                  "abc",
                  "abc", 0},
        TUtf8Case{"OnlyAByteOrderMark", 866, "\xEF\xBB\xBF", "", 0},
        TUtf8Case{"ByteOrderMarkBeforeCyrillic", 866, "\xEF\xBB\xBFЖ", "\x86", 0},
        TUtf8Case{"ByteOrderMarkInsideIsACharacter", 866, "a\xEF\xBB\xBF", "a?", 1},
        TUtf8Case{"SecondByteOrderMarkIsACharacter", 866, "\xEF\xBB\xBF\xEF\xBB\xBF", "?", 1},
        // Bytes that are not UTF-8: one "?" for each longest start of a character that is not completed.
        TUtf8Case{"StrayContinuationByte", 866, "a\x80z", "a?z", 1},
        TUtf8Case{"BytesNeverInUtf8", 866, "\xFF\xFE\xC1", "???", 3},
        TUtf8Case{"CutShortBeforeALetter", 866, "\xE2\x82z", "?z", 1},
        TUtf8Case{"CutShortBeforeCrLf", 866, "\xD0\r\n", "?\r\n", 1},
        TUtf8Case{"CutShortByTheEnd", 866, "ab\xF0\x9F\x98", "ab?", 1},
        TUtf8Case{"ByteOrderMarkCutShortByTheEnd", 866, "\xEF\xBB", "?", 1},
        TUtf8Case{"OverlongForm", 866, "\xC0\xAF\xE0\x80\xAF", "?????", 5},
        TUtf8Case{"Surrogate", 866, "\xED\xA0\x80", "???", 3},
        TUtf8Case{"PastTheLastCodePoint", 866, "\xF4\x90\x80\x80", "????", 4},
        // The same within runs of ASCII and two-byte characters, which are mapped eight bytes at a time.
        TUtf8Case{"OverlongFormInALongRun", 866, "Привет\xC0\xAFмир!!",
                  "\x8F\xE0\xA8\xA2\xA5\xE2??\xAC\xA8\xE0!!", 2},
        TUtf8Case{"StrayContinuationInALongRun", 866, "Привет\x80мир, мир",
                  "\x8F\xE0\xA8\xA2\xA5\xE2?\xAC\xA8\xE0, \xAC\xA8\xE0", 1},
        TUtf8Case{"ThreeBytesInALongRun", 866, "абвгд—еёжзий",
                  "\xA0\xA1\xA2\xA3\xA4-\xA5\xF1\xA6\xA7\xA8\xA9", 1},
        TUtf8Case{"EighthByteBeginsACharacterEndingOnTheNinth", 866, "abcdefgЖzzzzzzzz",
                  "abcdefg\x86zzzzzzzz", 0},
        TUtf8Case{"EighthByteBeginsACharacterCutShort", 866, "abcdefg\xD0zzzzzzzz", "abcdefg?zzzzzzzz", 1},
        // A stray byte, a character of three bytes (U+0A22) that DOS 866 lacks, a stray byte, a cut start.
        TUtf8Case{"Dos866BytesReadAsUtf8", 866, "\x8F\xE0\xA8\xA2\xA5\xE2", "????", 4}),
    CaseTables::CaseName());

// UTF-8 as the OEM side: a Hebrew letter with a point, precomposed or not, is the letter and the point in
// 1255, as iconv writes it; Windows-1251 text goes to UTF-8 and back.
TEST(CharSetMappingTest, Utf8AsTheOemSide)
{
    const TCodePagePair& hebrew = ParseCodePagePair("1255/UTF-8");
    for (const std::string& text : {std::string("\uFB2E"), std::string("\u05D0\u05B7")}) {
        TCharSetMapper mapper(hebrew, false);
        EXPECT_EQ(MapInPieces(mapper, text, 1), "\xE0\xC7");
        EXPECT_EQ(mapper.Substituted(), 0);
    }
    // Back to UTF-8, 1258's letter and tone compose (NFC, as iconv writes it), also split between pieces.
    const std::string vietnamese = "Vi\xEA\xF2t Nam, ti\xEA\xECng O\xCC e\xEC\xEC";
    for (std::size_t split = 0; split <= vietnamese.size(); ++split) {
        TCharSetMapper mapper(ParseCodePagePair("1258/UTF-8"), true);
        EXPECT_EQ(MapInPieces(mapper, vietnamese, split), "Việt Nam, tiếng Ò é\u0301") << split;
    }
    const TCodePagePair& russian = ParseCodePagePair("1251/UTF-8");
    EXPECT_EQ(AnsiToOemStr("\xCF\xF0\xE8\xE2\xE5\xF2 \xAB\x97\xBB \xB3\xB4", russian), "Привет «—» іґ");
    EXPECT_EQ(OemToAnsiStr("Привет «—» іґ ≠", russian), "\xCF\xF0\xE8\xE2\xE5\xF2 \xAB\x97\xBB \xB3\xB4 !=");
}

// Every byte of every page that pairs with UTF-8, on either side, goes to UTF-8 and back unchanged, none of
// them substituted.
TEST(CharSetMappingTest, EveryPageByteGoesToUtf8AndBack)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    for (const TCodePagePair& pair : CodePagePairs()) {
        if (!IsUtf8(pair))
            continue;
        SCOPED_TRACE(CodePagePairText(pair));
        const bool toUtf8 = IsUtf8Side(pair, false);
        TCharSetMapper there(pair, toUtf8);
        const std::string utf8 = MapInPieces(there, all, all.size());
        TCharSetMapper back(pair, !toUtf8);
        EXPECT_EQ(MapInPieces(back, utf8, utf8.size()), all);
        EXPECT_EQ(there.Substituted() + back.Substituted(), 0);
        EXPECT_EQ(toUtf8 ? AnsiToOemStr(all, pair) : OemToAnsiStr(all, pair), utf8);
        EXPECT_EQ(toUtf8 ? OemToAnsiStr(utf8, pair) : AnsiToOemStr(utf8, pair), all);
    }
}

// Long runs are decoded many bytes at a time where they hold only characters of one or two bytes. Text
// that mixes those with longer characters, characters the DOS page lacks and bytes that are no UTF-8, in
// every alignment, decodes whole and in pieces exactly as byte by byte, where each character is read alone.
TEST(CharSetMappingTest, LongTextsDecodeAsByteByByte)
{
    const std::vector<std::string> parts{
        "a", "Zz ",  "\r\n",     "Ж",    "ё",    "Ω",        "é",      "\u00A0", "\u0100", "─", "€",
        "😀", "\x80", "\xC0\x80", "\xD0", "\xFF", "\xE2\x94", "\u0301", "\u0306", "≠",      "…"};
    std::minstd_rand next; // the same texts every run
    for (const unsigned short oem : {866, 437, 737}) {
        for (int round = 0; round < 50; ++round) {
            std::string text;
            // Mostly short characters, so that runs of them are long enough to be taken sixteen at a time.
            while (text.size() < 300)
                text += parts[next() % 4 == 0 ? next() % parts.size() : next() % 7];
            SCOPED_TRACE(testing::Message() << oem << ", round " << round);
            TCharSetMapper alone(Utf8With(oem), true);
            const std::string expected = MapInPieces(alone, text, std::string::npos);
            for (const std::size_t split : {text.size(), std::size_t{0}, std::size_t{next() % 300}}) {
                TCharSetMapper mapper(Utf8With(oem), true);
                ASSERT_EQ(MapInPieces(mapper, text, split), expected) << "split at " << split;
                ASSERT_EQ(mapper.Substituted(), alone.Substituted());
            }
        }
    }
}

// The conversion's end of text: a CR LF after a last line without one, none after an empty text or one
// that is only a byte-order mark.
TEST(CharSetMappingTest, FinishClosesTheLastLine)
{
    struct TFinishCase
    {
        const char* Pair;
        bool AnsiToOem;
        std::string Text;
        std::string Written;
    };
    const TFinishCase Cases[] = {
        {"1251/866", true, "", ""},
        {"1251/866", true, "a", "a\r\n"},
        {"1251/866", true, "a\r\n", "a\r\n"},
        {"1251/866", true, "a\r", "a\r\r\n"},
        {"UTF-8/866", true, "\xEF\xBB\xBF", ""},
        {"UTF-8/866", true, "a\r\n\xD0", "a\r\n?\r\n"},
        {"UTF-8/866", false, "\xE0\r\n", "р\r\n"},
        {"UTF-8/866", false, "\xE0", "р\r\n"},
    };
    for (const TFinishCase& c : Cases) {
        TCharSetMapper mapper(ParseCodePagePair(c.Pair), c.AnsiToOem);
        std::string written(mapper.Map(c.Text.data(), c.Text.size()));
        written += mapper.Finish();
        EXPECT_EQ(written, c.Written) << c.Pair << " " << c.Text;
        EXPECT_EQ(mapper.Written(), static_cast<std::int64_t>(c.Written.size()));
    }
}

} // namespace
