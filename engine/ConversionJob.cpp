#include "engine/ConversionJob.h"

#include "engine/BackupRestore.h"
#include "engine/CharSetMapping.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

namespace {

void CheckStop(const std::atomic<bool>* stop)
{
    if (stop != nullptr && *stop)
        throw EAbort();
}

// Whether what a file's staging raised refuses that file (left as it was, for a reason of its own: an
// attribute that cannot be kept, a file that cannot be replaced), rather than a failure of the run.
bool Refuses(const std::exception_ptr& error, bool staging)
{
    try {
        std::rethrow_exception(error);
    } catch (const EConversionError&) {
        return true;
    } catch (const EInOutError&) {
        return staging;
    } catch (...) {
        return false;
    }
}

} // namespace

bool DefaultAnswer(TQuestionKind kind)
{
    switch (kind) {
    case TQuestionKind::Convert:
    case TQuestionKind::SuspectText:
    case TQuestionKind::AlreadyConverted:
        return false;
    }
    return false;
}

TConversionJob::TConversionJob(const TCodePagePair& pair, const TJobOptions& options, TJobCaller& caller)
    : FPair(pair), FOptions(options), FCaller(caller)
{}

void TConversionJob::Report(TFileReport& report, TFileOutcome outcome, std::exception_ptr error)
{
    report.Outcome = outcome;
    report.Error = std::move(error);
    FFailed = FFailed || outcome == TFileOutcome::Failed;
    FCaller.FileEnded(report);
}

bool TConversionJob::Try(TFileReport& report, bool staging, const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const EAbort&) {
        throw;
    } catch (const EAlreadyConverted&) {
        // A question, asked by the step's caller.
        throw;
    } catch (const Exception&) {
        const std::exception_ptr error = std::current_exception();
        Report(report, Refuses(error, staging) ? TFileOutcome::Refused : TFileOutcome::Failed, error);
        return false;
    }
}

bool TConversionJob::GoesOn() const
{
    return !(FOptions.StopAtFailure && FFailed);
}

void TConversionJob::CommitStaged()
{
    const std::vector<TConversionFailure> failures = FBatch.Commit();
    std::vector<TFileReport> staged = std::move(FStaged);
    FStaged.clear();
    for (TFileReport& report : staged) {
        const auto failed = std::find_if(failures.begin(), failures.end(), [&](const TConversionFailure& f) {
            return f.FileName == report.FileName;
        });
        if (failed == failures.end())
            Report(report, TFileOutcome::Done);
        else
            Report(report, Refuses(failed->Error, false) ? TFileOutcome::Refused : TFileOutcome::Failed,
                   failed->Error);
    }
}

bool TConversionJob::Ask(const TJobQuestion& question)
{
    if (FOptions.InPlaceBeforeQuestions) {
        CommitStaged();
        CheckStop(FStop);
    }
    return FCaller.Ask(question);
}

bool TConversionJob::Confirm(const AnsiString& fileName)
{
    switch (FOptions.Confirmation) {
    case TConfirmation::Never:
        return true;
    case TConfirmation::ForEach:
        return Ask({TQuestionKind::Convert, fileName, {}});
    case TConfirmation::ForAll:
        if (FRunAnswer == TRunAnswer::NotAsked)
            FRunAnswer = Ask({TQuestionKind::Convert, AnsiString(), {}}) ? TRunAnswer::Yes : TRunAnswer::No;
        return FRunAnswer == TRunAnswer::Yes;
    }
    return false;
}

bool TConversionJob::RunFile(std::size_t index, const AnsiString& givenName, const std::atomic<bool>* stop)
{
    TFileReport report;
    report.Index = index;
    report.GivenName = givenName;
    report.FileName = givenName;
    if (FOptions.Mode == TJobMode::Restore) {
        FCaller.FileStarted(index, report.FileName);
        if (Try(report, false, [&] { RestoreBackup(report.FileName, &FPair); }))
            Report(report, TFileOutcome::Done);
        return GoesOn();
    }
    // The name first, before any question: a link, something other than a file, a backup of this run; then
    // the file is held, and everything after reads it through what is held.
    try {
        report.FileName = FileToConvert(givenName, FOptions.Follow);
    } catch (const Exception&) {
        Report(report, TFileOutcome::Refused, std::current_exception());
        return true;
    }
    std::unique_ptr<THeldFile> held;
    const auto hold = [&] {
        const bool looking = FOptions.Mode == TJobMode::Preview || FRunAnswer == TRunAnswer::No;
        held = FBatch.Hold(report.FileName, FPair, looking ? THoldPurpose::Preview : THoldPurpose::Convert);
        report.Names = held->NameCount();
    };
    if (!Try(report, false, hold))
        return GoesOn();
    // Under ForAll answered No nothing is to be converted: the file is not read.
    if (FRunAnswer == TRunAnswer::No) {
        report.DeclinedBy = TQuestionKind::Convert;
        Report(report, TFileOutcome::Declined);
        return true;
    }
    FCaller.FileStarted(index, report.FileName);
    if (!Try(report, false,
             [&] { report.Verdict = CheckText(held->Content(), FOptions.AnsiToOem, FPair, stop); }))
        return GoesOn();
    bool declined = false;
    if (!Confirm(report.FileName)) {
        declined = true;
        report.DeclinedBy = TQuestionKind::Convert;
    } else if (report.Verdict.Suspect() &&
               !Ask({TQuestionKind::SuspectText, report.FileName, report.Verdict})) {
        declined = true;
        report.DeclinedBy = TQuestionKind::SuspectText;
    }
    // A stop that came while a question stood open ends the run before the file is touched.
    CheckStop(stop);
    if (FOptions.Mode == TJobMode::Preview) {
        if (Try(report, false, [&] {
                // What the conversion would need of the folder is tried, and what it would refuse said.
                held->Rehearse();
                report.Preview =
                    PreviewConversion(held->Content(), FOptions.AnsiToOem, FPair, FOptions.Mapping, stop);
                if (!report.Preview.FirstSubstitution.empty())
                    throw EInexactText(report.FileName +
                                       " would not be converted: " + report.Preview.FirstSubstitution);
                if (!declined && held->IsConvertedFromBackup(FOptions.AnsiToOem, FPair, FOptions.Mapping) &&
                    !AskConvertAgain(report)) {
                    declined = true;
                    report.DeclinedBy = TQuestionKind::AlreadyConverted;
                }
            }))
            Report(report, declined ? TFileOutcome::Declined : TFileOutcome::Done);
        return GoesOn();
    }
    if (declined) {
        Report(report, TFileOutcome::Declined);
        return true;
    }
    TConversionMonitor monitor;
    monitor.Progress = [this](std::int64_t done, std::int64_t total) { FCaller.Progress(done, total); };
    monitor.Cancel = stop;
    monitor.KeepTimes = FOptions.KeepTimes;
    // Where the guard found the text converted already and was answered Yes, the same is not asked again.
    if (report.Verdict.Guess.Kind == TEncodingKind::Target)
        monitor.ConvertAgain = [] { return true; };
    // A file that is the conversion of its backup already is asked about once the copy has found it; the
    // answer Yes reads it again.
    for (bool staged = false; !staged;) {
        try {
            if (!held && !Try(report, false, hold))
                return GoesOn();
            staged = Try(report, true, [&] {
                report.Substituted =
                    FBatch.Stage(std::move(held), FOptions.AnsiToOem, FPair, FOptions.Mapping, monitor);
            });
            if (!staged)
                return GoesOn();
        } catch (const EAlreadyConverted&) {
            if (!AskConvertAgain(report)) {
                report.DeclinedBy = TQuestionKind::AlreadyConverted;
                Report(report, TFileOutcome::Declined);
                return true;
            }
            monitor.ConvertAgain = [] { return true; };
        }
    }
    FStaged.push_back(std::move(report));
    if (FOptions.EachFileInPlace)
        CommitStaged();
    return GoesOn();
}

bool TConversionJob::AskConvertAgain(TFileReport& report)
{
    report.Verdict.Finding = "is already converted from its backup " + BackupFileName(report.FileName);
    report.Verdict.Advice = AnsiString();
    return Ask({TQuestionKind::AlreadyConverted, report.FileName, report.Verdict});
}

TJobEnd TConversionJob::Run(const std::vector<AnsiString>& files, const std::atomic<bool>* stop)
{
    FStop = stop;
    TJobEnd end;
    for (std::size_t index = 0; index < files.size(); ++index) {
        end.Index = index;
        if (stop != nullptr && *stop) {
            end.Stopped = true;
            break;
        }
        try {
            if (!RunFile(index, files[index], stop)) {
                end.Failed = true;
                break;
            }
        } catch (const EAbort&) {
            end.Stopped = true;
            end.InFile = true;
            break;
        }
    }
    // The files staged before a stop or a failure are finished too: their copies are whole.
    CommitStaged();
    return end;
}

TFileOutcome TConversionJob::ConvertText(THandleStream& sample, const AnsiString& displayName,
                                         const std::function<std::size_t(char*, std::size_t)>& read,
                                         const std::function<bool(std::string_view)>& write,
                                         const std::atomic<bool>* stop)
{
    FStop = stop;
    TFileReport report;
    report.GivenName = displayName;
    report.FileName = displayName;
    report.Verdict = CheckText(sample, FOptions.AnsiToOem, FPair, stop);
    const bool confirmed = Confirm(displayName);
    if (!confirmed ||
        (report.Verdict.Suspect() && !Ask({TQuestionKind::SuspectText, displayName, report.Verdict}))) {
        report.DeclinedBy = confirmed ? TQuestionKind::SuspectText : TQuestionKind::Convert;
        Report(report, TFileOutcome::Declined);
        return TFileOutcome::Declined;
    }
    TCharSetMapper mapper(FPair, FOptions.AnsiToOem, FOptions.Mapping);
    // Under Strict the mapping of the part the guard judged is held back until all of it is read: a
    // character there that the target lacks refuses the text before anything is written.
    const std::int64_t sampleSize = FOptions.Mapping.Strict ? sample.Size() : 0;
    std::int64_t done = 0;
    std::string held;
    bool written = false;
    const auto give = [&](std::string_view mapped, bool last) {
        if (FOptions.Mapping.Strict && mapper.Substituted() > 0) {
            report.Substituted = mapper.Substituted();
            Report(
                report, TFileOutcome::Refused,
                std::make_exception_ptr(EInexactText(
                    displayName + (written ? " was converted only in part: " : " was not converted: ") +
                    mapper.DescribeFirstSubstitution() + (written ? "; the output stops before it" : ""))));
            return TFileOutcome::Refused;
        }
        if (done <= sampleSize && !last) {
            held.append(mapped);
            return TFileOutcome::Done;
        }
        written = true;
        if (!held.empty() && !write(std::exchange(held, std::string())))
            return TFileOutcome::Failed;
        return write(mapped) ? TFileOutcome::Done : TFileOutcome::Failed;
    };
    const std::unique_ptr<char[]> piece(new char[CopyPieceSize]);
    while (const std::size_t count = read(piece.get(), CopyPieceSize)) {
        CheckStop(stop);
        done += static_cast<std::int64_t>(count);
        const TFileOutcome outcome = give(mapper.Map(piece.get(), count), false);
        if (outcome != TFileOutcome::Done)
            return outcome;
    }
    const TFileOutcome outcome = give(mapper.Finish(), true);
    if (outcome == TFileOutcome::Done) {
        report.Substituted = mapper.Substituted();
        Report(report, TFileOutcome::Done);
    }
    return outcome;
}
