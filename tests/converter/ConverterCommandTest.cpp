/*
 * Runs zqv-convert over tables of cases and checks its exit status, its messages and the files it
 * leaves behind. Where streams in memory suffice, RunCommand calls RunConverter inside this
 * process; the tests of closed or full outputs and of signals start the real program through
 * RunProgram. A case struct holds the input, the arguments and the expected result, and its test
 * body lays out the files, runs the command and compares. The shared state is the variable
 * ZQV_CODE_PAGES and, in the failure tests, the file fault hook: both are process-wide, so a
 * fixture undoes them after each test.
 */
#include "converter/ConverterCommand.h"

#include "platform/runtime/Classes.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/FaultInjection.h"
#include "tests/support/CaseTables.h"
#include "tests/support/FaultHook.h"
#include "tests/support/FileFixture.h"
#include "tests/support/Iconv.h"
#include "tests/support/ProcessFixture.h"
#include "tests/support/TreeCases.h"
#include "zqv_version.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using CaseTables::operator<<;

const std::string Samples = ZQV_SAMPLES_DIR;

// Answers the whole content of a sample as bytes, line ends included. The optional that
// ReadFileBytes gives is dereferenced without a check, so `name` must be that of a sample that
// exists and can be read.
std::string Sample(const std::string& name)
{
    return *ReadFileBytes(Samples + "/" + name);
}

// Runs the command with these arguments, stopped from the start when `stopped`, with `input` as the
// standard input.
int RunCommand(std::vector<std::string> arguments, std::ostringstream& out, std::ostringstream& err,
               bool stopped, int input = -1)
{
    // The program name goes in before the loop takes the pointers: an insertion moves the strings,
    // and pointers taken earlier would no longer point at their text. The vector is a copy of the
    // caller's, so the writable char* that argv needs can point straight into it.
    arguments.insert(arguments.begin(), "zqv-convert");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    // argv ends with a null pointer, as main receives it, while the count passed on leaves it out:
    // for {"--help"} the count is 2 and argv holds three entries.
    argv.push_back(nullptr);
    // The flag is constant for the run, so through this function a run is stopped either from its
    // first moment or not at all. A stop that comes in the middle needs a real process, which
    // ConverterSignalTest starts.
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
    // The exit status: 0 when the run did what was asked, 1 when a file failed or was refused (in
    // a dry run, would be refused) even though others converted, and 2 when the command line
    // itself is wrong and no file is touched.
    int Status;
    // Text that the standard output and the standard error contain, "{dir}" standing for the directory; an
    // empty one must stay empty.
    std::string Out;
    // Searched for as a part of the standard error, so a case may give the telling piece of a long
    // message. Where the line end matters, the case includes "\n" in the text.
    std::string Err;
    // Files afterwards: name -> the sample whose content it holds, or "" where no file may be.
    std::map<std::string, std::string> After;
};

// Runs with the pair 1251/866, in this process and in the programs it starts.
class RussianPairTest : public testing::Test
{
protected:
    void SetUp() override { setenv("ZQV_CODE_PAGES", "1251/866", 1); }
    void TearDown() override { unsetenv("ZQV_CODE_PAGES"); }
};

// WithParamInterface is used here and not TestWithParam: RussianPairTest is already a
// testing::Test, and TestWithParam would bring in a second one and make the base ambiguous. The
// other parameterized fixtures derived from RussianPairTest follow the same pattern.
class ConverterCommandTest : public RussianPairTest, public testing::WithParamInterface<TCommandCase>
{
};

// Compares a stream with the text of a case. With the directory /tmp/x, the expected "{dir}/a.txt"
// becomes "/tmp/x/a.txt" and has to occur somewhere in `text`. As it is a search, a case can tie
// its text to the start of a line by a leading "\n", as the cases of --list do: "\nCP866, IBM866,
// 866: ..." matches no line that merely contains these names further on.
void ExpectText(const std::string& text, std::string expected, const std::string& dir, const char* stream)
{
    // Replaces each "{dir}", since a message may name both the file and its backup. The 5 is the
    // length of "{dir}". The next search starts where the directory was put in, so the directory's
    // own name must not contain "{dir}", or the loop would not end.
    for (std::size_t at = expected.find("{dir}"); at != std::string::npos; at = expected.find("{dir}", at))
        expected.replace(at, 5, dir);
    // The empty text needs a branch of its own: find("") succeeds at position 0 of any string, so
    // the search below would accept unexpected output where a case demands silence.
    if (expected.empty())
        EXPECT_EQ(text, "") << stream;
    else
        EXPECT_NE(text.find(expected), std::string::npos) << stream << ": " << text;
}

TEST_P(ConverterCommandTest, StatusMessagesAndFiles)
{
    const TCommandCase& c = GetParam();
    TTempDir dir;
    for (const auto& [name, sample] : c.Before)
        WriteFileBytes(dir.Path(name), Sample(sample));
    // The directory is new for each test, so a table cannot spell out full paths. "@a.txt" becomes
    // the path of a.txt in this directory, while "--force", "-" or "-rf.txt" go to the command as
    // written.
    std::vector<std::string> arguments;
    for (const std::string& argument : c.Arguments)
        arguments.push_back(argument[0] == '@' ? dir.Path(argument.substr(1)) : argument);
    std::ostringstream out, err;
    // A wrong status does not end the test: the streams and the files are still compared, and the
    // messages usually tell why the status differs.
    EXPECT_EQ(RunCommand(arguments, out, err, false), c.Status);
    ExpectText(out.str(), c.Out, dir.Dir(), "standard output");
    ExpectText(err.str(), c.Err, dir.Dir(), "standard error");
    // Only the names listed in After are looked at. A case that must prove that a file was not
    // made has to list it with "", as many do for the backup a.~tx.
    for (const auto& [name, sample] : c.After) {
        SCOPED_TRACE(name);
        // The empty sample name means that reading the file must give no content at all, not that
        // the file is empty. TTextCommandCase, which holds contents, needs std::nullopt for this.
        if (sample.empty())
            EXPECT_FALSE(ReadFileBytes(dir.Path(name)));
        else
            EXPECT_EQ(ReadFileBytes(dir.Path(name)), Sample(sample));
    }
}

// Names of samples, not their content: one Russian text in three encodings. Converting one has to
// give another byte for byte, so a change to one of these samples must be made in the other two as
// well. The cases also count on its size: 8 lines and 686 bytes in either single-byte page, 1235
// bytes in UTF-8.
const char Russian[] = "ru-1251.txt";
const char RussianOem[] = "ru-866.txt";
const char RussianUtf8[] = "ru-utf8.txt";

// A backup takes the file's name with "~" and the first two letters of the extension: a.txt gives
// a.~tx. Hence x.txt and x.txb share the backup x.~tx, and in one run the second is refused, since
// it would overwrite the original of the first. A last line without a line end gains CR LF, which
// is why the dry run of one.txt reports 1 byte before and 3 after. Where a run converts, After
// often lists the backup with the old content as well as the file with the new.
INSTANTIATE_TEST_SUITE_P(
    Runs, ConverterCommandTest,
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
            1,
            "a.~tx (replacing the present one), 8 lines, 686 bytes (686 after), 218 characters without a "
            "counterpart, looks like DOS 866; would be refused: it looks converted already",
            "",
            {{"a.txt", RussianOem}, {"a.~tx", Russian}}},
        TCommandCase{"DryRunOfAFileThatForceConverts",
                     {{"a.txt", RussianOem}},
                     {"--ansi-to-oem", "--dry-run", "--force", "@a.txt"},
                     0,
                     "looks like DOS 866; converts with --force although it looks converted already",
                     "",
                     {{"a.txt", RussianOem}, {"a.~tx", ""}}},
        TCommandCase{"DryRunOfAFileThatFails",
                     {{"b.txt", Russian}},
                     {"--dry-run", "--ansi-to-oem", "@a.txt", "@b.txt"},
                     1,
                     "b.~tx, 8 lines",
                     "zqv-convert: Cannot open file {dir}/a.txt: No such file or directory\n",
                     {{"b.txt", Russian}, {"b.~tx", ""}}},
        TCommandCase{"QuietDryRunSaysNothing",
                     {{"a.txt", Russian}},
                     {"-q", "--dry-run", "--ansi-to-oem", "@a.txt"},
                     0,
                     "",
                     "",
                     {{"a.txt", Russian}, {"a.~tx", ""}}},
        TCommandCase{"QuietDryRunTellsTheRefusal",
                     {{"a.txt", RussianOem}},
                     {"--quiet", "--dry-run", "--ansi-to-oem", "@a.txt"},
                     1,
                     "",
                     "zqv-convert: {dir}/a.txt would not be converted: it looks converted already",
                     {{"a.txt", RussianOem}, {"a.~tx", ""}}},
        TCommandCase{"QuietTellsFailures",
                     {{"b.txt", Russian}},
                     {"--quiet", "--ansi-to-oem", "@a.txt", "@b.txt"},
                     1,
                     "",
                     "zqv-convert: Cannot open file {dir}/a.txt: No such file or directory\n",
                     {{"b.txt", RussianOem}, {"b.~tx", Russian}}},
        TCommandCase{"VerboseNamesTheFileAndItsBackup",
                     {{"a.txt", Russian}},
                     {"-v", "--ansi-to-oem", "@a.txt"},
                     0,
                     "",
                     "zqv-convert: {dir}/a.txt converted from Windows-1251 to DOS 866; backup {dir}/a.~tx\n",
                     {{"a.txt", RussianOem}, {"a.~tx", Russian}}},
        TCommandCase{"VerboseNamesTheDirection",
                     {{"a.txt", RussianOem}},
                     {"--verbose", "--oem-to-ansi", "@a.txt"},
                     0,
                     "",
                     "zqv-convert: {dir}/a.txt converted from DOS 866 to Windows-1251; backup {dir}/a.~tx\n",
                     {{"a.txt", Russian}, {"a.~tx", RussianOem}}},
        TCommandCase{"VerboseRestore",
                     {{"a.txt", RussianOem}, {"a.~tx", Russian}},
                     {"--verbose", "--restore", "@a.txt"},
                     0,
                     "",
                     "zqv-convert: {dir}/a.txt restored from its backup {dir}/a.~tx, which now holds the "
                     "content it replaced\n",
                     {{"a.txt", Russian}, {"a.~tx", RussianOem}}},
        TCommandCase{"QuietAndVerbose",
                     {{"a.txt", Russian}},
                     {"-q", "-v", "--ansi-to-oem", "@a.txt"},
                     2,
                     "",
                     "zqv-convert: --quiet and --verbose exclude each other\n",
                     {{"a.txt", Russian}, {"a.~tx", ""}}},
        TCommandCase{"RestoreKeepsNoDate",
                     {{"a.txt", RussianOem}, {"a.~tx", Russian}},
                     {"--restore", "-k", "@a.txt"},
                     2,
                     "",
                     "zqv-convert: --restore takes no option but --quiet or --verbose\n",
                     {{"a.txt", RussianOem}, {"a.~tx", Russian}}},
        TCommandCase{"DryRunCountsOneOfEach",
                     {{"a.txt", "one.txt"}},
                     {"--dry-run", "--ansi-to-oem", "@a.txt"},
                     0,
                     "a.~tx, 1 line, 1 byte (3 after), 1 character without a counterpart, looks like",
                     "",
                     {{"a.txt", "one.txt"}}},
        TCommandCase{
            "OptionBeforeVariable",
            {{"a.txt", Russian}},
            {"--dry-run", "--code-pages", "1252/437", "--ansi-to-oem", "@a.txt"},
            1,
            "looks like Windows-1251; would be refused: it looks like Windows-1251 text, but the pair "
            "in use is 1252/437: use --code-pages 1251/866\n",
            "",
            {{"a.txt", Russian}}},
        TCommandCase{"RefusesUtf8",
                     {{"a.txt", RussianUtf8}},
                     {"--ansi-to-oem", "@a.txt"},
                     1,
                     "",
                     "a.txt was not converted: it looks like UTF-8 text, not Windows-1251",
                     {{"a.txt", RussianUtf8}, {"a.~tx", ""}}},
        TCommandCase{"ForceConvertsUtf8",
                     {{"a.txt", RussianUtf8}},
                     {"--force", "--ansi-to-oem", "@a.txt"},
                     0,
                     "",
                     // The UTF-8 bytes that are no characters of 1251 have none in DOS 866 either.
                     "zqv-convert: 1 file had 403 characters without a counterpart in DOS 866, written as a "
                     "look-alike or \"?\" (-v names the files; --strict refuses such text)\n",
                     {{"a.~tx", RussianUtf8}}},
        TCommandCase{"RefusesAConvertedFile",
                     {{"a.txt", RussianOem}},
                     {"--ansi-to-oem", "@a.txt"},
                     1,
                     "",
                     "a.txt was not converted: it looks converted already: DOS 866 text, not Windows-1251 "
                     "(--force converts it all the same)\n",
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
        TCommandCase{
            "RestoreTakesNoDirection",
            {{"a.txt", RussianOem}, {"a.~tx", Russian}},
            {"--restore", "--ansi-to-oem", "@a.txt"},
            2,
            "",
            "zqv-convert: --restore takes no option but --quiet or --verbose\nTry 'zqv-convert --help'.\n",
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
        // German text converted from 1252 to 437 passes the guard as 1252 text; its backup tells that
        // converting it again would leave the original in no file.
        TCommandCase{"AlreadyConvertedFromItsBackup",
                     {{"a.txt", "cafe-437.txt"}, {"a.~tx", "cafe-1252.txt"}},
                     {"--code-pages", "1252/437", "--ansi-to-oem", "@a.txt"},
                     1,
                     "",
                     "zqv-convert: {dir}/a.txt was not converted: it is already converted from its backup "
                     "{dir}/a.~tx (--force converts it all the same)\n",
                     {{"a.txt", "cafe-437.txt"}, {"a.~tx", "cafe-1252.txt"}}},
        TCommandCase{"AlreadyConvertedFromItsBackupInTheDryRun",
                     {{"a.txt", "cafe-437.txt"}, {"a.~tx", "cafe-1252.txt"}},
                     {"--code-pages", "1252/437", "--ansi-to-oem", "--dry-run", "@a.txt"},
                     1,
                     "would be refused: it is already converted from its backup {dir}/a.~tx\n",
                     "",
                     {{"a.txt", "cafe-437.txt"}, {"a.~tx", "cafe-1252.txt"}}},
        TCommandCase{"ConvertedAgainWithForce",
                     {{"a.txt", "cafe-437.txt"}, {"a.~tx", "cafe-1252.txt"}},
                     {"--code-pages", "1252/437", "--ansi-to-oem", "--force", "@a.txt"},
                     0,
                     "",
                     "1 file had 1 character without a counterpart in DOS 437",
                     {{"a.~tx", "cafe-437.txt"}}},
        // A name that begins with "-" is read as options: here the letter r, which is none.
        TCommandCase{"FileNameLikeAnOption",
                     {{"a.txt", Russian}},
                     {"--ansi-to-oem", "-rf.txt", "@a.txt"},
                     2,
                     "",
                     "zqv-convert: unknown option -r\n",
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
        // -f and -t choose the pair and its direction by iconv's names, in any letter case.
        TCommandCase{"FromWindowsToUtf8",
                     {{"a.txt", Russian}},
                     {"-f", "CP1251", "-t", "utf8", "@a.txt"},
                     0,
                     "",
                     "",
                     {{"a.txt", RussianUtf8}, {"a.~tx", Russian}}},
        TCommandCase{"FromUtf8ToWindows",
                     {{"a.txt", RussianUtf8}},
                     {"--from-code=UTF-8", "--to-code=windows-1251", "@a.txt"},
                     0,
                     "",
                     "",
                     {{"a.txt", Russian}, {"a.~tx", RussianUtf8}}},
        TCommandCase{"FromWindowsToDos",
                     {{"a.txt", Russian}},
                     {"-f", "1251", "-t", "IBM866", "@a.txt"},
                     0,
                     "",
                     "",
                     {{"a.txt", RussianOem}, {"a.~tx", Russian}}},
        TCommandCase{
            "FromCodeWithOptionsThatAgree",
            {{"a.txt", Russian}},
            {"-f", "ms-cyrl", "-t", "UTF-8", "--code-pages", "1251/utf-8", "--ansi-to-oem", "@a.txt"},
            0,
            "",
            "",
            {{"a.txt", RussianUtf8}}},
        TCommandCase{"FromCodeWithAnotherPair",
                     {{"a.txt", Russian}},
                     {"-f", "CP1251", "-t", "UTF-8", "--code-pages", "1251/866", "@a.txt"},
                     2,
                     "",
                     "zqv-convert: -f CP1251 -t UTF-8 and --code-pages 1251/866 disagree\n",
                     {{"a.txt", Russian}, {"a.~tx", ""}}},
        TCommandCase{"FromCodeWithTheOtherDirection",
                     {{"a.txt", Russian}},
                     {"-f", "CP1251", "-t", "UTF-8", "--oem-to-ansi", "@a.txt"},
                     2,
                     "",
                     "zqv-convert: -f CP1251 -t UTF-8 and --oem-to-ansi disagree\n",
                     {{"a.txt", Russian}, {"a.~tx", ""}}},
        TCommandCase{"FromCodeAlone",
                     {{"a.txt", Russian}},
                     {"-f", "CP1251", "@a.txt"},
                     2,
                     "",
                     "zqv-convert: -f (--from-code) and -t (--to-code) go together\n",
                     {{"a.txt", Russian}, {"a.~tx", ""}}},
        TCommandCase{
            "UnknownEncoding",
            {{"a.txt", Russian}},
            {"-f", "KOI8-R", "-t", "UTF-8", "@a.txt"},
            2,
            "",
            "zqv-convert: Unknown encoding \"KOI8-R\": the known ones are UTF-8, CP874, CP1250, CP1251, "
            "CP1252, CP1253, CP1254, CP1255, CP1256, CP1257, CP1258, CP437, CP720, CP737, CP775, CP850, "
            "CP852, CP855, CP857, CP862, CP866\n",
            {{"a.txt", Russian}, {"a.~tx", ""}}},
        TCommandCase{
            "NoPairServes",
            {{"a.txt", Russian}},
            {"-f", "CP1251", "-t", "CP437", "@a.txt"},
            2,
            "",
            "zqv-convert: No pair converts from Windows-1251 to DOS 437: Windows-1251 pairs with DOS 855, "
            "DOS 866, UTF-8\n",
            {{"a.txt", Russian}, {"a.~tx", ""}}},
        TCommandCase{"RestoreWithFromCode",
                     {{"a.txt", Russian}},
                     {"--restore", "-f", "UTF-8", "-t", "CP1251", "@a.txt"},
                     2,
                     "",
                     "--restore takes no option but --quiet or --verbose",
                     {{"a.txt", Russian}}},
        TCommandCase{"List", {}, {"-l"}, 0, "UTF-8, UTF8, 65001: UTF-8/437 UTF-8/720", "", {}},
        TCommandCase{"ListOfAnAnsiPage",
                     {},
                     {"--list"},
                     0,
                     "\nCP1251, WINDOWS-1251, MS-CYRL, 1251: 1251/855 1251/866 1251/UTF-8\n",
                     "",
                     {}},
        TCommandCase{
            "ListOfADosPage", {}, {"--list"}, 0, "\nCP866, IBM866, 866: 1251/866 UTF-8/866\n", "", {}},
        TCommandCase{"ListOfAPageOnBothSides",
                     {},
                     {"--list"},
                     0,
                     "\nCP874, WINDOWS-874, 874: 874/874 UTF-8/874 874/UTF-8\n",
                     "",
                     {}},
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
                     {"--code-pages", "UTF-8/866", "--force", "--dry-run", "--ansi-to-oem", "@a.txt"},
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
    CaseTables::CaseName());

// Input and Out are functions and not strings, so a case makes its text when its own test runs.
// Some cases take several MiB, and as plain strings these would be built for the whole table even
// when a single test is chosen.
struct TFilterCase
{
    const char* Name;
    std::vector<std::string> Arguments;
    // Called once, before the command starts. What it answers is both written to the input and,
    // through the pipe, checked for its length.
    std::function<std::string()> Input;
    // Through a pipe (for a few KiB at most), else from a file.
    bool Pipe;
    // The status alone does not tell whether something was written: a --strict failure after the
    // read-ahead part gives 1 with 3 MiB of output, a refusal by the guard gives 1 with none.
    int Status;
    std::function<std::string()> Out;
    // A part of the standard error, as in TCommandCase; where it is empty, the filter must have
    // said nothing.
    std::string Err;
};

class ConverterFilterTest : public RussianPairTest, public testing::WithParamInterface<TFilterCase>
{
};

// The standard input converted to the standard output: the whole output compared, and nothing written
// where the text is refused.
TEST_P(ConverterFilterTest, ConvertsStandardInputToStandardOutput)
{
    const TFilterCase& c = GetParam();
    const std::string input = c.Input();
    TTempDir dir;
    int descriptor = -1;
    if (c.Pipe) {
        // This process is both the writer and, later, the reader of the pipe. The whole input must
        // fit into the pipe's buffer, or write would wait for a reader that starts only after it
        // returns.
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_EQ(write(ends[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
        // The writing end is closed before the run: as long as one is open, a reader that has
        // emptied the pipe waits for more and does not see the end of the input. With the empty
        // input of EmptyStaysEmpty, this close is all that the filter gets to see.
        close(ends[1]);
        descriptor = ends[0];
    } else {
        // The input file lies in the directory that is counted at the end, so one entry is
        // expected there after a run from a file and none after a run from a pipe. A further entry
        // would be a backup or a temporary file that a filter must not make.
        WriteFileBytes(dir.Path("input"), input);
        descriptor = open(dir.Path("input").c_str(), O_RDONLY);
        ASSERT_GE(descriptor, 0);
    }
    std::ostringstream out, err;
    EXPECT_EQ(RunCommand(c.Arguments, out, err, false, descriptor), c.Status);
    close(descriptor);
    // Compared whole: a dump of megabytes would help no one.
    EXPECT_TRUE(out.str() == c.Out()) << out.str().size() << " bytes written";
    ExpectText(err.str(), c.Err, dir.Dir(), "standard error");
    // Neither a backup nor a temporary file anywhere near.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()), {}), c.Pipe ? 0 : 1);
}

// `text` through the filter: the output, and the status in `status`.
std::string Filtered(const std::vector<std::string>& arguments, const std::string& text, int& status)
{
    // The messages are gathered in `err` and dropped: callers compare the output and may look at
    // the status. The directory is separate from that of ConvertedFile, so the two ways of
    // converting one text cannot meet each other's files.
    TTempDir dir;
    WriteFileBytes(dir.Path("input"), text);
    const int descriptor = open(dir.Path("input").c_str(), O_RDONLY);
    std::ostringstream out, err;
    status = RunCommand(arguments, out, err, false, descriptor);
    close(descriptor);
    return out.str();
}

// `text` converted in place as a file by these arguments: the file afterwards, and the status in `status`.
std::string ConvertedFile(std::vector<std::string> arguments, const std::string& text, int& status)
{
    // Each call has a directory of its own, so no backup of an earlier call is there to make the
    // command refuse the file as already converted. That lets a test convert a text and, in the
    // next call, convert it back.
    TTempDir dir;
    const std::string name = dir.Path("text.txt");
    WriteFileBytes(name, text);
    // The file name goes last, after the options of the caller, which is why `arguments` is taken
    // by value.
    arguments.push_back(name);
    std::ostringstream out, err;
    status = RunCommand(arguments, out, err, false);
    // A file that is gone reads as the empty string, so the caller's comparison with a text that
    // is not empty fails instead of the helper.
    return ReadFileBytes(name).value_or("");
}

// Every page that pairs with UTF-8, by -f and -t: every byte to UTF-8 and back gives the text again
// (with the CR LF its last line gained), through files and the filter alike.
TEST(ConverterEncodingsTest, EveryByteOfEveryPageToUtf8AndBack)
{
    std::string bytes;
    // byte % 16 == 15 holds at 0x0F, 0x1F and so on up to 0xFF, so 16 CR LF pairs break the 256
    // bytes into rows. The first row also holds a bare 0x0A and a bare 0x0D, which must come back
    // unchanged. The std::string around the line end is needed: a char added to a plain literal
    // would move a pointer and append nothing of the kind.
    for (int byte = 0; byte < 256; ++byte)
        bytes += static_cast<char>(byte) + std::string(byte % 16 == 15 ? "\r\n" : "");
    // The last line is one byte above 0x7F without a line end, which makes 256 + 32 + 1 = 289
    // bytes. The way to UTF-8 adds CR LF after it; the way back finds the line finished and adds
    // nothing, so 291 bytes are expected, `bytes` and one "\r\n".
    bytes += "\xE0";
    // The pages come from the converter's own list, so one that is added there is tested here
    // without a change. Since the comparison is exact, bytes to which a page assigns no character
    // have to survive the round trip too.
    for (const unsigned short codePage : EncodingCodePages()) {
        // UTF-8 is in the list as well, but it is the other side of each pair tried here and
        // cannot be paired with itself.
        if (codePage == Utf8CodePage)
            continue;
        SCOPED_TRACE(codePage);
        const std::string page = "CP" + std::to_string(codePage);
        // Binary data to the guard: NUL and the controls.
        const std::vector<std::string> toUtf8{"--force", "-f", page, "-t", "UTF-8"};
        const std::vector<std::string> back{"--force", "-f", "UTF-8", "-t", page};
        // Starts at a value that no successful run gives, so a status that was never set would not
        // pass for 0.
        int status = -1;
        const std::string utf8 = ConvertedFile(toUtf8, bytes, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(ConvertedFile(back, utf8, status), bytes + "\r\n");
        EXPECT_EQ(status, 0);
        // The filter must agree with the conversion of files, so its output is compared with
        // `utf8`, the result of the first conversion above, and not with a separate expectation.
        EXPECT_EQ(Filtered({"--force", "-f", page, "-t", "UTF-8", "-"}, bytes, status), utf8);
        EXPECT_EQ(Filtered({"--force", "-f", "UTF-8", "-t", page, "-"}, utf8, status), bytes + "\r\n");
    }
}

// Real text in each page's languages (a sentence of each language the page writes whole) goes to UTF-8
// and back as iconv converts it, through files and the filter.
TEST(ConverterEncodingsTest, RealTextAsIconvConvertsIt)
{
    // Each line of the sample holds a language, a tab and a sentence in UTF-8; empty lines and
    // lines that begin with "#" are passed over.
    std::istringstream sentences(Sample("languages.txt"));
    std::string line;
    int compared = 0;
    while (std::getline(sentences, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::string language = line.substr(0, line.find('\t'));
        // The CR LF is added before iconv converts the sentence. The command completes an
        // unfinished last line while iconv adds nothing, so without it the two results would
        // differ by two bytes even when each character was right.
        const std::string utf8 = line.substr(line.find('\t') + 1) + "\r\n";
        for (const unsigned short codePage : EncodingCodePages()) {
            // iconv is the independent judge: it makes the expected bytes of the page from the
            // sentence. A page that iconv does not know, or in which the sentence cannot be
            // written whole, leaves `text` empty and is skipped.
            TIconv encoder(IconvName(codePage), "UTF-8");
            const std::optional<std::string> text = encoder.Known() ? encoder.Convert(utf8) : std::nullopt;
            if (codePage == Utf8CodePage || !text)
                continue;
            SCOPED_TRACE(language + " in " + IconvName(codePage));
            // Decoding iconv's own bytes must give the sentence back. This checks the expectation
            // before the command is held to it: a failure here lies with iconv's tables or the
            // sample and not with the converter.
            TIconv decoder("UTF-8", IconvName(codePage));
            EXPECT_EQ(decoder.Convert(*text), utf8);
            const std::string page = IconvName(codePage);
            // No run in this test has --force, unlike the round trip of all byte values. So these
            // sentences also show that the guard takes genuine text of each page, and of UTF-8,
            // for what -f says it is.
            int status = -1;
            EXPECT_EQ(ConvertedFile({"-f", page, "-t", "UTF-8"}, *text, status), utf8);
            EXPECT_EQ(status, 0);
            EXPECT_EQ(ConvertedFile({"-f", "UTF-8", "-t", page}, utf8, status), *text);
            EXPECT_EQ(status, 0);
            EXPECT_EQ(Filtered({"-f", page, "-t", "UTF-8", "-"}, *text, status), utf8);
            EXPECT_EQ(Filtered({"-f", "UTF-8", "-t", page, "-"}, utf8, status), *text);
            // Counts pairs of language and page, so one language can count several times. The
            // minimum after the loops keeps the test from passing with nothing compared, for
            // instance where iconv knows few of the pages.
            ++compared;
        }
    }
    // Each language in at least one page.
    EXPECT_GE(compared, 25);
}

// Joins `times` copies of the text without anything between them; zero copies give the empty
// string.
std::string Repeated(const std::string& text, std::size_t times)
{
    std::string result;
    for (std::size_t k = 0; k < times; ++k)
        result += text;
    return result;
}

const std::string LongAscii = Repeated("ASCII only\r\n", 3 * CopyPieceSize / 12);

// For LineEndsLf, 8F E0 become CF F0, the first CR LF becomes LF, the lone CR stays, the next CR
// LF becomes LF, E0 becomes F0 and the final CR stays, since no line end is added. For
// CharacterAcrossPieces, CopyPieceSize - 1 letters leave one byte in the first piece, so the two
// bytes of a Cyrillic letter fall on both sides of the border. JudgesOnlyTheFirstMegabyte takes
// its expectation from AnsiToOemStr over the whole text: converting in pieces must give the same
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Runs, ConverterFilterTest,
    testing::Values(
        TFilterCase{"DashReadsAPipe",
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
        // CR LF becomes LF; a lone CR stays, and nothing is added at the end.
        TFilterCase{"LineEndsLf",
                    {"--oem-to-ansi", "--line-ends=lf"},
                    [] { return std::string("\x8F\xE0\r\n\r\r\n\xE0\r"); },
                    true,
                    0,
                    [] { return std::string("\xCF\xF0\n\r\n\xF0\r"); },
                    ""},
        // --strict: a character without a counterpart in what the guard judges writes nothing;
        // one after it writes what came before and fails.
        TFilterCase{"StrictRefusesWithinWhatIsReadAhead",
                    {"--ansi-to-oem", "--strict"},
                    [] { return std::string("ASCII\r\n\xAB\r\n"); },
                    true,
                    1,
                    [] { return std::string(); },
                    "zqv-convert: the standard input was not converted: byte 0xAB of Windows-1251 "
                    "(character U+00AB '\u00AB') on line 2 has no counterpart in DOS 866 (--strict)\n"},
        TFilterCase{"StrictRefusesAfterWhatIsReadAhead",
                    {"--ansi-to-oem", "--strict"},
                    [] { return LongAscii + "\xAB"; },
                    false,
                    1,
                    [] { return LongAscii; },
                    "zqv-convert: the standard input was converted only in part: byte 0xAB of "
                    "Windows-1251 (character U+00AB '\u00AB') on line 262145 has no counterpart in DOS "
                    "866; the output stops before it (--strict)\n"},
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
        TFilterCase{"RefusedWritesNothing",
                    {"--ansi-to-oem", "-"},
                    [] { return Sample(RussianUtf8); },
                    true,
                    1,
                    [] { return std::string(); },
                    "zqv-convert: the standard input was not converted: it looks like UTF-8 text"},
        // The guard judges the first MiB; what comes after it streams through unjudged.
        TFilterCase{
            "JudgesOnlyTheFirstMegabyte",
            {"--ansi-to-oem"},
            [] { return LongAscii + Sample(RussianUtf8); },
            false,
            0,
            [] { return AnsiToOemStr(LongAscii + Sample(RussianUtf8), CodePagePairForLocale("ru_RU")); },
            "zqv-convert: the standard input had 403 characters without a counterpart "
            "in DOS 866"}),
    CaseTables::CaseName());

// The guard: a file that is not text of the source code page is refused with what was found and what to do,
// unless --force; the other files of the run still convert.
TCommandCase Refused(const char* name, const char* sample, const char* direction, const std::string& why)
{
    // Made a std::string first, as == between two char pointers would compare addresses. Any other
    // direction counts as --oem-to-ansi.
    const bool ansiToOem = std::string(direction) == "--ansi-to-oem";
    // b.txt is good text of the source page for this direction, so it must convert in the same run
    // in which a.txt is refused: for --ansi-to-oem from the 1251 sample to the 866 one, otherwise
    // the reverse.
    const char* source = ansiToOem ? Russian : RussianOem;
    const char* converted = ansiToOem ? RussianOem : Russian;
    // The status is 1 although b.txt converts. For a.txt the case demands the old content and
    // neither a backup nor a temporary file, so a refusal has to come before anything is created.
    // `why` continues the words "it " and must stop before the hint at --force, which is added
    // here.
    return TCommandCase{
        name,
        {{"a.txt", sample}, {"b.txt", source}},
        {direction, "@a.txt", "@b.txt"},
        1,
        "",
        "a.txt was not converted: it " + why + " (--force converts it all the same)\n",
        {{"a.txt", sample}, {"a.~tx", ""}, {"a.TMP", ""}, {"b.txt", converted}, {"b.~tx", source}}};
}

// A second instantiation of the same test: the prefix Guard keeps its names apart from those under
// Runs. The two cases of the mismatched pair belong together: the first demands the advice "use
// --code-pages 1251/866", the second follows it with the same file and must succeed. The forced
// conversions expect the untouched source in the backup, because a wrong guess by the user can
// then still be undone.
INSTANTIATE_TEST_SUITE_P(
    Guard, ConverterCommandTest,
    testing::Values(
        Refused("Koi8R", "ru-koi8r.txt", "--ansi-to-oem", "looks like KOI8-R text, not Windows-1251"),
        Refused("Utf16WithMark", "ru-utf16.txt", "--ansi-to-oem",
                "looks like UTF-16LE text, not Windows-1251"),
        Refused("Utf16WithoutMark", "ru-utf16be.txt", "--oem-to-ansi",
                "looks like UTF-16BE text, not DOS 866"),
        Refused("Utf32WithMark", "ru-utf32.txt", "--ansi-to-oem",
                "looks like UTF-32LE text, not Windows-1251"),
        Refused("Utf32WithoutMark", "ru-utf32le.txt", "--oem-to-ansi",
                "looks like UTF-32LE text, not DOS 866"),
        Refused("Binary", "ru-1251.txt.gz", "--ansi-to-oem",
                "looks like binary data, not text: it holds NUL bytes"),
        Refused("ConvertedAlreadyBack", Russian, "--oem-to-ansi",
                "looks converted already: Windows-1251 text, not DOS 866"),
        TCommandCase{"MismatchedPair",
                     {{"a.txt", Russian}},
                     {"--code-pages", "1252/437", "--ansi-to-oem", "@a.txt"},
                     1,
                     "",
                     "a.txt was not converted: it looks like Windows-1251 text, but the pair in use is "
                     "1252/437: use --code-pages 1251/866 (--force converts it all the same)\n",
                     {{"a.txt", Russian}, {"a.~tx", ""}}},
        TCommandCase{"MismatchedPairConvertsByTheAdvice",
                     {{"a.txt", Russian}},
                     {"--code-pages", "1251/866", "--ansi-to-oem", "@a.txt"},
                     0,
                     "",
                     "",
                     {{"a.txt", RussianOem}, {"a.~tx", Russian}}},
        TCommandCase{"ForceConvertsKoi8R",
                     {{"a.txt", "ru-koi8r.txt"}},
                     {"--force", "--ansi-to-oem", "@a.txt"},
                     0,
                     "",
                     "1 file had 1 character without a counterpart in DOS 866",
                     {{"a.~tx", "ru-koi8r.txt"}}},
        TCommandCase{"ForceConvertsBinary",
                     {{"a.txt", "ru-1251.txt.gz"}},
                     {"--force", "--ansi-to-oem", "@a.txt"},
                     0,
                     "",
                     "1 file had 86 characters without a counterpart in DOS 866",
                     {{"a.~tx", "ru-1251.txt.gz"}}}),
    CaseTables::CaseName());

// "Privet mir" and guillemets in 1251: the guard takes it for Russian text; DOS 866 lacks the guillemets.
const std::string RussianWithQuotes =
    "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!\r\n\xAB\xF2\xE5\xEA\xF1\xF2\xBB\r\n";
// Each guillemet, 0xAB and 0xBB, becomes a plain double quote, so the text keeps its length and
// counts 2 characters without a counterpart. The summary over a.txt and c.txt therefore speaks of
// 2 files and 4 characters. The letters have counterparts: 0xCF becomes 0x8F, and 0xF0 becomes
// 0xE0.
const std::string RussianWithQuotesOem =
    "\x8F\xE0\xA8\xA2\xA5\xE2, \xAC\xA8\xE0!\r\n\"\xE2\xA5\xAA\xE1\xE2\"\r\n";

// Like TCommandCase, but with contents in place of sample names, for texts short enough to be read
// in the table. There is no field for the standard output, because the test demands that it stays
// empty in each case.
struct TTextCommandCase
{
    const char* Name;
    // Files of the directory before the run: name -> content.
    std::map<std::string, std::string> Before;
    // Follows the same rule as in TCommandCase: a leading "@" stands for a file of the directory.
    std::vector<std::string> Arguments;
    int Status;
    // Text that the standard error contains, "{dir}" standing for the directory; an empty one must stay
    // empty.
    std::string Err;
    // Files afterwards: name -> content, or std::nullopt where no file may be.
    std::map<std::string, std::optional<std::string>> After;
};

class ConverterTextTest : public RussianPairTest, public testing::WithParamInterface<TTextCommandCase>
{
};

// --line-ends, --strict and what the command says of characters without a counterpart.
TEST_P(ConverterTextTest, StatusMessagesAndFiles)
{
    const TTextCommandCase& c = GetParam();
    TTempDir dir;
    for (const auto& [name, content] : c.Before)
        WriteFileBytes(dir.Path(name), content);
    std::vector<std::string> arguments;
    for (const std::string& argument : c.Arguments)
        arguments.push_back(argument[0] == '@' ? dir.Path(argument.substr(1)) : argument);
    std::ostringstream out, err;
    EXPECT_EQ(RunCommand(arguments, out, err, false), c.Status);
    EXPECT_EQ(out.str(), "");
    ExpectText(err.str(), c.Err, dir.Dir(), "standard error");
    // As with TCommandCase, a name that is not listed is not examined; VerboseCountsPerFile, for
    // example, checks the content of a.txt and leaves b.txt to the message.
    for (const auto& [name, content] : c.After) {
        SCOPED_TRACE(name);
        // Both sides are optionals, so one comparison covers both demands: std::nullopt equals
        // only a file that cannot be read, and a content equals only a file with exactly these
        // bytes. An empty file and a missing one stay distinct.
        EXPECT_EQ(ReadFileBytes(dir.Path(name)), content);
    }
}

// LineEndsLf turns "a\r\nb\nc\rd\r\ne" into "a\nb\nc\rd\ne": both CR LF lose their CR, the lone CR
// stays and the last line gains nothing. With crlf, "a\r\nb\nc" becomes "a\r\nb\nc\r\n": the LF in
// the middle stays as it is and only the last line is completed. In the strict case the older
// backup "earlier" must survive, so the refusal has to precede the replacement of the backup. A
// message for a single-byte page names the byte and the character, one for UTF-8 only the
// character.
INSTANTIATE_TEST_SUITE_P(
    Runs, ConverterTextTest,
    testing::Values(
        TTextCommandCase{"LineEndsLf",
                         {{"a.txt", "a\r\nb\nc\rd\r\ne"}},
                         {"--line-ends=lf", "--ansi-to-oem", "@a.txt"},
                         0,
                         "",
                         {{"a.txt", "a\nb\nc\rd\ne"}, {"a.~tx", "a\r\nb\nc\rd\r\ne"}}},
        TTextCommandCase{"LineEndsLfAsASeparateValue",
                         {{"a.txt", "a\r\n"}},
                         {"--line-ends", "lf", "--oem-to-ansi", "@a.txt"},
                         0,
                         "",
                         {{"a.txt", "a\n"}}},
        TTextCommandCase{"LineEndsCrLfAsWithout",
                         {{"a.txt", "a\r\nb\nc"}},
                         {"--line-ends=crlf", "--ansi-to-oem", "@a.txt"},
                         0,
                         "",
                         {{"a.txt", "a\r\nb\nc\r\n"}}},
        TTextCommandCase{"LineEndsUnknown",
                         {{"a.txt", "a\r\n"}},
                         {"--line-ends=foo", "--ansi-to-oem", "@a.txt"},
                         2,
                         "zqv-convert: --line-ends takes crlf or lf, not 'foo'\nTry 'zqv-convert --help'.\n",
                         {{"a.txt", "a\r\n"}, {"a.~tx", std::nullopt}}},
        TTextCommandCase{"RestoreTakesNoLineEnds",
                         {{"a.txt", "a\n"}, {"a.~tx", "a\r\n"}},
                         {"--restore", "--line-ends=lf", "@a.txt"},
                         2,
                         "--restore takes no option but --quiet or --verbose",
                         {{"a.txt", "a\n"}}},
        TTextCommandCase{"RestoreTakesNoStrict",
                         {{"a.txt", "a\n"}, {"a.~tx", "a\r\n"}},
                         {"--restore", "--strict", "@a.txt"},
                         2,
                         "--restore takes no option but --quiet or --verbose",
                         {{"a.txt", "a\n"}}},
        // Converting again would change nothing, but would replace the CR LF original in the backup.
        TTextCommandCase{"ConvertedWithLfIsNotConvertedAgain",
                         {{"a.txt", "one\ntwo\n"}, {"a.~tx", "one\r\ntwo\r\n"}},
                         {"--line-ends=lf", "--ansi-to-oem", "@a.txt"},
                         1,
                         "is already converted from its backup",
                         {{"a.txt", "one\ntwo\n"}, {"a.~tx", "one\r\ntwo\r\n"}}},
        TTextCommandCase{
            "VerboseCountsPerFile",
            {{"a.txt", RussianWithQuotes}, {"b.txt", "ASCII\r\n"}},
            {"-v", "--ansi-to-oem", "@a.txt", "@b.txt"},
            0,
            "zqv-convert: {dir}/a.txt converted from Windows-1251 to DOS 866; backup {dir}/a.~tx; 2 "
            "characters without a counterpart became a look-alike or \"?\"\nzqv-convert: {dir}/b.txt "
            "converted from Windows-1251 to DOS 866; backup {dir}/b.~tx\n",
            {{"a.txt", RussianWithQuotesOem}}},
        TTextCommandCase{
            "SummaryWithoutVerbose",
            {{"a.txt", RussianWithQuotes}, {"b.txt", "ASCII\r\n"}, {"c.txt", RussianWithQuotes}},
            {"--ansi-to-oem", "@a.txt", "@b.txt", "@c.txt"},
            0,
            "zqv-convert: 2 files had 4 characters without a counterpart in DOS 866, written as a "
            "look-alike or \"?\" (-v names the files; --strict refuses such text)\n",
            {{"a.txt", RussianWithQuotesOem}, {"c.txt", RussianWithQuotesOem}}},
        TTextCommandCase{"QuietSaysNothing",
                         {{"a.txt", RussianWithQuotes}},
                         {"-q", "--ansi-to-oem", "@a.txt"},
                         0,
                         "",
                         {{"a.txt", RussianWithQuotesOem}}},
        TTextCommandCase{
            "StrictRefusesOneFileAndConvertsTheOthers",
            {{"a.txt", RussianWithQuotes}, {"a.~tx", "earlier"}, {"b.txt", "ASCII\r\n"}},
            {"--strict", "--line-ends=lf", "--ansi-to-oem", "@a.txt", "@b.txt"},
            1,
            "zqv-convert: {dir}/a.txt was not converted: byte 0xAB of Windows-1251 (character U+00AB "
            "'\u00AB') on line 2 has no counterpart in DOS 866 (--strict)\n",
            {{"a.txt", RussianWithQuotes},
             {"a.~tx", "earlier"},
             {"a.TMP", std::nullopt},
             {"b.txt", "ASCII\n"}}},
        TTextCommandCase{"StrictUtf8NamesTheCharacter",
                         {{"a.txt", "a \u2260 b\n"}},
                         {"--code-pages", "UTF-8/437", "--strict", "--ansi-to-oem", "@a.txt"},
                         1,
                         "a.txt was not converted: character U+2260 '\u2260' on line 1 has no counterpart in "
                         "DOS 437 (--strict)\n",
                         {{"a.txt", "a \u2260 b\n"}, {"a.~tx", std::nullopt}}},
        TTextCommandCase{
            "StrictDryRun",
            {{"a.txt", RussianWithQuotes}},
            {"--strict", "--dry-run", "--ansi-to-oem", "@a.txt"},
            1,
            "a.txt would not be converted: byte 0xAB of Windows-1251 (character U+00AB '\u00AB') "
            "on line 2 has no counterpart in DOS 866 (--strict)\n",
            {{"a.txt", RussianWithQuotes}, {"a.~tx", std::nullopt}}}),
    CaseTables::CaseName());

// Ctrl+C: the conversion under way stops and removes its temporary file; no later file is touched.
TEST(ConverterStopTest, LeavesEveryFileAsItWas)
{
    TTempDir dir;
    for (const char* name : {"a.txt", "b.txt"})
        WriteFileBytes(dir.Path(name), Sample(Russian));
    std::ostringstream out, err;
    // The flag is already set when the command begins, so it gives up before the first file, names
    // that file in its message and fails with 1.
    EXPECT_EQ(RunCommand({"--ansi-to-oem", dir.Path("a.txt"), dir.Path("b.txt")}, out, err, true), 1);
    EXPECT_EQ(err.str(), "zqv-convert: stopped before " + dir.Path("a.txt") +
                             "; it and the files after it were left as they were\n");
    // Two entries are the two text files themselves. A backup or a temporary file of either would
    // make it three or more.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Dir()), {}), 2);
    EXPECT_EQ(ReadFileBytes(dir.Path("a.txt")), Sample(Russian));
}

// Where the command prints a failure, it adds the system's reason to the message that the window shows.
struct TReasonCase
{
    const char* Name;
    // Puts under `path` what makes it fail; answers a descriptor to keep open during the run, or -1.
    std::function<int(const std::string& path)> Prepare;
    // What the message says after "zqv-convert: "; "{file}" stands for the file, "{temporary}" for its
    // temporary name.
    std::string Message;
};

class ConverterReasonTest : public RussianPairTest, public testing::WithParamInterface<TReasonCase>
{
protected:
    // Ends the hook that a case's preparation installs (FailOperation).
    const TFaultHook FFaults;
};

// Fails every operation `operation` on the file with the errno value `error`.
int FailOperation(const std::string& path, TFileOperation operation, int error)
{
    // The file is written before the hook is installed, so a hook that fails Open or Create cannot
    // get in the way of the preparation.
    WriteFileBytes(path, Sample(Russian));
    // The hook looks at the kind of operation and not at the file name, so it fails that operation
    // on whatever file the command uses; for the others it answers 0 and they go on. The values
    // are captured by copy because the hook is called after this function has returned.
    SetFileFaultHook(
        [operation, error](TFileOperation op, const AnsiString&) { return op == operation ? error : 0; });
    // The hook needs no descriptor held open, so there is nothing for the test to close.
    return -1;
}

TEST_P(ConverterReasonTest, MessageAddsTheSystemsReason)
{
    const TReasonCase& c = GetParam();
    TTempDir dir;
    const std::string path = dir.Path("a.txt");
    // The message is compared whole, with its program name and line end, and not searched for as
    // ExpectText does. A second message or a missing reason from the system therefore fails the
    // test.
    std::string expected = "zqv-convert: " + c.Message + "\n";
    // Replaces the first occurrence of each key, so a message may name the file and the temporary
    // file once each. The type of the first pair is written out because none can be deduced from
    // the bare braces of the second.
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"{file}", path}, {"{temporary}", dir.Path("a.TMP")}})
        if (const std::size_t at = expected.find(key); at != std::string::npos)
            expected.replace(at, key.size(), value);
    // Prepared once for both runs. The conversion goes first and has to fail without changing
    // anything, so the dry run after it meets the same file, the same hook and the same lock.
    const int held = c.Prepare(path);
    // The preview meets the same failure, also where the temporary file could not be made (it tries to make
    // one that has no name), and reports it the same way.
    for (const bool dryRun : {false, true}) {
        SCOPED_TRACE(dryRun ? "--dry-run" : "conversion");
        std::vector<std::string> arguments = {"--ansi-to-oem", path};
        if (dryRun)
            arguments.insert(arguments.begin(), "--dry-run");
        std::ostringstream out, err;
        EXPECT_EQ(RunCommand(arguments, out, err, false), 1);
        EXPECT_EQ(err.str(), expected);
    }
    // Closed only after both runs: closing the descriptor gives up the lock that
    // HeldByAnotherConversion depends on.
    if (held >= 0)
        close(held);
    // Neither the failed conversion nor the dry run may leave a backup or a temporary file. This
    // also covers the case in which creating the temporary file is what fails.
    EXPECT_FALSE(ReadFileBytes(dir.Path("a.~tx")));
    EXPECT_FALSE(ReadFileBytes(dir.Path("a.TMP")));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ConverterReasonTest,
    testing::Values(TReasonCase{"Missing", [](const std::string&) { return -1; },
                                "Cannot open file {file}: No such file or directory"},
                    TReasonCase{"Directory",
                                [](const std::string& path) {
                                    // Reading a directory fails only after some ways of opening it
                                    // have succeeded; the message must blame the opening either
                                    // way, and no text in the file is needed for that.
                                    mkdir(path.c_str(), 0700);
                                    return -1;
                                },
                                "Cannot open file {file}: Is a directory"},
                    TReasonCase{"Fifo",
                                [](const std::string& path) {
                                    // A FIFO without a writer makes an ordinary open for reading
                                    // wait. The case ends only if the command does not wait there
                                    // but finds out what kind of file it has and refuses it.
                                    mkfifo(path.c_str(), 0600);
                                    return -1;
                                },
                                "Cannot open file {file}: Not a regular file"},
                    // Root reads any file: the refusal comes through the fault seam, as the system gives it.
                    TReasonCase{"NoPermission",
                                [](const std::string& path) {
                                    return FailOperation(path, TFileOperation::Open, EACCES);
                                },
                                "Cannot open file {file}: Permission denied"},
                    TReasonCase{"HeldByAnotherConversion",
                                [](const std::string& path) {
                                    WriteFileBytes(path, Sample(Russian));
                                    // O_CLOEXEC keeps the descriptor, and with it the lock, from
                                    // being inherited by a program that this process starts.
                                    const int held = open(path.c_str(), O_RDONLY | O_CLOEXEC);
                                    // flock ties the lock to this opening of the file, so it
                                    // conflicts with another opening even within one process, and
                                    // the command running here finds the file held. A record lock
                                    // set by fcntl belongs to the process and would not conflict.
                                    flock(held, LOCK_EX);
                                    return held;
                                },
                                "Cannot open file {file}: Held by another conversion"},
                    TReasonCase{"ReadOnlyFileSystem",
                                [](const std::string& path) {
                                    // The failure is set for creating and not for opening, so the
                                    // source is read normally and the message names a.TMP, the
                                    // file that could not be made.
                                    return FailOperation(path, TFileOperation::Create, EROFS);
                                },
                                "Cannot create file {temporary}: Read-only file system"}),
    CaseTables::CaseName());

// -k and --keep-date give the converted file the original's access and modification times, as they were
// before the conversion read it; without them it has the time of the conversion. The backup is the original
// file and keeps its time either way.
TEST_F(RussianPairTest, KeepDateKeepsTheTimes)
{
    // The odd nanoseconds matter: if the times were copied with microseconds only, 123456789 would
    // come back as 123456000 and the comparison would fail.
    const timespec old = {978307200, 123456789};   // 2001-01-01
    // With the usual relatime mounting on Linux, a read moves the access time when that time is
    // not later than the modification time. Being a year earlier, it does move, so the test
    // notices a conversion that notes the times only after it has read the file.
    const timespec older = {946684800, 987654321}; // 2000-01-01, before the modification: a read moves it
    // "-kv" shows that the letter also works in a group of short options. The empty list is the
    // run without the option, for which the comparisons below expect the opposite. Its first
    // element names the type, which bare braces alone do not supply.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-k"}, {"--keep-date"}, {"-kv"}, {}}) {
        const bool keep = !options.empty();
        SCOPED_TRACE(keep ? options[0] : "no option");
        TTempDir dir;
        const std::string path = dir.Path("a.txt");
        WriteFileBytes(path, Sample(Russian));
        // utimensat takes the access time first and the modification time second; swapped, the
        // access time would be the later one and a read might leave it alone.
        const timespec times[2] = {older, old};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"--ansi-to-oem", path});
        std::ostringstream out, err;
        ASSERT_EQ(RunCommand(arguments, out, err, false), 0) << err.str();
        // Looked at before it is read, which may move its access time.
        struct stat converted, backup;
        ASSERT_EQ(stat(path.c_str(), &converted), 0);
        ASSERT_EQ(stat(dir.Path("a.~tx").c_str(), &backup), 0);
        EXPECT_EQ(ReadFileBytes(path), Sample(RussianOem));
        // Compared with `keep` and not simply expected: with the option both parts must equal the
        // old time, and without it the whole must differ, so an always-kept date fails too. The
        // access time is treated the same way.
        EXPECT_EQ(converted.st_mtim.tv_sec == old.tv_sec && converted.st_mtim.tv_nsec == old.tv_nsec, keep);
        EXPECT_EQ(converted.st_atim.tv_sec == older.tv_sec && converted.st_atim.tv_nsec == older.tv_nsec,
                  keep);
        // The backup must show the old modification time with and without the option. That holds
        // as long as the original is renamed to a.~tx; a copy made by the run would carry the time
        // of the run.
        EXPECT_EQ(backup.st_mtim.tv_sec, old.tv_sec);
    }
}

TEST(ConverterHelpTest, FitsEightyColumns)
{
    std::ostringstream out, err;
    // Ends the test at once if the help fails, as there would be no text worth measuring.
    ASSERT_EQ(RunCommand({"--help"}, out, err, false), 0);
    std::istringstream help(out.str());
    // Counts the lines because the loop alone would accept an empty help text. size() counts
    // bytes, which are columns as long as the text is ASCII.
    int lines = 0;
    for (std::string line; std::getline(help, line); ++lines)
        EXPECT_LE(line.size(), 80u) << line;
    EXPECT_GT(lines, 20);
}

// Runs the zqv-convert program with its standard output and error as given ("full": /dev/full, "closed",
// else the file of that name) and answers its wait status; `whileRunning`, where given, receives its
// process id before the wait.
int RunProgram(std::vector<std::string> arguments, const std::string& output, const std::string& errors,
               const std::function<void(pid_t)>& whileRunning = {})
{
    // The path of the program goes first, as its own argument 0; unlike RunCommand, nothing here
    // runs inside the test's process.
    arguments.insert(arguments.begin(), ZQV_CONVERT_PROGRAM);
    // Only "full" is translated; "closed" and file names go on to StartProcess as they are.
    // Opening /dev/full succeeds and each write to it fails with "No space left on device", so it
    // stands in for a full disk.
    const auto target = [](const std::string& name) { return name == "full" ? "/dev/full" : name; };
    const pid_t child = StartProcess(arguments, target(output), target(errors));
    // Runs before the wait: until the child is collected its process id cannot go to another
    // process, so a signal sent from here reaches this child or, if it has ended, nobody.
    if (whileRunning)
        whileRunning(child);
    int status;
    waitpid(child, &status, 0);
    // This is the raw wait status and not the exit status. Callers must test WIFEXITED before they
    // use WEXITSTATUS, since a process killed by a signal has no exit status.
    return status;
}

// Output that cannot be written fails the run; output that is never written cannot.
struct TOutputCase
{
    const char* Name;
    std::vector<std::string> Arguments; // "@a.txt" names the file, a windows-1251 text
    const char* Output;                 // "full", "closed" or "/dev/null"
    const char* Errors;
    // The exit status that is expected once the wait status has been decoded.
    int Status;
    // Whether a.txt has been converted afterwards, which is independent of Status: with -v to a
    // full disk the message is lost and the run fails with 1, yet the file is converted and has
    // its backup.
    bool Converted;
};

class ConverterOutputTest : public RussianPairTest, public testing::WithParamInterface<TOutputCase>
{
};

TEST_P(ConverterOutputTest, WriteErrorsFailTheRun)
{
    const TOutputCase& c = GetParam();
    TTempDir dir;
    WriteFileBytes(dir.Path("a.txt"), Sample(Russian));
    std::vector<std::string> arguments;
    for (const std::string& argument : c.Arguments)
        arguments.push_back(argument[0] == '@' ? dir.Path(argument.substr(1)) : argument);
    const int status = RunProgram(arguments, c.Output, c.Errors);
    // A child that died of a signal ends the test here, before an exit status is read from a wait
    // status that holds none.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), c.Status);
    // A descriptor left closed is not taken by a file of the conversion: nothing meant for it lands there.
    EXPECT_EQ(ReadFileBytes(dir.Path("a.txt")), Sample(c.Converted ? RussianOem : Russian));
    // An unconverted file must have no backup at all, a converted one a backup with the old bytes.
    // Both sides are optionals, so the missing file compares equal to std::nullopt.
    EXPECT_EQ(ReadFileBytes(dir.Path("a.~tx")),
              c.Converted ? std::optional<std::string>(Sample(Russian)) : std::nullopt);
}

// The rows pair what is written with where it goes. Help, version and dry-run text are the result
// of the run, so losing them gives 1. A quiet dry run and a plain conversion have nothing to say,
// so a full or closed stream does them no harm and they give 0. HelpWithErrorsClosed gives 0 as
// well, because the closed stream is not the one that the help goes to.
INSTANTIATE_TEST_SUITE_P(
    Streams, ConverterOutputTest,
    testing::Values(
        TOutputCase{"HelpToAFullDisk", {"--help"}, "full", "/dev/null", 1, false},
        TOutputCase{"HelpToAClosedOutput", {"--help"}, "closed", "/dev/null", 1, false},
        TOutputCase{"VersionToAFullDisk", {"--version"}, "full", "/dev/null", 1, false},
        TOutputCase{
            "DryRunToAFullDisk", {"--dry-run", "--ansi-to-oem", "@a.txt"}, "full", "/dev/null", 1, false},
        TOutputCase{
            "DryRunToAClosedOutput", {"--dry-run", "--ansi-to-oem", "@a.txt"}, "closed", "closed", 1, false},
        TOutputCase{"QuietDryRunWritesNothing",
                    {"-q", "--dry-run", "--ansi-to-oem", "@a.txt"},
                    "full",
                    "full",
                    0,
                    false},
        TOutputCase{"ConversionWithBothClosed", {"--ansi-to-oem", "@a.txt"}, "closed", "closed", 0, true},
        TOutputCase{"VerboseToAFullDisk", {"-v", "--ansi-to-oem", "@a.txt"}, "/dev/null", "full", 1, true},
        TOutputCase{"HelpWithErrorsClosed", {"--help"}, "/dev/null", "closed", 0, false}),
    CaseTables::CaseName());

// A real signal to a real process in the middle of a large file: the file is left whole and as it was, or
// (when the signal came after the renames had begun) finished, and no temporary file stays behind.
struct TSignalCase
{
    const char* Name;
    int Signal;
    // Chooses both the command line and the sign that the work has begun: in a dry run the open
    // input file, otherwise the temporary file.
    bool DryRun;
    bool Ascii; // all ASCII: the encoding guess reads the whole file
};

class ConverterSignalTest : public RussianPairTest, public testing::WithParamInterface<TSignalCase>
{
};

// True when the process holds the file open.
bool HoldsFile(pid_t process, const std::string& path)
{
    // With an error_code, a process that has ended in the meantime gives an empty listing and the
    // answer false, where the other overload would throw.
    std::error_code error;
    // The links under /proc/<pid>/fd show resolved paths. Without canonical, a temporary directory
    // reached through a symbolic link would match none of them, and the test would wait until the
    // process had ended.
    const std::filesystem::path file = std::filesystem::canonical(path, error);
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/fd", error))
        if (std::filesystem::read_symlink(entry.path(), error) == file)
            return true;
    return false;
}

// True until the process ends; it is left for the caller to collect.
bool Running(pid_t process)
{
    // Zeroed first: with WNOHANG, waitid also returns 0 when the child has not ended, and then
    // si_pid is 0. A child that has ended puts its process id there.
    siginfo_t info = {};
    // WNOWAIT leaves the ended child uncollected. Without it, the waitpid in RunProgram would find
    // no child and the exit status would be lost.
    return waitid(P_PID, static_cast<id_t>(process), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

TEST_P(ConverterSignalTest, StopsCleanly)
{
    const TSignalCase& c = GetParam();
    TTempDir dir;
    const std::string path = dir.Path("a.txt");
    // 62 letters and CR LF make 64 bytes, so the ASCII text comes to 262144 lines. The Russian
    // sample of 686 bytes is taken 24457 times, as whole copies, until the size passes 16 MiB.
    const std::string line = c.Ascii ? std::string(62, 'a') + "\r\n" : Sample(Russian);
    std::string content;
    // The size gives the process work for long enough that the signal usually arrives in the
    // middle. The branches after the run still allow for one that comes too late.
    while (content.size() < 16 * 1024 * 1024)
        content += line;
    WriteFileBytes(path, content);
    const std::vector<std::string> arguments =
        c.DryRun ? std::vector<std::string>{"--dry-run", "--ansi-to-oem", path}
                 : std::vector<std::string>{"--ansi-to-oem", path};
    // The standard error goes to a file in the test's directory, because the outcome has to be
    // told from the message as well as from the status.
    const int status = RunProgram(arguments, "/dev/null", dir.Path("errors"), [&](pid_t child) {
        // Once the file is open, or its copy begun, the handlers are in place and the work is under way.
        struct stat temporary;
        // Running ends the wait if the process finishes before its sign was seen; the loop would
        // otherwise go on for ever. A signal sent before this point could come before the handlers
        // are installed and would kill the process. The pause of 200 microseconds is short against
        // the conversion of 16 MiB.
        while (!(c.DryRun ? HoldsFile(child, path) : lstat(dir.Path("a.TMP").c_str(), &temporary) == 0) &&
               Running(child))
            usleep(200);
        // If the process has just ended, the signal does nothing: it is not yet collected, so its
        // id is still its own.
        kill(child, c.Signal);
    });
    // The signals used here end a process by default, so a normal exit shows that the command
    // handled the signal itself.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    // Checked for each outcome, before they are told apart: whether stopped, finished late or
    // finished in time, no a.TMP may remain.
    EXPECT_FALSE(ReadFileBytes(dir.Path("a.TMP")));
    const std::string errors = *ReadFileBytes(dir.Path("errors"));
    const bool finishedFirst =
        errors.find("stopped; the files already under way were finished first") != std::string::npos;
    // Status 1 without the message of late finishing means that the run was stopped in time: the
    // file has its old bytes and there is no backup. The other two branches cover a stop that came
    // once the file was being put in place, and a run that ended with 0 despite the signal.
    if (WEXITSTATUS(status) == 1 && !finishedFirst) {
        EXPECT_NE(errors.find("stopped; " + path + " and the files after it were left as they were"),
                  std::string::npos)
            << errors;
        // EXPECT_TRUE around == keeps a failure from printing two texts of 16 MiB each, which
        // EXPECT_EQ would do.
        EXPECT_TRUE(ReadFileBytes(path) == content);
        EXPECT_FALSE(ReadFileBytes(dir.Path("a.~tx")));
    } else if (finishedFirst) {
        // The stop came once the file was being put in place: it is finished, and the run says so.
        EXPECT_EQ(WEXITSTATUS(status), 1);
        // After a finished conversion the old content must be in the backup; a dry run makes none,
        // so the file itself must still hold it.
        EXPECT_TRUE(ReadFileBytes(c.DryRun ? path : dir.Path("a.~tx")) == content);
    } else {
        // The process had finished its work before the signal could stop it, which is a success: a
        // conversion leaves its backup, a dry run the unchanged file.
        EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
        EXPECT_TRUE(ReadFileBytes(c.DryRun ? path : dir.Path("a.~tx")) == content);
    }
}

// Eight signals are tried against a conversion. Two more rows use a dry run: one with the Russian
// text, and one with ASCII, where the guess has to read to the end and the stop must take effect
// inside it.
INSTANTIATE_TEST_SUITE_P(Signals, ConverterSignalTest,
                         testing::Values(TSignalCase{"Hangup", SIGHUP, false, false},
                                         TSignalCase{"Quit", SIGQUIT, false, false},
                                         TSignalCase{"User1", SIGUSR1, false, false},
                                         TSignalCase{"User2", SIGUSR2, false, false},
                                         TSignalCase{"Alarm", SIGALRM, false, false},
                                         TSignalCase{"BrokenPipe", SIGPIPE, false, false},
                                         TSignalCase{"Interrupt", SIGINT, false, false},
                                         TSignalCase{"Terminate", SIGTERM, false, false},
                                         TSignalCase{"HangupInTheDryRun", SIGHUP, true, false},
                                         TSignalCase{"InterruptInTheGuess", SIGINT, true, true}),
                         CaseTables::CaseName());

} // namespace

namespace {

// Sets the variable itself and does not derive from RussianPairTest, because TestWithParam already
// contains a testing::Test. The effect is the same: the pair 1251/866 for each test, removed
// afterwards.
class TreeCaseTest : public testing::TestWithParam<TreeCases::TTreeCase>
{
protected:
    void SetUp() override { setenv("ZQV_CODE_PAGES", "1251/866", 1); }
    void TearDown() override { unsetenv("ZQV_CODE_PAGES"); }
};

// One zqv-convert run over the names of the tree: its status, its one message, and what stands under
// every name afterwards.
TEST_P(TreeCaseTest, StatusMessageAndEveryName)
{
    const TreeCases::TTreeCase& c = GetParam();
    // Lays out the files and links of the case. It has to stay alive until the last comparison,
    // since `root` below is a reference into it.
    const TreeCases::TTree tree(c);
    // Some trees cannot be arranged everywhere; such a case is reported as skipped with its
    // reason, and the command is not run on a tree that is incomplete.
    if (!tree.Arranged.SkipReason.empty())
        GTEST_SKIP() << tree.Arranged.SkipReason;
    const std::string& root = tree.Root;
    // --force takes the guard out of these cases, so what decides them is the kind of name and not
    // what the text looks like. It is left out with --restore, which rejects it with status 2.
    std::vector<std::string> arguments = c.Restore ? std::vector<std::string>{"--restore"}
                                                   : std::vector<std::string>{"--ansi-to-oem", "--force"};
    if (c.Follow)
        arguments.push_back("--follow");
    // The name is joined to the root without a separator, so one of the two has to bring the "/".
    for (const std::string& name : c.Files)
        arguments.push_back(root + name);
    std::ostringstream out, err;
    // The message decides the status: a case without one must succeed in silence, a case with one
    // must fail with 1. The text is then compared whole, so a second message from another file of
    // the run would be noticed.
    EXPECT_EQ(RunCommand(arguments, out, err, false), c.Message.empty() ? 0 : 1);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(),
              c.Message.empty() ? "" : "zqv-convert: " + TreeCases::Expand(c.Message, root) + "\n");
    // Looks at the names of the tree after the run whether it succeeded or failed, because the
    // checks before it do not end the test.
    TreeCases::ExpectEveryName(c, root);
}

INSTANTIATE_TEST_SUITE_P(Trees, TreeCaseTest, testing::ValuesIn(TreeCases::Cases()), CaseTables::CaseName());

} // namespace
