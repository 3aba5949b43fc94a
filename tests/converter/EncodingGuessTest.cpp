#include "converter/EncodingGuess.h"

#include <gtest/gtest.h>

namespace {

const std::string kSamples = ZQV_SAMPLES_DIR;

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
        GuessEncoding(kSamples + "/" + c.Sample, c.AnsiToOem, ParseCodePagePair(c.CodePages));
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

TEST(EncodingGuessTest, AMissingFileCannotBeOpened)
{
    EXPECT_THROW(GuessEncoding(kSamples + "/missing.txt", true, ParseCodePagePair("1251/866")), EFOpenError);
}

} // namespace
