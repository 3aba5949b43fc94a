#include "converter/ConverterCommand.h"

#include "converter/StandardInput.h"
#include "engine/ConversionJob.h"
#include "platform/runtime/Classes.h"
#include "platform/runtime/SysUtils.h"
#include "zqv_version.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <getopt.h>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr char ProgramName[] = "zqv-convert";

// Every line fits a terminal of 80 columns.
constexpr char HelpText[] = R"(Usage: zqv-convert [OPTION]... --ansi-to-oem|--oem-to-ansi FILE...
       zqv-convert [OPTION]... -f FROM -t TO FILE...
       zqv-convert [OPTION]... --ansi-to-oem|--oem-to-ansi [-]
       zqv-convert [-q|-v] --restore FILE...
       zqv-convert -l
Converts text files in place between the ANSI code page of Windows programs and
the OEM code page of DOS and console programs, line by line. Each file's old
content stays beside it as its backup (readme.txt -> readme.~tx,
main.pas -> main.~pa, README -> README.~); an older backup is replaced.

      --ansi-to-oem      convert from the ANSI code page (such as Windows-1251)
                         to the OEM one (such as DOS 866)
      --oem-to-ansi      convert from the OEM code page to the ANSI one
      --code-pages ANSI/OEM
                         the code-page pair, such as 1251/866, or with UTF-8
                         on either side, 1251/UTF-8 or UTF-8/866; without it
                         the variable ZQV_CODE_PAGES, else the pair of the
                         locale (LC_ALL, LC_CTYPE, LANG)
  -f, --from-code=NAME   convert from this encoding, named as iconv names it
                         (CP1251, WINDOWS-1251, 1251, IBM866, UTF-8...)
  -t, --to-code=NAME     convert to this encoding: -f and -t together choose
                         the pair and the direction; --code-pages and
                         --ansi-to-oem or --oem-to-ansi beside them must agree
  -l, --list             list the encodings -f and -t know, with their names
                         and the pairs they stand in, and exit
  -k, --keep-date        give the converted file the access and modification
                         times of the original
      --dry-run          change nothing; print for each file its backup name,
                         its lines and bytes, how many characters have no
                         counterpart (they become a look-alike or "?"), and
                         the encoding its text looks like
      --force            also convert a file that does not look like text of
                         the source code page, or that is the conversion of
                         its backup already
      --follow           convert the file a symbolic link leads to, in its
                         own place (backup beside it, the link left as it
                         is); without it a link is not converted
      --restore          put each file's backup back under the file's name in
                         one step; the file's present content (the converted
                         text) takes the backup's name, so nothing is lost and
                         a second --restore undoes the first
  -q, --quiet            print nothing but errors
  -v, --verbose          name each file converted or restored and its backup
  -h, --help             show this help and exit
      --version          show the version and exit

A line ends at CR LF only, and every line is written with CR LF: a file that
does not end with CR LF gains one at its end, also a file of ASCII characters
only, whose other bytes stay as they are. Before converting, the file's text is
looked at: binary data, UTF-8, UTF-16 or UTF-32, text in a code page of another
pair or in KOI8-R, ISO-8859-x or a Mac code page, and text that looks converted
already are refused, saying what was found and what to do, unless --force is
given. UTF-8 text is composed (NFC) before it is mapped; a character the page
lacks becomes a letter and a combining mark where the page has both (1258's
tones), else a form that says the same ("!=", "<=", "..."), a look-alike or
"?". A file that is exactly the conversion of its backup in the direction asked
is not converted again unless --force is given: its original would be in no
file. A UTF-8 byte-order mark that begins the text is dropped; none is added.
A file of several names (hard links) is converted under the name given; its
other names keep the old content.

With the file name - (or no file while the standard input is not a terminal),
the standard input is converted to the standard output, with no backup; the
guard judges its first MiB, and when it is refused, nothing is written. A file
whose name begins with - is named after -- or as ./-name.

Examples:
  zqv-convert -f CP1251 -t UTF-8 *.txt
                         a folder of Windows-1251 files to UTF-8
  find docs -name '*.txt' -exec zqv-convert -f CP1251 -t UTF-8 {} +
                         the same for a whole tree
  zqv-convert -f UTF-8 -t CP1251 report.txt
                         UTF-8 back to Windows-1251 for an old program
  zqv-convert -l         the encodings and the pairs they form

Messages go to the standard error. Exit status: 0 every file done; 1 a file
failed or was refused, or with --dry-run would be (the other files are still
done), the run was interrupted (the file being converted is left as it was), or
the output could not be written; 2 wrong usage (nothing done).
)";

class EUsageError : public Exception
{
public:
    using Exception::Exception;
};

enum class TMode { Convert, Restore };

// How much the command says besides its errors.
enum class TVerbosity { Quiet, Normal, Verbose };

struct TOptions
{
    TMode Mode = TMode::Convert;
    int Direction = 0; // 1: ANSI to OEM, -1: OEM to ANSI, 0: not given
    AnsiString CodePages;
    AnsiString FromCode; // -f, as iconv names encodings
    AnsiString ToCode;   // -t
    // The pair -f and -t chose; null without them.
    const TCodePagePair* Pair = nullptr;
    bool List = false;
    bool DryRun = false;
    bool Force = false;
    bool Follow = false;
    bool KeepDate = false;
    TVerbosity Verbosity = TVerbosity::Normal;
    bool Help = false;
    bool Version = false;
    std::vector<AnsiString> Files;
};

enum : int {
    OptionAnsiToOem = 256,
    OptionOemToAnsi,
    OptionCodePages,
    OptionDryRun,
    OptionForce,
    OptionFollow,
    OptionRestore,
    OptionVersion
};

// The short options, after a ":" that has getopt tell a missing value apart.
const char* const ShortOptions = ":f:hklqt:v";

// The file name that stands for the standard input.
const AnsiString StandardInputName = "-";

// Sets the pair and direction that -f and -t name. --code-pages and --ansi-to-oem or --oem-to-ansi may
// stand beside them where they say the same: a script that names both ways stays right.
void ChooseByEncodings(TOptions& options)
{
    if (options.FromCode.empty() || options.ToCode.empty())
        throw EUsageError("-f (--from-code) and -t (--to-code) go together");
    TPairDirection chosen = ChooseCodePagesByEncodings(options.FromCode, options.ToCode);
    const unsigned short source = chosen.AnsiToOem ? chosen.Pair->Ansi : chosen.Pair->Oem;
    const unsigned short target = chosen.AnsiToOem ? chosen.Pair->Oem : chosen.Pair->Ansi;
    const AnsiString names = "-f " + options.FromCode + " -t " + options.ToCode;
    if (!options.CodePages.empty()) {
        const TCodePagePair& named = ParseCodePagePair(options.CodePages);
        if (named.Ansi == source && named.Oem == target)
            chosen = {&named, true};
        else if (named.Oem == source && named.Ansi == target)
            chosen = {&named, false};
        else
            throw EUsageError(names + " and --code-pages " + options.CodePages + " disagree");
    }
    // A page paired with itself converts alike both ways.
    if (options.Direction != 0 && (options.Direction > 0) != chosen.AnsiToOem && source != target)
        throw EUsageError(names + " and " + (options.Direction > 0 ? "--ansi-to-oem" : "--oem-to-ansi") +
                          " disagree");
    options.Pair = chosen.Pair;
    if (options.Direction == 0)
        options.Direction = chosen.AnsiToOem ? 1 : -1;
}

// The encodings -f and -t take, one line each: the names of each, then the pairs it stands in.
void PrintEncodings(std::ostream& out)
{
    for (const unsigned short codePage : EncodingCodePages()) {
        AnsiString line;
        for (const AnsiString& name : EncodingNames(codePage))
            line += (line.empty() ? "" : ", ") + name;
        line += ":";
        for (const TCodePagePair& pair : CodePagePairs())
            if (pair.Ansi == codePage || pair.Oem == codePage)
                line += " " + CodePagePairText(pair);
        out << line << '\n';
    }
}

// `standardInput`: the standard input is there to be read and is not a terminal.
TOptions ParseOptions(int argc, char** argv, bool standardInput)
{
    static const option LongOptions[] = {
        {"ansi-to-oem", no_argument, nullptr, OptionAnsiToOem},
        {"oem-to-ansi", no_argument, nullptr, OptionOemToAnsi},
        {"code-pages", required_argument, nullptr, OptionCodePages},
        {"dry-run", no_argument, nullptr, OptionDryRun},
        {"force", no_argument, nullptr, OptionForce},
        {"follow", no_argument, nullptr, OptionFollow},
        {"restore", no_argument, nullptr, OptionRestore},
        {"from-code", required_argument, nullptr, 'f'},
        {"to-code", required_argument, nullptr, 't'},
        {"list", no_argument, nullptr, 'l'},
        {"keep-date", no_argument, nullptr, 'k'},
        {"quiet", no_argument, nullptr, 'q'},
        {"verbose", no_argument, nullptr, 'v'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, OptionVersion},
        {nullptr, 0, nullptr, 0},
    };
    TOptions options;
    opterr = 0;
    optind = 0; // starts the scan afresh, also on a second call in one process
    for (;;) {
        const int option = getopt_long(argc, argv, ShortOptions, LongOptions, nullptr);
        if (option == -1)
            break;
        // The argument just read; file names before it are moved behind the options only later.
        const AnsiString argument = argv[std::min(optind, argc) - 1];
        switch (option) {
        case OptionAnsiToOem:
        case OptionOemToAnsi: {
            const int direction = option == OptionAnsiToOem ? 1 : -1;
            if (options.Direction != 0 && options.Direction != direction)
                throw EUsageError("--ansi-to-oem and --oem-to-ansi exclude each other");
            options.Direction = direction;
            break;
        }
        case OptionCodePages:
            options.CodePages = optarg;
            break;
        case OptionDryRun:
            options.DryRun = true;
            break;
        case OptionForce:
            options.Force = true;
            break;
        case OptionFollow:
            options.Follow = true;
            break;
        case OptionRestore:
            options.Mode = TMode::Restore;
            break;
        case 'f':
            options.FromCode = optarg;
            break;
        case 't':
            options.ToCode = optarg;
            break;
        case 'l':
            options.List = true;
            break;
        case 'k':
            options.KeepDate = true;
            break;
        case 'q':
        case 'v': {
            const TVerbosity verbosity = option == 'q' ? TVerbosity::Quiet : TVerbosity::Verbose;
            if (options.Verbosity != TVerbosity::Normal && options.Verbosity != verbosity)
                throw EUsageError("--quiet and --verbose exclude each other");
            options.Verbosity = verbosity;
            break;
        }
        case 'h':
            options.Help = true;
            break;
        case OptionVersion:
            options.Version = true;
            break;
        case ':':
            throw EUsageError("option " + argument + " needs a value");
        default: {
            // optopt is 0 for an unknown long option, the letter for an unknown short one (none of
            // ShortOptions), and the option's own value for a long option given a value it does not take.
            // The argument is not looked at: a cluster of short letters ("-rf.txt") is not yet passed.
            if (optopt == 0)
                throw EUsageError("unknown option " + argument);
            if (optopt < 256 && std::strchr(ShortOptions + 1, optopt) == nullptr)
                throw EUsageError("unknown option -" + AnsiString(1, static_cast<char>(optopt)));
            throw EUsageError("option " + argument.substr(0, argument.find('=')) + " takes no value");
        }
        }
    }
    options.Files.assign(argv + optind, argv + argc);
    if (options.Help || options.Version || options.List)
        return options;
    if (options.Files.empty() && standardInput)
        options.Files.push_back(StandardInputName);
    if (std::find(options.Files.begin(), options.Files.end(), StandardInputName) != options.Files.end()) {
        if (options.Files.size() > 1)
            throw EUsageError("- (the standard input) cannot be named with other files");
        if (options.Mode == TMode::Restore || options.DryRun)
            throw EUsageError(AnsiString(options.DryRun ? "--dry-run" : "--restore") +
                              " takes files, not the standard input");
    }
    if (options.Mode == TMode::Restore) {
        if (options.Direction != 0 || options.DryRun || options.Force || options.KeepDate || options.Follow ||
            !options.CodePages.empty() || !options.FromCode.empty() || !options.ToCode.empty())
            throw EUsageError("--restore takes no option but --quiet or --verbose");
    } else if (!options.FromCode.empty() || !options.ToCode.empty()) {
        ChooseByEncodings(options);
    } else if (options.Direction == 0) {
        throw EUsageError("say --ansi-to-oem or --oem-to-ansi, or -f and -t");
    }
    if (options.Files.empty())
        throw EUsageError("no file named");
    return options;
}

// Shows a file's progress on a terminal once it has taken more than a second, on one line that it
// clears at the end.
class TProgressLine
{
public:
    TProgressLine(std::ostream& err, const AnsiString& fileName, bool terminal)
        : FErr(err), FFileName(fileName), FTerminal(terminal), FStart(std::chrono::steady_clock::now())
    {}
    ~TProgressLine()
    {
        if (FPercent >= 0)
            FErr << "\r\033[K" << std::flush;
    }
    TProgressLine(const TProgressLine&) = delete;
    TProgressLine& operator=(const TProgressLine&) = delete;

    void Show(std::int64_t done, std::int64_t total)
    {
        if (!FTerminal || std::chrono::steady_clock::now() - FStart < std::chrono::seconds(1))
            return;
        const std::int64_t percent = total > 0 ? done * 100 / total : 100;
        if (percent == FPercent)
            return;
        FErr << '\r' << ProgramName << ": " << FFileName << ": " << percent << "%" << std::flush;
        FPercent = percent;
    }

private:
    std::ostream& FErr;
    AnsiString FFileName;
    bool FTerminal;
    std::chrono::steady_clock::time_point FStart;
    std::int64_t FPercent = -1; // the figure on the line; -1 while none is shown
};

// Why the guard refuses the file, and what to do, or "" when it lets it convert.
AnsiString Refusal(const TTextVerdict& verdict)
{
    if (!verdict.Suspect())
        return AnsiString();
    return "it " + verdict.Finding + (verdict.Advice.empty() ? AnsiString() : ": " + verdict.Advice);
}

// "1 line", "2 lines".
AnsiString Count(std::int64_t number, const char* noun)
{
    return std::to_string(number) + " " + noun + (number == 1 ? "" : "s");
}

// ", and its 2 other names keep the old content" for a file of several names, else "".
AnsiString OtherNames(unsigned names)
{
    return names > 1 ? ", and its " + Count(names - 1, "other name") + " keep" + (names == 2 ? "s" : "") +
                           " the old content"
                     : AnsiString();
}

void PrintPreview(std::ostream& out, const AnsiString& fileName, const TTextVerdict& verdict,
                  const TConversionPreview& preview, unsigned names, bool force)
{
    const AnsiString backupName = BackupFileName(fileName);
    out << fileName << ": backup " << backupName
        << (FileExists(backupName) ? " (replacing the present one)" : "") << ", "
        << Count(preview.Lines, "line") << ", " << Count(preview.Bytes, "byte") << " ("
        << preview.ConvertedBytes << " after), " << Count(preview.Substituted, "character")
        << " without a counterpart, looks like " << verdict.Guess.Name
        << (names > 1 ? ", " + Count(names, "name") : AnsiString());
    const AnsiString refusal = Refusal(verdict);
    if (!refusal.empty())
        out << (force ? "; converts with --force although " : "; would be refused: ") << refusal;
    out << '\n';
}

void PrintRefusal(std::ostream& err, const AnsiString& fileName, const AnsiString& refusal, bool dryRun)
{
    err << ProgramName << ": " << fileName << (dryRun ? " would not be converted: " : " was not converted: ")
        << refusal << " (--force converts it all the same)\n";
}

// The converter's side of a run: it answers by its options (the guard's doubt refuses a text unless
// --force) and says what became of each file.
class TConverterCaller : public TJobCaller
{
public:
    TConverterCaller(const TOptions& options, const TCodePagePair* pair, std::ostream& out, std::ostream& err,
                     bool terminal)
        : FOptions(options), FPair(pair), FOut(out), FErr(err), FTerminal(terminal)
    {}

    // False once a file failed or was refused, or with --dry-run would be.
    bool AllDone() const { return FAllDone; }

    bool Ask(const TJobQuestion& question) override
    {
        switch (question.Kind) {
        case TQuestionKind::Convert:
            return true;
        case TQuestionKind::SuspectText:
        case TQuestionKind::AlreadyConverted:
            return FOptions.Force;
        }
        return DefaultAnswer(question.Kind);
    }

    void FileStarted(std::size_t, const AnsiString& fileName) override
    {
        FProgress.reset();
        if (FOptions.Mode == TMode::Convert && !FOptions.DryRun)
            FProgress = std::make_unique<TProgressLine>(FErr, fileName,
                                                        FTerminal && FOptions.Verbosity != TVerbosity::Quiet);
    }

    void Progress(std::int64_t done, std::int64_t total) override
    {
        if (FProgress)
            FProgress->Show(done, total);
    }

    void FileEnded(const TFileReport& report) override
    {
        FProgress.reset();
        if (report.Outcome != TFileOutcome::Done)
            FAllDone = false;
        if (report.Error) {
            try {
                std::rethrow_exception(report.Error);
            } catch (const Exception& e) {
                FErr << ProgramName << ": " << e.MessageWithReason() << '\n';
            }
            return;
        }
        const bool declined = report.Outcome == TFileOutcome::Declined;
        if (FOptions.DryRun) {
            if (FOptions.Verbosity != TVerbosity::Quiet)
                PrintPreview(FOut, report.FileName, report.Verdict, report.Preview, report.Names,
                             FOptions.Force);
            else if (declined)
                PrintRefusal(FErr, report.FileName, Refusal(report.Verdict), true);
        } else if (declined) {
            PrintRefusal(FErr, report.FileName, Refusal(report.Verdict), false);
        } else if (FOptions.Verbosity == TVerbosity::Verbose) {
            FErr << ProgramName << ": " << report.FileName;
            if (FOptions.Mode == TMode::Restore)
                FErr << " restored from its backup " << BackupFileName(report.FileName)
                     << ", which now holds the content it replaced\n";
            else
                FErr << " converted from " << SourceName() << " to " << TargetName() << "; backup "
                     << BackupFileName(report.FileName) << OtherNames(report.Names) << '\n';
        }
    }

private:
    bool AnsiToOem() const { return FOptions.Direction > 0; }
    AnsiString SourceName() const { return AnsiToOem() ? AnsiCodePageName(*FPair) : OemCodePageName(*FPair); }
    AnsiString TargetName() const { return AnsiToOem() ? OemCodePageName(*FPair) : AnsiCodePageName(*FPair); }

    const TOptions& FOptions;
    const TCodePagePair* FPair;
    std::ostream& FOut;
    std::ostream& FErr;
    bool FTerminal;
    std::unique_ptr<TProgressLine> FProgress;
    bool FAllDone = true;
};

// The pair by which content that an interrupted conversion left is known for the original before a
// restore; none where neither ZQV_CODE_PAGES nor the locale names a pair, and such content then stops it.
const TCodePagePair* RestorePair()
{
    try {
        return &ChooseCodePagePair(AnsiString());
    } catch (const ECodePageError&) {
        return nullptr;
    }
}

TJobOptions JobOptions(const TOptions& options)
{
    TJobOptions job;
    job.Mode = options.Mode == TMode::Restore ? TJobMode::Restore
               : options.DryRun               ? TJobMode::Preview
                                              : TJobMode::Convert;
    job.AnsiToOem = options.Direction > 0;
    job.Follow = options.Follow;
    job.KeepTimes = options.KeepDate;
    // Each file is named once it is in place.
    job.EachFileInPlace = options.Verbosity == TVerbosity::Verbose;
    return job;
}

// Converts the standard input to `out` as a file is converted but with no backup. Nothing is written
// before the guard has judged the text. Returns false when it refuses it, or when `out` fails, which the
// run reports at its end.
bool ConvertStandardInput(TConversionJob& job, int input, std::ostream& out, const std::atomic<bool>& stop)
{
    TStandardInput text(input, stop);
    THandleStream readAhead = text.ReadAhead();
    const TFileOutcome outcome = job.ConvertText(
        readAhead, "the standard input",
        [&text](char* buffer, std::size_t size) { return text.Read(buffer, size); },
        [&out](std::string_view mapped) {
            return static_cast<bool>(out.write(mapped.data(), static_cast<std::streamsize>(mapped.size())));
        },
        &stop);
    return outcome == TFileOutcome::Done;
}

int RunCommand(int argc, char** argv, std::ostream& out, std::ostream& err, bool terminal,
               const std::atomic<bool>& stop, int input)
{
    TOptions options;
    const TCodePagePair* pair = nullptr;
    try {
        options = ParseOptions(argc, argv, input >= 0 && isatty(input) == 0);
        if (options.Help) {
            out << HelpText;
            return ExitDone;
        }
        if (options.Version) {
            out << ProgramName << ' ' << ZQVVersion::ReleaseVersion << '\n';
            return ExitDone;
        }
        if (options.List) {
            PrintEncodings(out);
            return ExitDone;
        }
        pair = options.Mode == TMode::Restore ? RestorePair()
               : options.Pair != nullptr      ? options.Pair
                                              : &ChooseCodePagePair(options.CodePages);
    } catch (const Exception& e) {
        err << ProgramName << ": " << e.Message() << "\nTry '" << ProgramName << " --help'.\n";
        return ExitUsage;
    }

    TConverterCaller caller(options, pair, out, err, terminal);
    // A restore maps nothing: its pair only tells the original an interrupted conversion left.
    TConversionJob job(pair != nullptr ? *pair : CodePagePairForLocale(AnsiString()), JobOptions(options),
                       caller);
    if (options.Files.front() == StandardInputName) {
        try {
            if (stop) {
                err << ProgramName << ": stopped before " << StandardInputName
                    << "; it and the files after it were left as they were\n";
                return ExitFailed;
            }
            if (input < 0)
                throw EReadError("Cannot read the standard input: there is none");
            return ConvertStandardInput(job, input, out, stop) ? ExitDone : ExitFailed;
        } catch (const EAbort&) {
            err << ProgramName << ": stopped; the standard input was converted only in part\n";
        } catch (const Exception& e) {
            err << ProgramName << ": " << e.MessageWithReason() << '\n';
        }
        return ExitFailed;
    }
    const TJobEnd end = job.Run(options.Files, &stop);
    if (end.Stopped) {
        const AnsiString& fileName = options.Files[end.Index];
        if (end.InFile)
            err << ProgramName << ": stopped; " << fileName
                << " and the files after it were left as they were\n";
        else
            err << ProgramName << ": stopped before " << fileName
                << "; it and the files after it were left as they were\n";
        return ExitFailed;
    }
    // A stop that came while the last files were put in place did not stop them.
    if (stop && options.Mode == TMode::Convert && !options.DryRun) {
        err << ProgramName << ": stopped; the files already under way were finished first\n";
        return ExitFailed;
    }
    return caller.AllDone() ? ExitDone : ExitFailed;
}

// Output that cannot be written (a full disk, a closed descriptor, a reader that went away) fails the run
// as a file that cannot be converted does: a script is not to take a preview it never got for a good one.
int CheckOutput(int status, std::ostream& out, std::ostream& err, const std::atomic<bool>* readerGone)
{
    const int failed = status == ExitDone ? ExitFailed : status;
    errno = 0;
    out.flush();
    if (out.fail()) {
        // The write that failed may lie long before this flush, its errno gone.
        const int error = readerGone != nullptr && *readerGone ? EPIPE : errno;
        err << ProgramName << ": cannot write the standard output"
            << (error == EPIPE ? AnsiString(": the reader of the standard output went away")
                : error != 0   ? ": " + SysErrorMessage(error)
                               : AnsiString())
            << '\n';
        status = failed;
    }
    err.flush();
    return err.fail() ? failed : status;
}

} // namespace

int RunConverter(int argc, char** argv, std::ostream& out, std::ostream& err, bool terminal,
                 const std::atomic<bool>& stop, int input, const std::atomic<bool>* readerGone)
{
    return CheckOutput(RunCommand(argc, argv, out, err, terminal, stop, input), out, err, readerGone);
}
