#pragma once
// One run over a list of files, the same for the window and the converter: for each file, the checks that
// refuse it (its name is a symbolic link or no regular file, it is a backup of this run, its text looks
// wrong to the guard), then the caller's questions, then the conversion (or its preview, or a restore),
// and a report of what became of it. The caller answers the questions its own way (the window asks the
// user, the converter follows its options) and sees progress and outcomes; it decides nothing else.
//
//     TConversionJob job(pair, options, caller);
//     const TJobEnd end = job.Run(files, &stop);   // caller.FileEnded(...) for each file

#include "engine/ConversionPreview.h"
#include "engine/EncodingGuess.h"
#include "engine/FileConversion.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string_view>
#include <vector>

enum class TJobMode {
    Convert, // in place, the previous content kept as the backup
    Preview, // read only: what converting would do
    Restore, // each file's backup back under its name
};

// How often the caller is asked before a file is touched.
enum class TConfirmation {
    Never,   // no question
    ForAll,  // once per run, at the first file that gets that far; the answer holds for the rest
    ForEach, // once for every file
};

struct TJobOptions
{
    TJobMode Mode = TJobMode::Convert;
    bool AnsiToOem = true;
    // Line ends, and whether a text with a character that the target lacks is refused.
    TMappingOptions Mapping;
    TConfirmation Confirmation = TConfirmation::Never;
    // A symbolic link's file is converted in its own place, instead of the link being refused.
    bool Follow = false;
    // The converted file keeps the times of the original.
    bool KeepTimes = false;
    // Each file is in place before the next is begun, rather than put in place with a group of others
    // after one flush of their file system.
    bool EachFileInPlace = false;
    // The files written so far are put in place before each question, as a person may take long to
    // answer while they are held; the run then also stops there once the stop flag is set.
    bool InPlaceBeforeQuestions = false;
    // A failure that is no refusal (a file that cannot be opened, a temporary file that cannot be made)
    // ends the run; the files after it are not reached.
    bool StopAtFailure = false;
};

// What the job asks before it touches a file. A new kind is one more value here, with its default answer in
// DefaultAnswer, and one more case where callers word their questions.
enum class TQuestionKind {
    Convert,     // the confirmation: for one file, or under ForAll for the whole run (no file name)
    SuspectText, // the guard doubts that the text is in the source code page (Verdict says why)
    // The file is exactly the conversion of its backup in this direction: converting it again would leave
    // the original in no file (Verdict's finding says so)
    AlreadyConverted,
};

struct TJobQuestion
{
    TQuestionKind Kind = TQuestionKind::Convert;
    // The file asked about; empty for the question about the whole run.
    AnsiString FileName;
    TTextVerdict Verdict;
};

// The answer a question takes where no one chooses: that of the default button.
bool DefaultAnswer(TQuestionKind kind);

enum class TFileOutcome {
    Done,     // converted (in place), previewed or restored, as the mode says
    Declined, // a question was answered No: DeclinedBy says which
    Refused,  // the file cannot be converted as it stands, and was left as it was: Error says why
    Failed,   // a failure of the file or the disk: Error says what
};

struct TFileReport
{
    // The position in the run's list, the name given there, and the name worked on (the file a followed
    // link leads to).
    std::size_t Index = 0;
    AnsiString GivenName;
    AnsiString FileName;
    TFileOutcome Outcome = TFileOutcome::Done;
    std::exception_ptr Error;
    TQuestionKind DeclinedBy = TQuestionKind::Convert;
    // The guard's verdict, where it was asked (not for a restore).
    TTextVerdict Verdict;
    // With TJobMode::Preview.
    TConversionPreview Preview;
    // Converted: the characters that the target code page lacks, each written as a look-alike or "?".
    std::int64_t Substituted = 0;
    // How many names the file has, where it was held: the conversion gives only this one the new content.
    unsigned Names = 1;
};

// The side of the caller: answers the questions and follows the run. Everything is called on the thread
// that runs the job.
class TJobCaller
{
public:
    virtual ~TJobCaller() = default;
    // True for Yes.
    virtual bool Ask(const TJobQuestion& question) = 0;
    // The file at `index` of the list is begun; `fileName` is the name worked on.
    virtual void FileStarted(std::size_t, const AnsiString&) {}
    // The bytes of the file in hand done so far, of its size.
    virtual void Progress(std::int64_t, std::int64_t) {}
    // Each file once. A converted file is reported once it is in place, which for a group of files is
    // after the last of them is written, and always before any question.
    virtual void FileEnded(const TFileReport&) {}
};

struct TJobEnd
{
    // The stop flag ended the run: at the file at Index, which is left as it was (InFile: it was begun),
    // with every file before it finished.
    bool Stopped = false;
    // A failure ended the run (StopAtFailure) at the file at Index.
    bool Failed = false;
    std::size_t Index = 0;
    bool InFile = false;
};

class TConversionJob
{
public:
    TConversionJob(const TCodePagePair& pair, const TJobOptions& options, TJobCaller& caller);
    TConversionJob(const TConversionJob&) = delete;
    TConversionJob& operator=(const TConversionJob&) = delete;

    // Works through `files` in order. Once `stop` is true, the file in hand is left as it was (unless it is
    // being put in place), the files before it are finished and the run ends.
    TJobEnd Run(const std::vector<AnsiString>& files, const std::atomic<bool>* stop = nullptr);

    // A text that is no file, such as a filter's standard input: the guard judges the part of it in
    // `sample`, the caller is asked as for a file named `displayName`, and then `read` gives the
    // text piece by piece (0 at its end) and `write` takes it mapped, false when it could not. Done when
    // every piece was written; Declined before anything is written; Failed when `write` failed. With
    // Mapping.Strict, Refused (EInexactText) at a character that the target lacks: nothing is written when
    // it stands in `sample`, else what came before it was. The caller's FileEnded hears of each outcome but
    // Failed. Raises what the guard and `read` raise, EAbort once `stop` is set.
    TFileOutcome ConvertText(THandleStream& sample, const AnsiString& displayName,
                             const std::function<std::size_t(char*, std::size_t)>& read,
                             const std::function<bool(std::string_view)>& write,
                             const std::atomic<bool>* stop = nullptr);

private:
    // The file's checks, questions and work; false when a failure is to end the run after it.
    bool RunFile(std::size_t index, const AnsiString& givenName, const std::atomic<bool>* stop);
    // Asks what the confirmation policy asks before `fileName`; false for No.
    bool Confirm(const AnsiString& fileName);
    bool Ask(const TJobQuestion& question);
    // Asks whether to convert again a file that is the conversion of its backup; its verdict then says so.
    bool AskConvertAgain(TFileReport& report);
    // Puts the staged files in place and reports each.
    void CommitStaged();
    void Report(TFileReport& report, TFileOutcome outcome, std::exception_ptr error = nullptr);
    // Runs a step of the file's work (`staging`: writing its copy). What it raises, EAbort aside, is the
    // file's outcome, reported; true when the step succeeded.
    bool Try(TFileReport& report, bool staging, const std::function<void()>& step);
    // False once a failure has been reported in a run that stops at one.
    bool GoesOn() const;

    const TCodePagePair& FPair;
    const TJobOptions FOptions;
    TJobCaller& FCaller;
    const std::atomic<bool>* FStop = nullptr;
    TConversionBatch FBatch;
    // The answer of the question under ForAll, once asked.
    enum class TRunAnswer { NotAsked, Yes, No } FRunAnswer = TRunAnswer::NotAsked;
    // The files staged in FBatch and not yet reported.
    std::vector<TFileReport> FStaged;
    bool FFailed = false;
};
