// The batch's worker (app/BatchWorker.h): each file's work on one thread of its own, handed the file's
// name, its outcome brought back to the waiting thread, its progress, Cancel, and the thread's end.

#include "app/BatchWorker.h"

#include "engine/CharSetMapping.h"
#include "platform/runtime/CodePages.h"
#include "platform/runtime/Exceptions.h"
#include "tests/support/CaseTables.h"
#include "tests/support/FileFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace {

using CaseTables::operator<<;

// Blocks the worker until the test lets it go on, or a while at most, so that a fault cannot hang the test
// program.
class TGate
{
public:
    void Open() { FOpen.set_value(); }
    void Pass() const { FPassed.wait_for(std::chrono::seconds(10)); }

private:
    std::promise<void> FOpen;
    std::shared_future<void> FPassed = FOpen.get_future().share();
};

// Each file's work runs on the worker's one thread, never the caller's, with the name it was started on;
// the worker tells of each file's end, never before it (a notice may come once the next file runs).
TEST(BatchWorkerTest, WorksOnEachFileInTurnOnOneThreadOfItsOwn)
{
    TTempDir dir;
    std::vector<AnsiString> names;
    std::set<std::thread::id> threads;
    std::atomic<int> worked{0};
    std::mutex endings;
    std::vector<int> workedAtEachEnding;
    {
        TBatchWorker worker([&] {
            const std::lock_guard lock(endings);
            workedAtEachEnding.push_back(worked);
        });
        for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) {
            TGate gate;
            worker.Start(dir.Path(name), [&](const AnsiString& fileName, const TConversionMonitor&) {
                gate.Pass();
                names.push_back(fileName);
                threads.insert(std::this_thread::get_id());
                ++worked;
            });
            EXPECT_FALSE(worker.FileEnded()) << name;
            EXPECT_EQ(worker.FileName(), dir.Path(name));
            gate.Open();
            worker.Finish();
            EXPECT_TRUE(worker.FileEnded()) << name;
        }
    }
    EXPECT_EQ(names, std::vector<AnsiString>({dir.Path("A.TXT"), dir.Path("B.TXT"), dir.Path("C.TXT")}));
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
    ASSERT_EQ(workedAtEachEnding.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(workedAtEachEnding[i], i) << "notice " << i + 1 << " came before its file had ended";
}

// What a file's work raised comes back from Finish, once; the next file starts afresh.
TEST(BatchWorkerTest, FinishRethrowsWhatTheWorkRaised)
{
    TTempDir dir;
    TBatchWorker worker({});
    worker.Start(dir.Path("A.TXT"),
                 [](const AnsiString& fileName, const TConversionMonitor&) { throw EFOpenError(fileName); });
    try {
        worker.Finish();
        ADD_FAILURE() << "no failure came back";
    } catch (const EFOpenError& error) {
        EXPECT_EQ(error.Message(), "Cannot open file " + dir.Path("A.TXT"));
    }
    EXPECT_NO_THROW(worker.Finish());

    bool worked = false;
    worker.Start(dir.Path("B.TXT"), [&](const AnsiString&, const TConversionMonitor&) { worked = true; });
    EXPECT_NO_THROW(worker.Finish());
    EXPECT_TRUE(worked);
}

// A failure not yet brought back is raised by the next Start, which then starts nothing: none is lost.
TEST(BatchWorkerTest, AFailureNotYetFinishedComesBackFromTheNextStart)
{
    TTempDir dir;
    TBatchWorker worker({});
    worker.Start(dir.Path("A.TXT"),
                 [](const AnsiString& fileName, const TConversionMonitor&) { throw EFOpenError(fileName); });
    bool started = false;
    EXPECT_THROW(worker.Start(dir.Path("B.TXT"),
                              [&](const AnsiString&, const TConversionMonitor&) { started = true; }),
                 EFOpenError);
    EXPECT_NO_THROW(worker.Finish());
    EXPECT_FALSE(started);
    EXPECT_EQ(worker.FileName(), dir.Path("A.TXT"));
}

struct TProgressCase
{
    const char* Name;
    std::optional<std::string> Content; // of the file, none for a file that does not exist
    std::vector<std::pair<std::int64_t, std::int64_t>> Reports; // done, total, as the work reports them
    TFileProgress Shown;                                        // while the work is held after them
};

using Progress = ::testing::TestWithParam<TProgressCase>;

// Until the work first reports, the file's size on disk shows; then what it reported last, never more done
// than the whole.
TEST_P(Progress, ShowsTheSizeOnDiskThenWhatTheWorkReported)
{
    const TProgressCase& row = GetParam();
    TTempDir dir;
    const std::string name = dir.Path("A.TXT");
    if (row.Content)
        WriteFileBytes(name, *row.Content);
    TBatchWorker worker({});
    // A file before that got further must not show through.
    worker.Start(name,
                 [](const AnsiString&, const TConversionMonitor& monitor) { monitor.Progress(70, 80); });
    worker.Finish();

    TGate reported, gate;
    worker.Start(name, [&](const AnsiString&, const TConversionMonitor& monitor) {
        for (const auto& [done, total] : row.Reports)
            monitor.Progress(done, total);
        reported.Open();
        gate.Pass();
    });
    reported.Pass();
    const TFileProgress shown = worker.Progress();
    gate.Open();
    worker.Finish();
    EXPECT_EQ(shown.Done, row.Shown.Done);
    EXPECT_EQ(shown.Total, row.Shown.Total);
}

INSTANTIATE_TEST_SUITE_P(
    BatchWorkerTest, Progress,
    ::testing::Values(TProgressCase{"NotYetReported", std::string(12345, 'x'), {}, {0, 12345}},
                      TProgressCase{"NoSuchFile", std::nullopt, {}, {0, 0}},
                      TProgressCase{"EmptyFile", std::string(), {}, {0, 0}},
                      TProgressCase{"Reported", std::string(12345, 'x'), {{4096, 12345}}, {4096, 12345}},
                      TProgressCase{"LastReportCounts",
                                    "abc",
                                    {{1048576, 3145728}, {2097152, 3145728}},
                                    {2097152, 3145728}},
                      TProgressCase{"GrownPastItsSize", "abc", {{5000, 4096}}, {4096, 4096}}),
    CaseTables::CaseName());

// Cancel reaches the work in hand through its monitor, and no later file starts.
TEST(BatchWorkerTest, CancelStopsTheWorkInHandAndRefusesTheNext)
{
    TTempDir dir;
    TBatchWorker worker({});
    EXPECT_NO_THROW(worker.CheckCancel());
    TGate cancelled;
    bool seen = false;
    worker.Start(dir.Path("A.TXT"), [&](const AnsiString&, const TConversionMonitor& monitor) {
        cancelled.Pass();
        seen = monitor.Cancel != nullptr && monitor.Cancel->load();
        if (seen)
            throw EAbort();
    });
    worker.Cancel();
    cancelled.Open();
    EXPECT_THROW(worker.Finish(), EAbort);
    EXPECT_TRUE(seen);

    EXPECT_THROW(worker.CheckCancel(), EAbort);
    bool started = false;
    EXPECT_THROW(worker.Start(dir.Path("B.TXT"),
                              [&](const AnsiString&, const TConversionMonitor&) { started = true; }),
                 EAbort);
    EXPECT_TRUE(worker.FileEnded());
    EXPECT_NO_THROW(worker.Finish());
    EXPECT_FALSE(started);
    EXPECT_EQ(worker.FileName(), dir.Path("A.TXT"));
}

// The worker ends with its owner only once the file in hand has: the work never outlives what it uses.
TEST(BatchWorkerTest, EndsOnlyOnceTheFileInHandHasEnded)
{
    TTempDir dir;
    std::atomic<bool> ending{false};
    std::atomic<bool> finished{false};
    {
        TBatchWorker worker({});
        TGate started;
        worker.Start(dir.Path("A.TXT"), [&](const AnsiString&, const TConversionMonitor&) {
            started.Open();
            while (!ending)
                std::this_thread::yield();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            finished = true;
        });
        started.Pass();
        ending = true;
    }
    EXPECT_TRUE(finished);
}

// A real conversion on the worker: the monitor carries the engine's progress, and the file is converted.
TEST(BatchWorkerTest, CarriesARealConversionsProgress)
{
    TTempDir dir;
    const std::string name = dir.Path("A.TXT");
    const std::string line = "caf\xE9 na\xEFve\r\n";
    std::string content;
    while (content.size() < 3 * 1024 * 1024)
        content += line;
    WriteFileBytes(name, content);
    const auto size = static_cast<std::int64_t>(content.size());
    const TCodePagePair& pair = ParseCodePagePair("1252/850");
    TConversionBatch batch;
    TBatchWorker worker({});
    worker.Start(name, [&](const AnsiString& fileName, const TConversionMonitor& monitor) {
        batch.ConvertFile(fileName, true, pair, monitor);
    });
    worker.Finish();
    EXPECT_EQ(worker.Progress().Done, size);
    EXPECT_EQ(worker.Progress().Total, size);
    EXPECT_EQ(ReadFileBytes(name), AnsiToOemStr(content, pair));
    EXPECT_EQ(ReadFileBytes(dir.Path("A.~TX")), content);
}

} // namespace
