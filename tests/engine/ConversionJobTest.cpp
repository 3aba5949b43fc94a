// Tests engine/ConversionJob.h: the order of a file's checks and questions, what the caller is asked and
// told, which outcomes end a run, files put in place before a question, the stop flag, the preview, the
// restore and the text that is no file.

#include "engine/ConversionJob.h"

#include "engine/CharSetMapping.h"
#include "platform/runtime/FaultInjection.h"
#include "tests/support/CaseTables.h"
#include "tests/support/CodePagePairs.h"
#include "tests/support/FaultHook.h"
#include "tests/support/FileFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace fs = std::filesystem;

std::string Sample(const char* name)
{
    return *ReadFileBytes(std::string(ZQV_SAMPLES_DIR) + "/" + name);
}

// Russian text in 1251, and the same converted to 866, which looks converted already to a 1251-to-866 run.
const std::string Ansi = Sample("ru-1251.txt");
const std::string Oem = Sample("ru-866.txt");

std::string Name(TFileOutcome outcome)
{
    switch (outcome) {
    case TFileOutcome::Done:
        return "done";
    case TFileOutcome::Declined:
        return "declined";
    case TFileOutcome::Refused:
        return "refused";
    case TFileOutcome::Failed:
        return "failed";
    }
    return "?";
}

// Records everything the job says, in order, as lines such as "ask suspect b.txt", "end b.txt declined",
// and answers from a queue (No once it is empty).
class TRecorder : public TJobCaller
{
public:
    explicit TRecorder(const std::string& dir, std::deque<bool> answers = {})
        : FDir(dir + "/"), FAnswers(std::move(answers))
    {}

    std::vector<std::string> Events;
    std::vector<TFileReport> Reports;
    // Runs on each question, before the answer.
    std::function<void(const TJobQuestion&)> OnAsk;

    bool Ask(const TJobQuestion& question) override
    {
        Events.push_back(std::string("ask ") +
                         (question.Kind == TQuestionKind::Convert       ? "convert "
                          : question.Kind == TQuestionKind::SuspectText ? "suspect "
                                                                        : "again ") +
                         (question.FileName.empty() ? "all" : Short(question.FileName)));
        if (OnAsk)
            OnAsk(question);
        if (FAnswers.empty())
            return false;
        const bool answer = FAnswers.front();
        FAnswers.pop_front();
        return answer;
    }
    void FileStarted(std::size_t, const AnsiString& fileName) override
    {
        Events.push_back("start " + Short(fileName));
    }
    void FileEnded(const TFileReport& report) override
    {
        Events.push_back("end " + Short(report.FileName) + " " + Name(report.Outcome));
        Reports.push_back(report);
    }

private:
    std::string Short(const std::string& fileName) const
    {
        return fileName.compare(0, FDir.size(), FDir) == 0 ? fileName.substr(FDir.size()) : fileName;
    }

    std::string FDir;
    std::deque<bool> FAnswers;
};

class ConversionJobTest : public ::testing::Test
{
protected:
    std::string Path(const std::string& name) const { return FDir.Path(name); }
    std::vector<AnsiString> Paths(const std::vector<std::string>& names) const
    {
        std::vector<AnsiString> paths;
        for (const std::string& name : names)
            paths.push_back(Path(name));
        return paths;
    }
    TJobEnd Run(TRecorder& recorder, const std::vector<std::string>& names, const TJobOptions& options = {},
                const std::atomic<bool>* stop = nullptr)
    {
        TConversionJob job(Russian(), options, recorder);
        return job.Run(Paths(names), stop);
    }
    static TJobOptions InMode(TJobMode mode)
    {
        TJobOptions options;
        options.Mode = mode;
        return options;
    }
    bool Converted(const std::string& name) const
    {
        return ReadFileBytes(Path(name)) == Oem &&
               ReadFileBytes(Path(name.substr(0, name.size() - 4) + ".~tx")) == Ansi;
    }

    TTempDir FDir;
    const TFaultHook FFaults;
};

// The name first (a link, a folder, a backup of this run: refused before any question), then the guard, the
// confirmation and the guard's question; files are put in place before each question and reported then.
TEST_F(ConversionJobTest, ChecksTheNameThenAsksThenConverts)
{
    for (const char* name : {"a.txt", "c.txt"})
        WriteFileBytes(Path(name), Ansi);
    WriteFileBytes(Path("b.txt"), Oem);
    fs::create_symlink("a.txt", Path("link.txt"));
    fs::create_directory(Path("dir.txt"));
    TRecorder recorder(FDir.Dir(), {true, true, false, true});
    TJobOptions options;
    options.Confirmation = TConfirmation::ForEach;
    options.InPlaceBeforeQuestions = true;
    const TJobEnd end = Run(recorder, {"link.txt", "a.txt", "dir.txt", "b.txt", "a.~tx", "c.txt"}, options);

    EXPECT_THAT(recorder.Events,
                ElementsAre("end link.txt refused", "start a.txt", "ask convert a.txt", "end dir.txt refused",
                            "start b.txt", "end a.txt done", "ask convert b.txt", "ask suspect b.txt",
                            "end b.txt declined", "end a.~tx refused", "start c.txt", "ask convert c.txt",
                            "end c.txt done"));
    EXPECT_FALSE(end.Stopped);
    EXPECT_FALSE(end.Failed);
    EXPECT_TRUE(Converted("a.txt"));
    EXPECT_TRUE(Converted("c.txt"));
    EXPECT_EQ(ReadFileBytes(Path("b.txt")), Oem);
    EXPECT_EQ(recorder.Reports[3].DeclinedBy, TQuestionKind::SuspectText);
    EXPECT_EQ(recorder.Reports[3].Verdict.Guess.Kind, TEncodingKind::Target);
}

// Under ForAll one question for the run; after No no file is looked at, after Yes none is asked about.
TEST_F(ConversionJobTest, ForAllAsksOnceForTheRun)
{
    for (bool yes : {false, true}) {
        TTempDir dir;
        for (const char* name : {"a.txt", "b.txt"})
            WriteFileBytes(dir.Path(name), Ansi);
        TRecorder recorder(dir.Dir(), {yes});
        TJobOptions options;
        options.Confirmation = TConfirmation::ForAll;
        TConversionJob job(Russian(), options, recorder);
        job.Run({dir.Path("a.txt"), dir.Path("b.txt")});
        const std::vector<std::string> expected =
            yes ? std::vector<std::string>{"start a.txt", "ask convert all", "start b.txt", "end a.txt done",
                                           "end b.txt done"}
                : std::vector<std::string>{"start a.txt", "ask convert all", "end a.txt declined",
                                           "end b.txt declined"};
        EXPECT_EQ(recorder.Events, expected) << yes;
    }
}

// A file that is the conversion of its backup already, where the guard cannot tell (one accented letter
// between two Western pages): asked about once its copy has found it; No leaves it as it was, Yes converts it
// again. A Yes to the guard's own doubt that the text is converted already counts for this question too.
TEST_F(ConversionJobTest, AFileConvertedFromItsBackupIsAskedAboutOnce)
{
    const TCodePagePair& western = ParseCodePagePair("1252/850");
    const std::string original = Sample("cafe-1252.txt");
    for (const bool yes : {false, true}) {
        TTempDir dir;
        const std::string file = dir.Path("de.txt");
        WriteFileBytes(file, original);
        TRecorder once(dir.Dir());
        TConversionJob(western, {}, once).Run({file});
        const auto converted = ReadFileBytes(file);
        ASSERT_NE(converted, original);

        TRecorder again(dir.Dir(), {yes});
        TConversionJob(western, {}, again).Run({file});
        EXPECT_THAT(again.Events, ElementsAre("start de.txt", "ask again de.txt",
                                              yes ? "end de.txt done" : "end de.txt declined"));
        EXPECT_EQ(ReadFileBytes(dir.Path("de.~tx")), yes ? converted : original);
        if (!yes) {
            EXPECT_EQ(again.Reports[0].DeclinedBy, TQuestionKind::AlreadyConverted);
            EXPECT_EQ(again.Reports[0].Verdict.Finding,
                      "is already converted from its backup " + dir.Path("de.~tx"));
        }
    }
    // Russian text between 1251 and 866, which the guard finds converted already: one question.
    WriteFileBytes(Path("ru.txt"), Ansi);
    TRecorder once(FDir.Dir());
    Run(once, {"ru.txt"});
    TRecorder again(FDir.Dir(), {true});
    Run(again, {"ru.txt"});
    EXPECT_THAT(again.Events, ElementsAre("start ru.txt", "ask suspect ru.txt", "end ru.txt done"));
}

struct TEndCase
{
    const char* Name;
    bool StopAtFailure;
    // What the second of three files is made into.
    std::function<void(const std::string& file, const std::string& temporary)> Arrange;
    std::vector<std::string> Events;
    bool Failed;
};

class RunEnd : public ConversionJobTest, public ::testing::WithParamInterface<TEndCase>
{
};

// A failure ends a run that stops at failures, after the files written before it are put in place; a
// refusal (an owner that cannot be kept) never ends it.
TEST_P(RunEnd, FollowsTheOutcomeOfAFile)
{
    const TEndCase& row = GetParam();
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        WriteFileBytes(Path(name), Ansi);
    row.Arrange(Path("b.txt"), Path("b.TMP"));
    TRecorder recorder(FDir.Dir());
    TJobOptions options;
    options.StopAtFailure = row.StopAtFailure;
    const TJobEnd end = Run(recorder, {"a.txt", "b.txt", "c.txt"}, options);
    EXPECT_EQ(recorder.Events, row.Events);
    EXPECT_EQ(end.Failed, row.Failed);
    EXPECT_FALSE(end.Stopped);
    EXPECT_TRUE(Converted("a.txt"));
    EXPECT_EQ(ReadFileBytes(Path("c.txt")), row.Failed ? Ansi : Oem);
    EXPECT_FALSE(fs::exists(Path("b.TMP")));
}

const auto Missing = [](const std::string& file, const std::string&) { fs::remove(file); };
const auto OwnerNotKept = [](const std::string&, const std::string& temporary) {
    SetFileFaultHook([temporary](TFileOperation operation, const AnsiString& name) {
        return operation == TFileOperation::Owner && name == temporary ? EPERM : 0;
    });
};

INSTANTIATE_TEST_SUITE_P(
    Job, RunEnd,
    // A file that cannot be held (a missing one) fails before it is begun.
    ::testing::Values(
        TEndCase{"FailureStops", true, Missing, {"start a.txt", "end b.txt failed", "end a.txt done"}, true},
        TEndCase{"FailureGoesOn",
                 false,
                 Missing,
                 {"start a.txt", "end b.txt failed", "start c.txt", "end a.txt done", "end c.txt done"},
                 false},
        TEndCase{"RefusalGoesOn",
                 true,
                 OwnerNotKept,
                 {"start a.txt", "start b.txt", "end b.txt refused", "start c.txt", "end a.txt done",
                  "end c.txt done"},
                 false}),
    CaseTables::CaseName());

// Each file in place before the next begins, where the caller names each once it is.
TEST_F(ConversionJobTest, EachFileInPlaceReportsEachBeforeTheNext)
{
    for (const char* name : {"a.txt", "b.txt"})
        WriteFileBytes(Path(name), Ansi);
    TRecorder recorder(FDir.Dir());
    TJobOptions options;
    options.EachFileInPlace = true;
    Run(recorder, {"a.txt", "b.txt"}, options);
    EXPECT_THAT(recorder.Events,
                ElementsAre("start a.txt", "end a.txt done", "start b.txt", "end b.txt done"));
}

// The stop flag: set before a file, that file is not begun; set during a question, the file asked about is
// left as it was; either way the files before are finished.
TEST_F(ConversionJobTest, TheStopFlagEndsTheRunWithTheFilesBeforeFinished)
{
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        WriteFileBytes(Path(name), Ansi);
    std::atomic<bool> stop{false};
    TRecorder recorder(FDir.Dir(), {true, true});
    recorder.OnAsk = [&](const TJobQuestion& question) { stop = question.FileName == Path("b.txt"); };
    TJobOptions options;
    options.Confirmation = TConfirmation::ForEach;
    const TJobEnd end = Run(recorder, {"a.txt", "b.txt", "c.txt"}, options, &stop);
    EXPECT_TRUE(end.Stopped);
    EXPECT_TRUE(end.InFile);
    EXPECT_EQ(end.Index, 1u);
    EXPECT_TRUE(Converted("a.txt"));
    EXPECT_EQ(ReadFileBytes(Path("b.txt")), Ansi);
    EXPECT_FALSE(fs::exists(Path("b.TMP")));

    TRecorder later(FDir.Dir());
    const TJobEnd before = Run(later, {"b.txt"}, {}, &stop);
    EXPECT_TRUE(before.Stopped);
    EXPECT_FALSE(before.InFile);
    EXPECT_THAT(later.Events, IsEmpty());
}

// A preview changes nothing and reports what the conversion would do, also of a file the guard doubts.
TEST_F(ConversionJobTest, APreviewChangesNothing)
{
    WriteFileBytes(Path("a.txt"), Ansi);
    WriteFileBytes(Path("b.txt"), Oem);
    TRecorder recorder(FDir.Dir());
    Run(recorder, {"a.txt", "b.txt"}, InMode(TJobMode::Preview));
    EXPECT_THAT(recorder.Events, ElementsAre("start a.txt", "end a.txt done", "start b.txt",
                                             "ask suspect b.txt", "end b.txt declined"));
    for (const TFileReport& report : recorder.Reports) {
        EXPECT_GT(report.Preview.Lines, 0);
        EXPECT_EQ(report.Preview.Bytes, static_cast<std::int64_t>(Ansi.size()));
    }
    EXPECT_EQ(ReadFileBytes(Path("a.txt")), Ansi);
    EXPECT_FALSE(fs::exists(Path("a.~tx")));
}

TEST_F(ConversionJobTest, ARestorePutsTheBackupBack)
{
    WriteFileBytes(Path("a.txt"), Oem);
    WriteFileBytes(Path("a.~tx"), Ansi);
    WriteFileBytes(Path("b.txt"), Oem);
    TRecorder recorder(FDir.Dir());
    Run(recorder, {"a.txt", "b.txt"}, InMode(TJobMode::Restore));
    EXPECT_THAT(recorder.Events,
                ElementsAre("start a.txt", "end a.txt done", "start b.txt", "end b.txt refused"));
    EXPECT_EQ(ReadFileBytes(Path("a.txt")), Ansi);
    EXPECT_EQ(ReadFileBytes(Path("a.~tx")), Oem);
}

// A text that is no file: judged by its sample, asked about by the name given, mapped piece by piece; a
// text declined writes nothing.
TEST_F(ConversionJobTest, ATextThatIsNoFileIsJudgedAskedAboutAndMapped)
{
    for (const bool suspect : {false, true}) {
        const std::string text = suspect ? Oem : Ansi;
        WriteFileBytes(Path("sample"), text);
        TFileStream sample(Path("sample"), fmOpenRead);
        TRecorder recorder(FDir.Dir());
        TConversionJob job(Russian(), {}, recorder);
        bool read = false;
        std::string written;
        const TFileOutcome outcome = job.ConvertText(
            sample, "the input",
            [&](char* buffer, std::size_t) {
                if (read)
                    return std::size_t{0};
                read = true;
                text.copy(buffer, text.size());
                return text.size();
            },
            [&](std::string_view mapped) {
                written += mapped;
                return true;
            });
        EXPECT_EQ(outcome, suspect ? TFileOutcome::Declined : TFileOutcome::Done);
        EXPECT_EQ(written, suspect ? std::string() : Oem);
        const std::vector<std::string> expected =
            suspect ? std::vector<std::string>{"ask suspect the input", "end the input declined"}
                    : std::vector<std::string>{"end the input done"};
        EXPECT_EQ(recorder.Events, expected);
    }
}

// `text` with each CR LF written as LF.
std::string WithLf(std::string text)
{
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    return text;
}

// Why Strict refuses a byte of 1251 to 866 `after` lines after the last line of the Russian sample.
std::string NoCounterpart(const std::string& byte, std::ptrdiff_t after)
{
    return "byte " + byte + " on line " +
           std::to_string(std::count(Ansi.begin(), Ansi.end(), '\n') + 1 + after) +
           " has no counterpart in DOS 866";
}

// The line ends and Strict of the job's mapping reach every file: the conversion, its count of characters
// substituted, the refusal of a file with such a character (the other files still done) and the preview.
TEST_F(ConversionJobTest, MappingOptionsReachEveryFile)
{
    const std::string inexact = Ansi + "\xAB\xBB\r\n";
    TCharSetMapper counter(Russian(), true);
    counter.Map(inexact.data(), inexact.size());
    const std::int64_t substituted = counter.Substituted();
    ASSERT_GE(substituted, 2);

    WriteFileBytes(Path("a.txt"), inexact);
    TRecorder lf(FDir.Dir());
    TJobOptions options;
    options.Mapping = {TLineEnds::Lf, false};
    Run(lf, {"a.txt"}, options);
    ASSERT_EQ(lf.Reports.size(), 1u);
    EXPECT_EQ(lf.Reports[0].Outcome, TFileOutcome::Done);
    EXPECT_EQ(lf.Reports[0].Substituted, substituted);
    EXPECT_EQ(ReadFileBytes(Path("a.txt")), AnsiToOemStr(WithLf(inexact), Russian()));

    for (const TJobMode mode : {TJobMode::Preview, TJobMode::Convert}) {
        WriteFileBytes(Path("a.txt"), inexact);
        WriteFileBytes(Path("b.txt"), Ansi);
        fs::remove(Path("a.~tx"));
        TRecorder strict(FDir.Dir());
        options = InMode(mode);
        options.Mapping = {TLineEnds::CrLf, true};
        Run(strict, {"a.txt", "b.txt"}, options);
        EXPECT_THAT(strict.Events,
                    ElementsAre("start a.txt", "end a.txt refused", "start b.txt", "end b.txt done"));
        ASSERT_EQ(strict.Reports.size(), 2u);
        try {
            std::rethrow_exception(strict.Reports[0].Error);
        } catch (const EInexactText& e) {
            EXPECT_EQ(e.Message(),
                      Path("a.txt") +
                          (mode == TJobMode::Preview ? " would not be converted: " : " was not converted: ") +
                          NoCounterpart("0xAB of Windows-1251 (character U+00AB '\u00AB')", 0));
        }
        EXPECT_EQ(ReadFileBytes(Path("a.txt")), inexact);
        EXPECT_FALSE(fs::exists(Path("a.~tx")));
        EXPECT_EQ(ReadFileBytes(Path("b.txt")), mode == TJobMode::Preview ? Ansi : Oem);
        fs::remove(Path("b.~tx"));
    }
}

struct TTextCase
{
    const char* Name;
    // What the guard judges, and the pieces that follow it.
    std::string Sample;
    std::vector<std::string> Rest;
    TMappingOptions Options;
    TFileOutcome Outcome;
    std::string Written;
    // What the refusal says after the name.
    std::string Why;
};

using ConversionJobTextTest = testing::TestWithParam<TTextCase>;

// A text that is no file, such as the filter's, with the job's line ends and Strict: a refusal in the part
// the guard judged writes nothing; one after it writes what came before, and says so.
TEST_P(ConversionJobTextTest, MapsAndRefusesAsAFile)
{
    const TTextCase& c = GetParam();
    TTempDir dir;
    WriteFileBytes(dir.Path("sample"), c.Sample);
    TFileStream sample(dir.Path("sample"), fmOpenRead);
    TRecorder recorder(dir.Dir());
    TJobOptions options;
    options.Mapping = c.Options;
    TConversionJob job(Russian(), options, recorder);
    std::deque<std::string> pieces{c.Sample};
    pieces.insert(pieces.end(), c.Rest.begin(), c.Rest.end());
    std::string written;
    const TFileOutcome outcome = job.ConvertText(
        sample, "the input",
        [&](char* buffer, std::size_t) {
            if (pieces.empty())
                return std::size_t{0};
            const std::string piece = pieces.front();
            pieces.pop_front();
            piece.copy(buffer, piece.size());
            return piece.size();
        },
        [&](std::string_view mapped) {
            written += mapped;
            return true;
        });
    EXPECT_EQ(outcome, c.Outcome);
    EXPECT_EQ(written, c.Written);
    ASSERT_EQ(recorder.Reports.size(), 1u);
    if (c.Why.empty()) {
        EXPECT_FALSE(recorder.Reports[0].Error);
        return;
    }
    try {
        std::rethrow_exception(recorder.Reports[0].Error);
    } catch (const EInexactText& e) {
        EXPECT_EQ(e.Message(), "the input " + c.Why);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ConversionJobTextTest,
    testing::Values(
        TTextCase{"LineEndsWithLf",
                  Ansi,
                  {"\r\nend\r"},
                  {TLineEnds::Lf, false},
                  TFileOutcome::Done,
                  WithLf(Oem + "\nend\r"),
                  ""},
        TTextCase{"StrictRefusesInTheSample",
                  Ansi + "\xAB",
                  {"\r\n"},
                  {TLineEnds::CrLf, true},
                  TFileOutcome::Refused,
                  "",
                  std::string("was not converted: ") +
                      NoCounterpart("0xAB of Windows-1251 (character U+00AB '\u00AB')", 0)},
        TTextCase{"StrictRefusesAfterTheSample",
                  Ansi,
                  {"\n", "\xBB"},
                  {TLineEnds::CrLf, true},
                  TFileOutcome::Refused,
                  Oem + "\n",
                  std::string("was converted only in part: ") +
                      NoCounterpart("0xBB of Windows-1251 (character U+00BB '\u00BB')", 1) +
                      "; the output stops before it"},
        TTextCase{"StrictRefusesInThePieceAfterTheSample",
                  Ansi,
                  {"\n\xBB"},
                  {TLineEnds::CrLf, true},
                  TFileOutcome::Refused,
                  "",
                  std::string("was not converted: ") +
                      NoCounterpart("0xBB of Windows-1251 (character U+00BB '\u00BB')", 1)},
        TTextCase{
            "StrictExact", Ansi, {"\r\n"}, {TLineEnds::CrLf, true}, TFileOutcome::Done, Oem + "\r\n", ""}),
    CaseTables::CaseName());

} // namespace
