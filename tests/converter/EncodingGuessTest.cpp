#include "converter/EncodingGuess.h"

#include "tests/support/FileFixture.h"

#include <gtest/gtest.h>

namespace {

const std::string Samples = ZQV_SAMPLES_DIR;

struct TGuessCase
{
    const char* Name;
    const char* Sample;
    const char* CodePages;
    bool AnsiToOem;
    TEncodingKind Kind;
    const char* Guess;
};

void PrintTo(const TGuessCase& c, std::ostream* out)
{
    *out << c.Name;
}

class TEncodingGuessTest : public testing::TestWithParam<TGuessCase>
{
};

TEST_P(TEncodingGuessTest, NamesWhatTheTextIsIn)
{
    const TGuessCase& c = GetParam();
    const TEncodingGuess guess =
        GuessEncoding(Samples + "/" + c.Sample, c.AnsiToOem, ParseCodePagePair(c.CodePages));
    EXPECT_EQ(guess.Kind, c.Kind);
    EXPECT_EQ(guess.Name, c.Guess);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, TEncodingGuessTest,
    testing::Values(
        TGuessCase{"AsciiOnly", "ascii.txt", "1251/866", true, TEncodingKind::Ascii, "ASCII"},
        TGuessCase{"Utf8", "ru-utf8.txt", "1251/866", true, TEncodingKind::Utf8, "UTF-8"},
        TGuessCase{"RussianAnsiAsSource", "ru-1251.txt", "1251/866", true, TEncodingKind::Source,
                   "Windows-1251"},
        TGuessCase{"RussianAnsiAsTarget", "ru-1251.txt", "1251/866", false, TEncodingKind::Target,
                   "Windows-1251"},
        TGuessCase{"RussianOemAsSource", "ru-866.txt", "1251/866", false, TEncodingKind::Source, "DOS 866"},
        TGuessCase{"RussianOemAsTarget", "ru-866.txt", "1251/866", true, TEncodingKind::Target, "DOS 866"},
        TGuessCase{"GermanAnsiAsSource", "de-1252.txt", "1252/850", true, TEncodingKind::Source,
                   "Windows-1252"},
        // DOS 437 and 850 text reads as Latin-1 to the detector, so a Latin-1 guess cannot tell that the file
        // is in the target already: neither the one file nor the other is refused.
        TGuessCase{"GermanOemReadsAsAnsi", "de-437.txt", "1252/437", false, TEncodingKind::Other,
                   "Windows-1252"},
        TGuessCase{"GermanAnsiAsUndecidedTarget", "de-1252.txt", "1252/850", false, TEncodingKind::Other,
                   "Windows-1252"},
        TGuessCase{"OtherPair", "ru-1251.txt", "1252/437", true, TEncodingKind::Other, "WINDOWS-1251"}),
    [](const testing::TestParamInfo<TGuessCase>& info) { return info.param.Name; });

// Text the detector has too little of to name, or that it never sees in its sample, is still taken for
// UTF-8 when it is that: such a file is refused rather than garbled.
struct TUtf8Case
{
    const char* Name;
    std::string Text;
};

void PrintTo(const TUtf8Case& c, std::ostream* out)
{
    *out << c.Name;
}

class TUtf8GuessTest : public testing::TestWithParam<TUtf8Case>
{
};

TEST_P(TUtf8GuessTest, TakesTheTextForUtf8)
{
    TTempDir dir;
    WriteFileBytes(dir.Path("a.txt"), GetParam().Text);
    const TEncodingGuess guess = GuessEncoding(dir.Path("a.txt"), true, ParseCodePagePair("1251/866"));
    EXPECT_EQ(guess.Kind, TEncodingKind::Utf8);
    EXPECT_EQ(guess.Name, "UTF-8");
}

INSTANTIATE_TEST_SUITE_P(Texts, TUtf8GuessTest,
                         testing::Values(TUtf8Case{"OneLatinLetter", "caf\xC3\xA9\r\n"},
                                         TUtf8Case{"OneCyrillicLetter", "\xD0\xAF\n"},
                                         TUtf8Case{"AfterLongAscii", std::string(100 * 1024, 'a') +
                                                                         "\xD0\x9F\xD1\x80\xD0\xB8\r\n"}),
                         [](const testing::TestParamInfo<TUtf8Case>& info) { return info.param.Name; });

// Byte runs shaped like UTF-8 sequences that UTF-8 forbids are text in a code page, not UTF-8.
TEST(EncodingGuessTest, ForbiddenSequencesAreNotUtf8)
{
    const TUtf8Case texts[] = {
        {"Overlong", "Caf\xE0\x80\xA6\r\n"},
        {"Surrogate", "one \xED\xA0\x80 two\r\n"},
        {"PastTheLastCodePoint", "one \xF4\x90\x80\x80 two\r\n"},
    };
    TTempDir dir;
    for (const TUtf8Case& c : texts) {
        SCOPED_TRACE(c.Name);
        WriteFileBytes(dir.Path("a.txt"), c.Text);
        EXPECT_NE(GuessEncoding(dir.Path("a.txt"), true, ParseCodePagePair("1251/866")).Kind,
                  TEncodingKind::Utf8);
    }
}

TEST(EncodingGuessTest, AMissingFileCannotBeOpened)
{
    EXPECT_THROW(GuessEncoding(Samples + "/missing.txt", true, ParseCodePagePair("1251/866")), EFOpenError);
}

// A long ASCII start is searched for the text behind it; a stop request ends that search.
TEST(EncodingGuessTest, AStopRequestEndsTheSearchForText)
{
    TTempDir dir;
    const std::string name = dir.Path("a.txt");
    WriteFileBytes(name, std::string(1024 * 1024, 'x') + *ReadFileBytes(Samples + "/ru-866.txt"));
    std::atomic<bool> stop{true};
    EXPECT_THROW(GuessEncoding(name, true, ParseCodePagePair("1251/866"), &stop), EAbort);
    stop = false;
    EXPECT_EQ(GuessEncoding(name, true, ParseCodePagePair("1251/866"), &stop).Name, "DOS 866");
}

} // namespace
