#include "engine/CharSetMapping.h"
#include "tests/support/CaseTables.h"
#include "tests/support/CodePagePairs.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Every place to split a text of `size` bytes in two, and npos for byte by byte.
std::vector<std::size_t> EverySplit(std::size_t size)
{
    std::vector<std::size_t> splits{std::string::npos};
    for (std::size_t split = 0; split <= size; ++split)
        splits.push_back(split);
    return splits;
}

// What the mapper gives for `text` handed over in two pieces split at `split`, or byte by byte when
// `split` is npos, ended with `closeLastLine` as Finish takes it.
std::string MapInPieces(TCharSetMapper& mapper, const std::string& text, std::size_t split,
                        bool closeLastLine = false)
{
    std::string result;
    if (split == std::string::npos) {
        for (const char c : text)
            result += mapper.Map(&c, 1);
    } else {
        result += mapper.Map(text.data(), split);
        result += mapper.Map(text.data() + split, text.size() - split);
    }
    result += mapper.Finish(closeLastLine);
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
    for (const std::size_t split : EverySplit(c.Utf8.size())) {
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
                  "\"\x84\xA0\" - \"\xAD\xA5\xE2\" - 'x'.", 9},
        TUtf8Case{"LettersLoseMarksTheyLack", 866, "Café Łódź", "Cafe Lodz", 4},
        TUtf8Case{"BoxDrawingWhereThePageLacksIt", 1258, "╔═╗│", "+-+|", 4},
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

// Every byte of every DOS code page goes to UTF-8 and back unchanged, none of them substituted.
TEST(CharSetMappingTest, EveryDosByteGoesToUtf8AndBack)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all += static_cast<char>(byte);
    for (const TCodePagePair& pair : CodePagePairs()) {
        if (!IsUtf8(pair))
            continue;
        SCOPED_TRACE(pair.Oem);
        TCharSetMapper there(pair, false);
        const std::string utf8 = MapInPieces(there, all, all.size());
        TCharSetMapper back(pair, true);
        EXPECT_EQ(MapInPieces(back, utf8, utf8.size()), all);
        EXPECT_EQ(there.Substituted() + back.Substituted(), 0);
        EXPECT_EQ(OemToAnsiStr(all, pair), utf8);
        EXPECT_EQ(AnsiToOemStr(utf8, pair), all);
    }
}

// Long runs are decoded many bytes at a time where they hold only characters of one or two bytes. Text
// that mixes those with longer characters, characters the DOS page lacks and bytes that are no UTF-8, in
// every alignment, decodes whole and in pieces exactly as byte by byte, where each character is read alone.
TEST(CharSetMappingTest, LongTextsDecodeAsByteByByte)
{
    const std::vector<std::string> parts{"a",    "Zz ",      "\r\n",   "Ж",    "ё",       "Ω",
                                         "é",    "\u00A0",   "\u0100", "─",    "€",       "😀",
                                         "\x80", "\xC0\x80", "\xD0",   "\xFF", "\xE2\x94"};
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

namespace {

struct TLineEndCase
{
    const char* Name;
    std::string Text;
    // Written with CR LF line ends, and with LF.
    std::string CrLf;
    std::string Lf;
};

using LineEndsTest = testing::TestWithParam<TLineEndCase>;

// Whole, split between two pieces at every byte, and byte by byte: a CR LF split between pieces becomes
// one LF, a CR that ends a piece or the text stays where no LF follows it.
TEST_P(LineEndsTest, WholeAndSplitAtEveryByte)
{
    const TLineEndCase& c = GetParam();
    for (const TLineEnds lineEnds : {TLineEnds::CrLf, TLineEnds::Lf}) {
        const std::string& expected = lineEnds == TLineEnds::Lf ? c.Lf : c.CrLf;
        for (const std::size_t split : EverySplit(c.Text.size())) {
            SCOPED_TRACE(testing::Message()
                         << (lineEnds == TLineEnds::Lf ? "LF" : "CR LF") << ", split at " << split);
            TCharSetMapper mapper(Russian(), true, {lineEnds, false});
            EXPECT_EQ(MapInPieces(mapper, c.Text, split, true), expected);
            EXPECT_EQ(mapper.Written(), static_cast<std::int64_t>(expected.size()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, LineEndsTest,
                         testing::Values(TLineEndCase{"Empty", "", "", ""},
                                         TLineEndCase{"CrLf", "a\r\n\xE0\r\n", "a\r\n\xA0\r\n", "a\n\xA0\n"},
                                         TLineEndCase{"LfOnly", "a\nb\n", "a\nb\n\r\n", "a\nb\n"},
                                         TLineEndCase{"LoneCr", "a\rb\r", "a\rb\r\r\n", "a\rb\r"},
                                         TLineEndCase{"Unterminated", "a\r\nb", "a\r\nb\r\n", "a\nb"},
                                         TLineEndCase{"Mixed", "\r\r\n\n\r\n\r", "\r\r\n\n\r\n\r\r\n",
                                                      "\r\n\n\n\r"},
                                         TLineEndCase{"OnlyACr", "\r", "\r\r\n", "\r"}),
                         CaseTables::CaseName());

// Long texts dense with CR and LF, in pieces of every size up to a few blocks of the fast loop, come out as
// replacing each CR LF with LF in the whole text does.
TEST(CharSetMappingTest, LfLineEndsOfLongTextsInPiecesOfAnySize)
{
    std::minstd_rand random(866);
    const char pick[] = {'\r', '\n', 'a', '\xE0'};
    std::string text(1000, '\0');
    for (char& c : text)
        c = pick[random() % sizeof pick];
    std::string expected = AnsiToOemStr(text, Russian());
    for (std::size_t at = expected.find("\r\n"); at != std::string::npos; at = expected.find("\r\n", at))
        expected.erase(at, 1);
    for (std::size_t size = 1; size <= 200; ++size) {
        TCharSetMapper mapper(Russian(), true, {TLineEnds::Lf, false});
        std::string written;
        for (std::size_t at = 0; at < text.size(); at += size)
            written += mapper.Map(text.data() + at, std::min(size, text.size() - at));
        written += mapper.Finish();
        EXPECT_EQ(written, expected) << "pieces of " << size;
    }
}

// Between two code pages the characters without a counterpart are counted in blocks: each length, so that
// every block and tail is met, counts as byte by byte.
TEST(CharSetMappingTest, CountsSubstitutedBytesAsOneByOne)
{
    std::minstd_rand random(1251);
    std::string text(300, '\0');
    for (char& c : text)
        c = static_cast<char>(random());
    for (const TCodePagePair& pair : CodePagePairs()) {
        if (IsUtf8(pair))
            continue;
        for (const bool ansiToOem : {true, false}) {
            const TByteSet& inexact = ansiToOem ? pair.AnsiToOemInexact : pair.OemToAnsiInexact;
            for (std::size_t length = 0; length <= text.size(); length += 7) {
                TCharSetMapper mapper(pair, ansiToOem);
                mapper.Map(text.data(), length);
                EXPECT_EQ(mapper.Substituted(),
                          std::count_if(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length),
                                        [&](char c) {
                                            return ByteSetContains(inexact, static_cast<unsigned char>(c));
                                        }))
                    << pair.Ansi << "/" << pair.Oem << " " << ansiToOem << " " << length;
            }
        }
    }
}

// The first substitution is found where the count first grows, in whichever piece; without Strict none is
// looked for.
TEST(CharSetMappingTest, FindsTheFirstSubstitutionInAnyPiece)
{
    const std::string text = "ab\r\n\xD0\x96\n\xE2\x89\xA0 \xC2\xAB";
    for (std::size_t split = 0; split <= text.size(); ++split) {
        SCOPED_TRACE(split);
        TCharSetMapper mapper(Utf8With(866), true, {TLineEnds::CrLf, true});
        mapper.Map(text.data(), split);
        mapper.Map(text.data() + split, text.size() - split);
        mapper.Finish();
        EXPECT_EQ(mapper.Substituted(), 2);
        ASSERT_TRUE(mapper.FirstSubstitution());
        EXPECT_EQ(mapper.FirstSubstitution()->Line, 3);
        EXPECT_EQ(mapper.DescribeFirstSubstitution(),
                  "character U+2260 '\xE2\x89\xA0' on line 3 has no counterpart in DOS 866");
    }
    TCharSetMapper counting(Utf8With(866), true);
    counting.Map(text.data(), text.size());
    EXPECT_EQ(counting.Substituted(), 2);
    EXPECT_FALSE(counting.FirstSubstitution());
}

} // namespace
