#include "converter/ConverterCommand.h"

#include "platform/runtime/Classes.h"
#include "tests/support/FileFixture.h"
#include "zqv_version.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace {

const std::string Samples = ZQV_SAMPLES_DIR;

std::string Sample(const std::string& name)
{
    return *ReadFileBytes(Samples + "/" + name);
}

// Runs the command with these arguments, stopped from the start when `stopped`, with `input` as the
// standard input.
int RunCommand(std::vector<std::string> arguments, std::ostringstream& out, std::ostringstream& err,
               bool stopped, int input = -1)
{
    arguments.insert(arguments.begin(), "zqv-convert");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::atomic<bool> stop{stopped};
    return RunConverter(static_cast<int>(arguments.size()), argv.data(), out, err, false, stop, input);
}

struct TCommandCase
{
    const char* Name;
    // Files of the directory before the run: name -> the sample whose content it holds.
    std::map<std::string, std::string> Before;
    // Arguments; one that begins with "@" names a file of the directory.
    std::vector<std::string> Arguments;
    int Status;
    // Text that the standard output and the standard error contain; an empty one must stay empty.
    std::string Out;
    std::string Err;
    // Files afterwards: name -> the sample whose content it holds, or "" where no file may be.
    std::map<std::string, std::string> After;
};

void PrintTo(const TCommandCase& c, std::ostream* out)
{
    *out << c.Name;
}

// Runs with the pair 1251/866 unless the arguments name another.
class TRussianPairTest : public testing::Test
{
protected:
    void SetUp() override { setenv("ZQV_CODE_PAGES", "1251/866", 1); }
    void TearDown() override { unsetenv("ZQV_CODE_PAGES"); }
};

class TConverterCommandTest : public TRussianPairTest, public testing::WithParamInterface<TCommandCase>
{
};

void ExpectText(const std::string& text, const std::string& expected, const char* stream)
{
    if (expected.empty())
        EXPECT_EQ(text, "") << stream;
    else
        EXPECT_NE(text.find(expected), std::string::npos) << stream << ": " << text;
}

TEST_P(TConverterCommandTest, StatusMessagesAndFiles)
{
    const TCommandCase& c = GetParam();
    TTempDir dir;
    for (const auto& [name, sample] : c.Before)
        WriteFileBytes(dir.Path(name), Sample(sample));
    std::vector<std::string> arguments;
    for (const std::string& argument : c.Arguments)
        arguments.push_back(argument[0] == '@' ? dir.Path(argument.substr(1)) : argument);
    std::ostringstream out, err;
    EXPECT_EQ(RunCommand(arguments, out, err, false), c.Status);
    ExpectText(out.str(), c.Out, "standard output");
    ExpectText(err.str(), c.Err, "standard error");
    for (const auto& [name, sample] : c.After) {
        SCOPED_TRACE(name);
        if (sample.empty())
            EXPECT_FALSE(ReadFileBytes(dir.Path(name)));
        else
            EXPECT_EQ(ReadFileBytes(dir.Path(name)), Sample(sample));
    }
}

const char Russian[] = "ru-1251.txt";
const char RussianOem[] = "ru-866.txt";
const char RussianUtf8[] = "ru-utf8.txt";

INSTANTIATE_TEST_SUITE_P(
    Runs, TConverterCommandTest,
    testing::Values(
        TCommandCase{"Help",
                     {},
                     {"--help"},
                     0,
                     "Usage: zqv-convert [OPTION]... --ansi-to-oem|--oem-to-ansi FILE",
                     "",
                     {}},
        TCommandCase{"Version",
                     {},
                     {"--version"},
                     0,
                     std::string("zqv-convert ") + ZQVVersion::ReleaseVersion + "\n",
                     "",
                     {}},
        TCommandCase{"Converts",
                     {{"a.txt", Russian}},
                     {"--ansi-to-oem", "@a.txt"},
                     0,
                     "",
                     "",
                     {{"a.txt", RussianOem}, {"a.~tx", Russian}, {"a.TMP", ""}}},
        TCommandCase{"ConvertsBack",
                     {{"a.txt", RussianOem}},
                     {"--oem-to-ansi", "@a.txt"},
                     0,
                     "",
                     "",
                     {{"a.txt", Russian}, {"a.~tx", RussianOem}}},
        TCommandCase{"DryRunChangesNothing",
                     {{"a.txt", Russian}},
                     {"--dry-run", "--ansi-to-oem", "@a.txt"},
                     0,
                     "a.~tx, 8 lines, 686 bytes (686 after), 0 characters without a counterpart, looks like "
                     "Windows-1251\n",
                     "",
                     {{"a.txt", Russian}, {"a.~tx", ""}, {"a.TMP", ""}}},
        TCommandCase{
            "DryRunShowsTheRefusal",
            {{"a.txt", RussianOem}, {"a.~tx", Russian}},
            {"--ansi-to-oem", "--dry-run", "@a.txt"},
            0,
            "a.~tx (replacing the present one), 8 lines, 686 bytes (686 after), 218 characters without a "
            "counterpart, looks like DOS 866; would be refused: it looks already converted",
            "",
            {{"a.txt", RussianOem}, {"a.~tx", Russian}}},
        TCommandCase{"DryRunCountsOneOfEach",
                     {{"a.txt", "one.txt"}},
                     {"--dry-run", "--ansi-to-oem", "@a.txt"},
                     0,
                     "a.~tx, 1 line, 1 byte (3 after), 1 character without a counterpart, looks like",
                     "",
                     {{"a.txt", "one.txt"}}},
        TCommandCase{"OptionBeforeVariable",
                     {{"a.txt", Russian}},
                     {"--dry-run", "--code-pages", "1252/437", "--ansi-to-oem", "@a.txt"},
                     0,
                     "looks like WINDOWS-1251\n",
                     "",
                     {{"a.txt", Russian}}},
        TCommandCase{"RefusesUtf8",
                     {{"a.txt", RussianUtf8}},
                     {"--ansi-to-oem", "@a.txt"},
                     1,
                     "",
                     "a.txt was not converted: it looks like UTF-8 text, which this conversion would garble "
                     "(--force converts it all the same)\n",
                     {{"a.txt", RussianUtf8}, {"a.~tx", ""}}},
        TCommandCase{"ForceConvertsUtf8",
                     {{"a.txt", RussianUtf8}},
                     {"--force", "--ansi-to-oem", "@a.txt"},
                     0,
                     "",
                     "",
                     {{"a.~tx", RussianUtf8}}},
        TCommandCase{"RefusesAConvertedFile",
                     {{"a.txt", RussianOem}},
                     {"--ansi-to-oem", "@a.txt"},
                     1,
                     "",
                     "it looks already converted: its text reads as DOS 866, the target code page",
                     {{"a.txt", RussianOem}, {"a.~tx", ""}}},
        TCommandCase{"AsciiConvertsSilently",
                     {{"a.txt", "ascii.txt"}},
                     {"--oem-to-ansi", "@a.txt"},
                     0,
                     "",
                     "",
                     {{"a.txt", "ascii.txt"}, {"a.~tx", "ascii.txt"}}},
        TCommandCase{"OneFileFailsTheOthersConvert",
                     {{"a.txt", RussianUtf8}, {"b.txt", Russian}},
                     {"--ansi-to-oem", "@a.txt", "@missing.txt", "@b.txt"},
                     1,
                     "",
                     "zqv-convert: Cannot open file ",
                     {{"a.txt", RussianUtf8}, {"b.txt", RussianOem}, {"b.~tx", Russian}}},
        TCommandCase{"ABackupOfTheSameRunIsNotReplaced",
                     {{"x.txt", Russian}, {"x.txb", Russian}},
                     {"--ansi-to-oem", "@x.txt", "@x.txb"},
                     1,
                     "",
                     "x.~tx",
                     {{"x.txt", RussianOem}, {"x.~tx", Russian}, {"x.txb", Russian}}},
        TCommandCase{"Restore",
                     {{"a.txt", RussianOem}, {"a.~tx", Russian}},
                     {"--restore", "@a.txt"},
                     0,
                     "",
                     "",
                     {{"a.txt", Russian}, {"a.~tx", RussianOem}}},
        TCommandCase{"RestoreWithoutBackup",
                     {{"a.txt", RussianOem}},
                     {"--restore", "@a.txt"},
                     1,
                     "",
                     "a.txt: there is no backup ",
                     {{"a.txt", RussianOem}}},
        TCommandCase{"RestoreTakesNoDirection",
                     {{"a.txt", RussianOem}, {"a.~tx", Russian}},
                     {"--restore", "--ansi-to-oem", "@a.txt"},
                     2,
                     "",
                     "zqv-convert: --restore takes no other option\nTry 'zqv-convert --help'.\n",
                     {{"a.txt", RussianOem}, {"a.~tx", Russian}}},
        TCommandCase{"UnknownOption",
                     {{"a.txt", Russian}},
                     {"--ansi-to-oem", "@a.txt", "--frobnicate"},
                     2,
                     "",
                     "zqv-convert: unknown option --frobnicate\n",
                     {{"a.txt", Russian}, {"a.~tx", ""}}},
        TCommandCase{"UnknownOptionInAGroup",
                     {{"a.txt", Russian}},
                     {"--ansi-to-oem", "-hx", "@a.txt"},
                     2,
                     "",
                     "zqv-convert: unknown option -x\n",
                     {{"a.txt", Russian}, {"a.~tx", ""}}},
        TCommandCase{"OptionWithUnwantedValue",
                     {{"a.txt", Russian}},
                     {"--force=yes", "--ansi-to-oem", "@a.txt"},
                     2,
                     "",
                     "zqv-convert: option --force takes no value\n",
                     {{"a.txt", Russian}, {"a.~tx", ""}}},
        TCommandCase{
            "HelpWithValue", {}, {"--help=all"}, 2, "", "zqv-convert: option --help takes no value\n", {}},
        TCommandCase{"OptionWithoutValue",
                     {},
                     {"--ansi-to-oem", "x", "--code-pages"},
                     2,
                     "",
                     "zqv-convert: option --code-pages needs a value\n",
                     {}},
        TCommandCase{
            "UnknownShortOption", {}, {"-x", "--ansi-to-oem", "x"}, 2, "", "unknown option -x\n", {}},
        TCommandCase{"NoDirection",
                     {{"a.txt", Russian}},
                     {"@a.txt"},
                     2,
                     "",
                     "say --ansi-to-oem or --oem-to-ansi",
                     {{"a.txt", Russian}}},
        TCommandCase{"BothDirections",
                     {{"a.txt", Russian}},
                     {"--ansi-to-oem", "--oem-to-ansi", "@a.txt"},
                     2,
                     "",
                     "exclude each other",
                     {{"a.txt", Russian}}},
        TCommandCase{"NoFile", {}, {"--ansi-to-oem"}, 2, "", "no file named", {}},
        TCommandCase{"StandardInputWithOtherFiles",
                     {{"a.txt", Russian}},
                     {"--ansi-to-oem", "-", "@a.txt"},
                     2,
                     "",
                     "- (the standard input) cannot be named with other files",
                     {{"a.txt", Russian}, {"a.~tx", ""}}},
        TCommandCase{"DryRunTakesFiles",
                     {},
                     {"--dry-run", "--ansi-to-oem", "-"},
                     2,
                     "",
                     "--dry-run takes files, not the standard input",
                     {}},
        TCommandCase{"RestoreTakesFiles",
                     {},
                     {"--restore", "-"},
                     2,
                     "",
                     "--restore takes files, not the standard input",
                     {}},
        TCommandCase{"DosToUtf8",
                     {{"a.txt", RussianOem}},
                     {"--code-pages", "UTF-8/866", "--oem-to-ansi", "@a.txt"},
                     0,
                     "",
                     "",
                     {{"a.txt", RussianUtf8}, {"a.~tx", RussianOem}}},
        TCommandCase{"Utf8ToDos",
                     {{"a.txt", RussianUtf8}},
                     {"--code-pages", "65001/866", "--force", "--ansi-to-oem", "@a.txt"},
                     0,
                     "",
                     "",
                     {{"a.txt", RussianOem}, {"a.~tx", RussianUtf8}}},
        TCommandCase{"DryRunCountsUtf8Characters",
                     {{"a.txt", RussianUtf8}},
                     {"--code-pages", "UTF-8/866", "--dry-run", "--ansi-to-oem", "@a.txt"},
                     0,
                     "a.~tx, 8 lines, 1235 bytes (686 after), 0 characters without a counterpart",
                     "",
                     {{"a.txt", RussianUtf8}, {"a.~tx", ""}}},
        TCommandCase{"UnknownCodePages",
                     {{"a.txt", Russian}},
                     {"--code-pages", "1251/437", "--ansi-to-oem", "@a.txt"},
                     2,
                     "",
                     "1251/437",
                     {{"a.txt", Russian}, {"a.~tx", ""}}}),
    [](const testing::TestParamInfo<TCommandCase>& info) { return info.param.Name; });

struct TFilterCase
{
    const char* Name;
    std::vector<std::string> Arguments;
    std::function<std::string()> Input;
    // Through a pipe (for a few KiB at most), else from a file.
    bool Pipe;
    int Status;
    std::function<std::string()> Out;
    std::string Err;
};

void PrintTo(const TFilterCase& c, std::ostream* out)
{
    *out << c.Name;
}

class TConverterFilterTest : public TRussianPairTest, public testing::WithParamInterface<TFilterCase>
{
};

// The standard input converted to the standard output: the whole output compared, and nothing written
// where the text is refused.
TEST_P(TConverterFilterTest, ConvertsStandardInputToStandardOutput)
{
    const TFilterCase& c = GetParam();
    const std::string input = c.Input();
    TTempDir dir;
    int descriptor = -1;
    if (c.Pipe) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_EQ(write(ends[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
        close(ends[1]);
        descriptor = ends[0];
    } else {
        WriteFileBytes(dir.Path("input"), input);
        descriptor = open(dir.Path("input").c_str(), O_RDONLY);
        ASSERT_GE(descriptor, 0);
    }
    std::ostringstream out, err;
    EXPECT_EQ(RunCommand(c.Arguments, out, err, false, descriptor), c.Status);
    close(descriptor);
    // Compared whole: a dump of megabytes would help no one.
    EXPECT_TRUE(out.str() == c.Out()) << out.str().size() << " bytes written";
    ExpectText(err.str(), c.Err, "standard error");
    // Neither a backup nor a temporary file anywhere near.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()), {}), c.Pipe ? 0 : 1);
}

std::string Repeated(const std::string& text, std::size_t times)
{
    std::string result;
    for (std::size_t k = 0; k < times; ++k)
        result += text;
    return result;
}

const std::string LongAscii = Repeated("ASCII only\r\n", 3 * CopyPieceSize / 12);

INSTANTIATE_TEST_SUITE_P(
    Runs, TConverterFilterTest,
    testing::Values(TFilterCase{"DashReadsAPipe",
                                {"--code-pages", "UTF-8/866", "--oem-to-ansi", "-"},
                                [] { return Sample(RussianOem); },
                                true,
                                0,
                                [] { return Sample(RussianUtf8); },
                                ""},
                    TFilterCase{"NoFileReadsAFile",
                                {"--code-pages", "UTF-8/866", "--force", "--ansi-to-oem"},
                                [] { return Sample(RussianUtf8); },
                                false,
                                0,
                                [] { return Sample(RussianOem); },
                                ""},
                    TFilterCase{"LastLineGainsCrLf",
                                {"--code-pages", "UTF-8/866", "--oem-to-ansi"},
                                [] { return std::string("\x8F\xE0"); },
                                true,
                                0,
                                [] { return std::string("Пр\r\n"); },
                                ""},
                    TFilterCase{"EmptyStaysEmpty",
                                {"--oem-to-ansi", "-"},
                                [] { return std::string(); },
                                true,
                                0,
                                [] { return std::string(); },
                                ""},
                    // A character split between two pieces of the copy.
                    TFilterCase{"CharacterAcrossPieces",
                                {"--code-pages", "UTF-8/866", "--force", "--ansi-to-oem"},
                                [] { return std::string(CopyPieceSize - 1, 'x') + Sample(RussianUtf8); },
                                false,
                                0,
                                [] { return std::string(CopyPieceSize - 1, 'x') + Sample(RussianOem); },
                                ""},
                    // Past what is read ahead for the guard, the rest is read as it comes.
                    TFilterCase{"LongerThanWhatIsReadAhead",
                                {"--code-pages", "UTF-8/866", "--force", "--ansi-to-oem"},
                                [] { return LongAscii + Repeated(Sample(RussianUtf8), 2000); },
                                false,
                                0,
                                [] { return LongAscii + Repeated(Sample(RussianOem), 2000); },
                                ""},
                    TFilterCase{
                        "RefusedWritesNothing",
                        {"--ansi-to-oem", "-"},
                        [] { return Sample(RussianUtf8); },
                        true,
                        1,
                        [] { return std::string(); },
                        "zqv-convert: the standard input was not converted: it looks like UTF-8 text"},
                    TFilterCase{"RefusedAfterMegabytesOfAscii",
                                {"--ansi-to-oem"},
                                [] { return LongAscii + Sample(RussianUtf8); },
                                false,
                                1,
                                [] { return std::string(); },
                                "the standard input was not converted"}),
    [](const testing::TestParamInfo<TFilterCase>& info) { return info.param.Name; });

// Ctrl+C: the conversion under way stops and removes its temporary file; no later file is touched.
TEST(ConverterStopTest, LeavesEveryFileAsItWas)
{
    TTempDir dir;
    for (const char* name : {"a.txt", "b.txt"})
        WriteFileBytes(dir.Path(name), Sample(Russian));
    std::ostringstream out, err;
    EXPECT_EQ(RunCommand({"--ansi-to-oem", dir.Path("a.txt"), dir.Path("b.txt")}, out, err, true), 1);
    EXPECT_EQ(err.str(), "zqv-convert: stopped before " + dir.Path("a.txt") +
                             "; it and the files after it were left as they were\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()), {}), 2);
    EXPECT_EQ(ReadFileBytes(dir.Path("a.txt")), Sample(Russian));
}

} // namespace
