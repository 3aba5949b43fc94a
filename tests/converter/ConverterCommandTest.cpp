#include "converter/ConverterCommand.h"

#include "tests/support/FileFixture.h"
#include "tests/support/TreeCases.h"
#include "zqv_version.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <vector>

namespace {

const std::string Samples = ZQV_SAMPLES_DIR;

std::string Sample(const std::string& name)
{
    return *ReadFileBytes(Samples + "/" + name);
}

// Runs the command with these arguments, stopped from the start when `stopped`.
int RunCommand(std::vector<std::string> arguments, std::ostringstream& out, std::ostringstream& err,
               bool stopped)
{
    arguments.insert(arguments.begin(), "zqv-convert");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const std::atomic<bool> stop{stopped};
    return RunConverter(static_cast<int>(arguments.size()), argv.data(), out, err, false, stop);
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

class TConverterCommandTest : public testing::TestWithParam<TCommandCase>
{
protected:
    void SetUp() override { setenv("ZQV_CODE_PAGES", "1251/866", 1); }
    void TearDown() override { unsetenv("ZQV_CODE_PAGES"); }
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
        TCommandCase{"UnknownCodePages",
                     {{"a.txt", Russian}},
                     {"--code-pages", "1251/437", "--ansi-to-oem", "@a.txt"},
                     2,
                     "",
                     "1251/437",
                     {{"a.txt", Russian}, {"a.~tx", ""}}}),
    [](const testing::TestParamInfo<TCommandCase>& info) { return info.param.Name; });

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

namespace {

class TTreeCaseTest : public testing::TestWithParam<TreeCases::TTreeCase>
{
protected:
    void SetUp() override { setenv("ZQV_CODE_PAGES", "1251/866", 1); }
    void TearDown() override { unsetenv("ZQV_CODE_PAGES"); }
};

// One zqv-convert run over the names of the tree: its status, its one message, and what stands under
// every name afterwards.
TEST_P(TTreeCaseTest, StatusMessageAndEveryName)
{
    const TreeCases::TTreeCase& c = GetParam();
    const TreeCases::TTree tree(c);
    if (!tree.Arranged.SkipReason.empty())
        GTEST_SKIP() << tree.Arranged.SkipReason;
    const std::string& root = tree.Root;
    std::vector<std::string> arguments = c.Restore ? std::vector<std::string>{"--restore"}
                                                   : std::vector<std::string>{"--ansi-to-oem", "--force"};
    if (c.Follow)
        arguments.push_back("--follow");
    for (const std::string& name : c.Files)
        arguments.push_back(root + name);
    std::ostringstream out, err;
    EXPECT_EQ(RunCommand(arguments, out, err, false), c.Message.empty() ? 0 : 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(),
              c.Message.empty() ? "" : "zqv-convert: " + TreeCases::Expand(c.Message, root) + "\n");
    TreeCases::ExpectEveryName(c, root);
}

INSTANTIATE_TEST_SUITE_P(Trees, TTreeCaseTest, testing::ValuesIn(TreeCases::Cases()), TreeCases::CaseName);

} // namespace
