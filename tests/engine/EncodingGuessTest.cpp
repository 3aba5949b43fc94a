/*
 * Checks what CheckText takes a file for, and what it reports about it, over sample files and
 * short texts written to a temporary directory. A row gives a code page pair and a direction; the
 * direction makes one side of the pair the source and the other the target, so one sample can be
 * Source in one row and Target in the next. The first two tables compare just the guess, while the
 * verdict table also compares the finding, the advice and Suspect(). Its rows hold file contents
 * instead of sample names, so they read the samples while gtest builds the parameters, before the
 * first test runs.
 */
#include "engine/EncodingGuess.h"

#include "tests/support/CaseTables.h"
#include "tests/support/FileFixture.h"

#include <gtest/gtest.h>

namespace {

using CaseTables::operator<<;

// The macro must expand to a string, the folder of the samples. The "/" before a file name is
// added where a path is put together.
const std::string Samples = ZQV_SAMPLES_DIR;

// A sample file with the pair and direction it is checked under, and the guess expected from that.
struct TGuessCase
{
    const char* Name;
    const char* Sample;
    const char* CodePages;
    // True makes the ANSI page, the first of the pair, the source. For ru-1251.txt under 1251/866,
    // true gives Source and false gives Target.
    bool AnsiToOem;
    TEncodingKind Kind;
    // The name of what the text is in, which need not be a page of the row's pair: the OtherPair
    // row expects Windows-1251 under 1252/437.
    const char* Guess;
};

using EncodingGuessSampleTest = testing::TestWithParam<TGuessCase>;

// Reads the sample where it lies, with no temporary copy. Only the guess is compared here; the
// wording built on it belongs to TextVerdictTest.
TEST_P(EncodingGuessSampleTest, NamesWhatTheTextIsIn)
{
    const TGuessCase& c = GetParam();
    const TEncodingGuess guess =
        CheckText(Samples + "/" + c.Sample, c.AnsiToOem, ParseCodePagePair(c.CodePages)).Guess;
    EXPECT_EQ(guess.Kind, c.Kind);
    EXPECT_EQ(guess.Name, c.Guess);
}

// The Russian and German samples run in both directions, so a guess that ignored the direction
// would fail one row of such a couple. The last row keeps the Russian sample but changes the pair,
// which turns Source into OtherPair.
INSTANTIATE_TEST_SUITE_P(
    Samples, EncodingGuessSampleTest,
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
        TGuessCase{"GermanOemAsSource", "de-437.txt", "1252/437", false, TEncodingKind::Source, "DOS 437"},
        // The Western pairs tell their two pages apart as well: German in 1252 is converted already.
        TGuessCase{"GermanAnsiAsTarget", "de-1252.txt", "1252/850", false, TEncodingKind::Target,
                   "Windows-1252"},
        TGuessCase{"GermanOemAsTarget", "de-437.txt", "1252/437", true, TEncodingKind::Target, "DOS 437"},
        TGuessCase{"OtherPair", "ru-1251.txt", "1252/437", true, TEncodingKind::OtherPair, "Windows-1251"}),
    CaseTables::CaseName());

// Text the detector has too little of to name, or that it never sees in its sample, is still taken for
// UTF-8 when it is that: such a file is refused rather than garbled.
struct TUtf8Case
{
    const char* Name;
    std::string Text;
};

using Utf8GuessTest = testing::TestWithParam<TUtf8Case>;

// Every text is checked under 1251/866 from the ANSI side, where UTF-8 is neither source nor
// target, so the expected kind is Utf8 itself.
TEST_P(Utf8GuessTest, TakesTheTextForUtf8)
{
    TTempDir dir;
    WriteFileBytes(dir.Path("a.txt"), GetParam().Text);
    const TEncodingGuess guess = CheckText(dir.Path("a.txt"), true, ParseCodePagePair("1251/866")).Guess;
    EXPECT_EQ(guess.Kind, TEncodingKind::Utf8);
    EXPECT_EQ(guess.Name, "UTF-8");
}

// The first two rows hold a single character outside ASCII, in two bytes: C3 A9 is U+00E9 and D0
// AF is U+042F. The last puts three such letters behind 102400 ASCII bytes, so a check that looked
// at the start alone would call the file ASCII.
INSTANTIATE_TEST_SUITE_P(Texts, Utf8GuessTest,
                         testing::Values(TUtf8Case{"OneLatinLetter", "caf\xC3\xA9\r\n"},
                                         TUtf8Case{"OneCyrillicLetter", "\xD0\xAF\n"},
                                         TUtf8Case{"AfterLongAscii", std::string(100 * 1024, 'a') +
                                                                         "\xD0\x9F\xD1\x80\xD0\xB8\r\n"}),
                         CaseTables::CaseName());

// Byte runs shaped like UTF-8 sequences that UTF-8 forbids are text in a code page, not UTF-8.
TEST(EncodingGuessTest, ForbiddenSequencesAreNotUtf8)
{
    // Each sequence has the right lead and continuation bytes but a forbidden value. E0 80 A6
    // gives U+0026, which fits in one byte; ED A0 80 gives U+D800, a surrogate; F4 90 80 80 gives
    // U+110000, one past the last code point U+10FFFF. A test of the byte shapes alone would
    // accept all three.
    const TUtf8Case texts[] = {
        {"Overlong", "Caf\xE0\x80\xA6\r\n"},
        {"Surrogate", "one \xED\xA0\x80 two\r\n"},
        {"PastTheLastCodePoint", "one \xF4\x90\x80\x80 two\r\n"},
    };
    TTempDir dir;
    for (const TUtf8Case& c : texts) {
        // The three texts share one test and one file name, so the trace is what tells which of
        // them failed.
        SCOPED_TRACE(c.Name);
        WriteFileBytes(dir.Path("a.txt"), c.Text);
        // Which code page is guessed for such bytes is left open; the rule is just that the kind
        // is not Utf8.
        EXPECT_NE(CheckText(dir.Path("a.txt"), true, ParseCodePagePair("1251/866")).Guess.Kind,
                  TEncodingKind::Utf8);
    }
}

// The guard's verdict over real text: what it finds and what it advises, or nothing for text of the source.
struct TVerdictCase
{
    const char* Name;
    std::string Content;
    // Not owned. The test follows it long after the row was built, so it must point to a pair that
    // outlives the table.
    const TCodePagePair* Pair;
    bool AnsiToOem;
    TEncodingKind Kind;
    // Empty means the text is fit to convert as asked; the test then expects Suspect() to be
    // false.
    std::string Finding;
    // Can be empty beside a finding: KOI8-R text is reported, but no pair is proposed for it.
    std::string Advice;
};

// Returns the bytes unchanged, NUL bytes included, so a row can use them as they are or append to
// them, as PngAfterText does.
std::string Sample(const char* name)
{
    return *ReadFileBytes(Samples + "/" + name);
}

// UTF-8 as the ANSI side of 866, whatever tables the pair list holds for it.
const TCodePagePair& Utf8Pair()
{
    // Copies 1251/866 and replaces just its ANSI side, so 866 stays the OEM side. The copy is
    // static because rows keep its address: it is built once, on the first call, and lives until
    // the program ends.
    static const TCodePagePair pair = [] {
        TCodePagePair utf8 = ParseCodePagePair("1251/866");
        utf8.Ansi = Utf8CodePage;
        return utf8;
    }();
    return pair;
}

// Lets a row write &Pair("1251/866"). This relies on ParseCodePagePair returning a reference to a
// pair that stays alive; with a pair returned by value the row would keep a dangling pointer.
const TCodePagePair& Pair(const char* text)
{
    return ParseCodePagePair(text);
}

// Where a pair with UTF-8 exists, a UTF-8 file converted from the ANSI side is pointed to it.
std::string Utf8Advice()
{
    // The expected advice follows the pair list: without a UTF-8/866 pair there is nothing to
    // point to, and the row expects an empty string.
    return FindCodePagePair(Utf8CodePage, 866) != nullptr ? "use --code-pages UTF-8/866" : "";
}

using TextVerdictTest = testing::TestWithParam<TVerdictCase>;

// Writes the row's bytes to a file of its own and compares the whole verdict, texts included, so a
// change of wording in the guard has to be repeated in the rows.
TEST_P(TextVerdictTest, FindsWhatTheFileIsAndSaysWhatToDo)
{
    const TVerdictCase& c = GetParam();
    TTempDir dir;
    WriteFileBytes(dir.Path("a.txt"), c.Content);
    const TTextVerdict verdict = CheckText(dir.Path("a.txt"), c.AnsiToOem, *c.Pair);
    EXPECT_EQ(verdict.Guess.Kind, c.Kind);
    EXPECT_EQ(verdict.Finding, c.Finding);
    EXPECT_EQ(verdict.Advice, c.Advice);
    // Ties the flag to the text: a verdict is suspect exactly when it has a finding. ASCII text,
    // for example, is neither source nor target, yet has no finding and is not suspect.
    EXPECT_EQ(verdict.Suspect(), !c.Finding.empty());
}

// The literal is split after \x7F because a hex escape takes in every hex digit that follows, and
// the E of ELF is one.
const char Elf[] = "\x7F"
                   "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x3E\x00";
// No split is needed here, as P is not a hex digit. Like Elf, the array holds NUL bytes, so its
// length must come from sizeof and not from a search for the terminator.
const char Png[] = "\x89PNG\r\n\x1A\n\x00\x00\x00\rIHDR\x00\x00\x00\x01";

// Contents with NUL bytes are built with an explicit length, since a plain literal would end at
// the first one: sizeof - 1 drops just the terminator, and the 12 of Utf16OfAsciiText is six
// characters of two bytes. A Target finding names the text's page first and the source second, so
// DOS 866 text converted from ANSI reads "DOS 866 text, not Windows-1251". UTF-32 has no kind of
// its own: it is expected as Utf16, and only the finding tells the two apart.
INSTANTIATE_TEST_SUITE_P(
    Files, TextVerdictTest,
    testing::Values(
        TVerdictCase{"RightPair", Sample("ru-1251.txt"), &Pair("1251/866"), true, TEncodingKind::Source, "",
                     ""},
        TVerdictCase{"RightPairBack", Sample("ru-866.txt"), &Pair("1251/866"), false, TEncodingKind::Source,
                     "", ""},
        // Two words ("день день") read as Greek as well as Russian: a tie keeps the source code page.
        TVerdictCase{"TwoShortWords", "\xE4\xE5\xED\xFC \xE4\xE5\xED\xFC\r\n", &Pair("1251/866"), true,
                     TEncodingKind::Source, "", ""},
        // Quotation marks around a word read as such in 1251 only.
        TVerdictCase{"TwoQuotedWords", "\xAB\xE4\xE5\xED\xFC\xBB \xE4\xE5\xED\xFC\r\n", &Pair("1251/866"),
                     true, TEncodingKind::Source, "", ""},
        TVerdictCase{"Ascii", Sample("ascii.txt"), &Pair("1251/866"), true, TEncodingKind::Ascii, "", ""},
        TVerdictCase{"ConvertedAlready", Sample("ru-866.txt"), &Pair("1251/866"), true, TEncodingKind::Target,
                     "looks converted already: DOS 866 text, not Windows-1251", ""},
        TVerdictCase{"ConvertedAlreadyBack", Sample("ru-1251.txt"), &Pair("1251/866"), false,
                     TEncodingKind::Target, "looks converted already: Windows-1251 text, not DOS 866", ""},
        TVerdictCase{
            "MismatchedPair", Sample("ru-1251.txt"), &Pair("1252/437"), true, TEncodingKind::OtherPair,
            "looks like Windows-1251 text, but the pair in use is 1252/437", "use --code-pages 1251/866"},
        TVerdictCase{"MismatchedOemPage", Sample("ru-866.txt"), &Pair("1252/850"), false,
                     TEncodingKind::OtherPair, "looks like DOS 866 text, but the pair in use is 1252/850",
                     "use --code-pages 1251/866"},
        TVerdictCase{"WesternTextUnderTheRussianPair", Sample("de-1252.txt"), &Pair("1251/866"), true,
                     TEncodingKind::OtherPair,
                     "looks like Windows-1252 text, but the pair in use is 1251/866",
                     "use --code-pages 1252/437"},
        TVerdictCase{"Koi8R", Sample("ru-koi8r.txt"), &Pair("1251/866"), true, TEncodingKind::Foreign,
                     "looks like KOI8-R text, not Windows-1251", ""},
        // Every page the guard names is a finding, of another script or of the same language.
        TVerdictCase{"HebrewUnderTheRussianPair", Sample("he-1255.txt"), &Pair("1251/866"), true,
                     TEncodingKind::OtherPair,
                     "looks like Windows-1255 text, but the pair in use is 1251/866",
                     "use --code-pages 1255/862"},
        TVerdictCase{"MacCentralEuropean", Sample("pl-maccentraleurope.txt"), &Pair("1250/852"), true,
                     TEncodingKind::Foreign, "looks like MAC-CENTRALEUROPE text, not Windows-1250", ""},
        TVerdictCase{"TwoBytesACharacter", Sample("zh-gbk.txt"), &Pair("1252/437"), true,
                     TEncodingKind::Foreign, "looks like GB18030 text, not Windows-1252", ""},
        // Where a page reads one accented word as no word, it is not named: the source reads it.
        TVerdictCase{"OneAccentedWord", "caf\xE9\r\n", &Pair("1252/850"), true, TEncodingKind::Source, "",
                     ""},

        TVerdictCase{"Utf8", Sample("ru-utf8.txt"), &Pair("1251/866"), true, TEncodingKind::Utf8,
                     "looks like UTF-8 text, not Windows-1251", Utf8Advice()},
        TVerdictCase{"Utf8Back", Sample("ru-utf8.txt"), &Pair("1251/866"), false, TEncodingKind::Utf8,
                     "looks like UTF-8 text, not DOS 866", "use --code-pages 1251/UTF-8"},
        // UTF-8 as the OEM side: the ANSI page's text goes to UTF-8, and UTF-8 text is its conversion.
        TVerdictCase{"AnsiToUtf8", Sample("ru-1251.txt"), &Pair("1251/UTF-8"), true, TEncodingKind::Source,
                     "", ""},
        TVerdictCase{"AnsiToUtf8OfUtf8", Sample("ru-utf8.txt"), &Pair("1251/UTF-8"), true,
                     TEncodingKind::Target, "looks converted already: UTF-8 text, not Windows-1251", ""},
        TVerdictCase{"Utf8ToAnsi", Sample("ru-utf8.txt"), &Pair("1251/UTF-8"), false, TEncodingKind::Source,
                     "", ""},
        TVerdictCase{"Utf8ToAnsiOfAnsi", Sample("ru-1251.txt"), &Pair("1251/UTF-8"), false,
                     TEncodingKind::Target, "looks converted already: Windows-1251 text, not UTF-8", ""},
        TVerdictCase{"Utf16WithMark", Sample("ru-utf16.txt"), &Pair("1251/866"), true, TEncodingKind::Utf16,
                     "looks like UTF-16LE text, not Windows-1251", ""},
        TVerdictCase{"Utf16WithoutMark", Sample("ru-utf16be.txt"), &Pair("1251/866"), false,
                     TEncodingKind::Utf16, "looks like UTF-16BE text, not DOS 866", ""},
        TVerdictCase{"Utf16OfAsciiText", std::string("t\0e\0x\0t\0\r\0\n\0", 12), &Pair("1252/437"), true,
                     TEncodingKind::Utf16, "looks like UTF-16LE text, not Windows-1252", ""},
        TVerdictCase{"Utf32WithMark", Sample("ru-utf32.txt"), &Pair("1251/866"), true, TEncodingKind::Utf16,
                     "looks like UTF-32LE text, not Windows-1251", ""},
        TVerdictCase{"Utf32WithoutMark", Sample("ru-utf32le.txt"), &Pair("1252/437"), true,
                     TEncodingKind::Utf16, "looks like UTF-32LE text, not Windows-1252", ""},
        TVerdictCase{"Gzip", Sample("ru-1251.txt.gz"), &Pair("1251/866"), true, TEncodingKind::Binary,
                     "looks like binary data, not text: it holds NUL bytes", ""},
        TVerdictCase{"Elf", std::string(Elf, sizeof Elf - 1), &Pair("1252/437"), true, TEncodingKind::Binary,
                     "looks like binary data, not text: it holds NUL bytes", ""},
        TVerdictCase{"PngAfterText", Sample("ru-1251.txt") + std::string(Png, sizeof Png - 1),
                     &Pair("1251/866"), true, TEncodingKind::Binary,
                     "looks like binary data, not text: it holds NUL bytes", ""},
        TVerdictCase{"NulAfterLongAscii", std::string(100 * 1024, 'a') + '\0', &Pair("1251/866"), true,
                     TEncodingKind::Binary, "looks like binary data, not text: it holds NUL bytes", ""},
        // UTF-8 as the ANSI side: the source must be well-formed UTF-8, and UTF-8 outside ASCII is the
        // target.
        TVerdictCase{"Utf8Source", Sample("ru-utf8.txt"), &Utf8Pair(), true, TEncodingKind::Source, "", ""},
        TVerdictCase{"Utf8SourceInACodePage", Sample("ru-1251.txt"), &Utf8Pair(), true,
                     TEncodingKind::NotUtf8, "is not UTF-8 text: it looks like Windows-1251", ""},
        TVerdictCase{"Utf8SourceConvertedAlready", Sample("ru-866.txt"), &Utf8Pair(), true,
                     TEncodingKind::Target, "looks converted already: DOS 866 text, not UTF-8", ""},
        TVerdictCase{"Utf8TargetConvertedAlready", Sample("ru-utf8.txt"), &Utf8Pair(), false,
                     TEncodingKind::Target, "looks converted already: UTF-8 text, not DOS 866", ""},
        TVerdictCase{"Utf8TargetFromTheDosPage", Sample("ru-866.txt"), &Utf8Pair(), false,
                     TEncodingKind::Source, "", ""},
        TVerdictCase{"Utf8PairAscii", Sample("ascii.txt"), &Utf8Pair(), false, TEncodingKind::Ascii, "", ""}),
    CaseTables::CaseName());

// A file that cannot be opened must raise, not come back as a guess such as ASCII for empty text.
TEST(EncodingGuessTest, AMissingFileCannotBeOpened)
{
    EXPECT_THROW(CheckText(Samples + "/missing.txt", true, ParseCodePagePair("1251/866")).Guess, EFOpenError);
}

// A long ASCII start is searched for the text behind it; a stop request ends that search.
TEST(EncodingGuessTest, AStopRequestEndsTheSearchForText)
{
    TTempDir dir;
    const std::string name = dir.Path("a.txt");
    // One MiB of ASCII makes the search long, and the DOS 866 text behind it gives the search
    // something to find when it is allowed to finish.
    WriteFileBytes(name, std::string(1024 * 1024, 'x') + *ReadFileBytes(Samples + "/ru-866.txt"));
    // Set before the call, so the test needs no second thread and does not depend on timing.
    std::atomic<bool> stop{true};
    EXPECT_THROW(CheckText(name, true, ParseCodePagePair("1251/866"), &stop).Guess, EAbort);
    stop = false;
    // The same file and flag, now cleared, must give the full answer. This shows that the flag's
    // value caused the exception, not the flag being passed, and that the search goes past the
    // whole ASCII start.
    EXPECT_EQ(CheckText(name, true, ParseCodePagePair("1251/866"), &stop).Guess.Name, "DOS 866");
}

} // namespace
