// Tests app/BatchWorker.h: the job on a thread of its own, seen from the GUI thread: its questions wait for
// the answer, its progress and its end come as signals there, Cancel stops it, and its destruction ends it
// with a question still open.

#include "app/BatchWorker.h"

#include "platform/runtime/FaultInjection.h"
#include "tests/support/CodePagePairs.h"
#include "tests/support/FaultHook.h"
#include "tests/support/FileFixture.h"
#include "tests/support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

// "Privet mir" in 1251.
const std::string Ansi = "\xCF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0\r\n";

class BatchWorkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"a.txt", "b.txt"})
            WriteFileBytes(FDir.Path(name), Ansi);
    }
    std::vector<AnsiString> Files() const { return {FDir.Path("a.txt"), FDir.Path("b.txt")}; }
    bool Converted(const char* name) const { return ReadFileBytes(FDir.Path(name)) != Ansi; }
    static bool WaitFor(const bool& done)
    {
        return QTest::qWaitFor([&done] { return done; }, 20000);
    }

    TTempDir FDir;
    const TFaultHook FFaults;
};

// A question comes on the GUI thread while the job waits for its answer; the end comes there too, with a
// report of every file.
TEST_F(BatchWorkerTest, AsksOnTheGuiThreadAndReportsEachFileAtTheEnd)
{
    TJobOptions options;
    options.Confirmation = TConfirmation::ForEach;
    TBatchWorker worker(Russian(), options, Files());
    std::vector<AnsiString> asked;
    bool finished = false;
    QObject::connect(&worker, &TBatchWorker::question, [&](const TJobQuestion& question) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        asked.push_back(question.FileName);
        // Nothing of the file is done while the question stands.
        EXPECT_FALSE(Converted("a.txt"));
        worker.Answer(question.FileName == FDir.Path("b.txt"));
    });
    QObject::connect(&worker, &TBatchWorker::finished, [&] {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        finished = true;
    });
    worker.Start();
    ASSERT_TRUE(WaitFor(finished));

    EXPECT_EQ(asked, Files());
    EXPECT_FALSE(Converted("a.txt"));
    EXPECT_TRUE(Converted("b.txt"));
    ASSERT_EQ(worker.Reports().size(), 2u);
    EXPECT_EQ(worker.Reports()[0].Outcome, TFileOutcome::Declined);
    EXPECT_EQ(worker.Reports()[1].Outcome, TFileOutcome::Done);
    EXPECT_FALSE(worker.End().Stopped);
    EXPECT_FALSE(worker.Failure());
}

// The state of the file in hand comes as a signal every tenth of a second: its number, its name and its size
// until the first piece is done.
TEST_F(BatchWorkerTest, SignalsTheFileInHandWhileItWorks)
{
    std::atomic<bool> seen{false};
    SetFileFaultHook([&](TFileOperation operation, const AnsiString&) {
        if (operation == TFileOperation::Create) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!seen && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return 0;
    });
    TBatchWorker worker(Russian(), {}, Files());
    std::optional<TBatchState> state;
    bool finished = false;
    QObject::connect(&worker, &TBatchWorker::progress, [&](const TBatchState& s) {
        if (!state && s.Number > 0) {
            state = s;
            seen = true;
        }
    });
    QObject::connect(&worker, &TBatchWorker::finished, [&] { finished = true; });
    worker.Start();
    ASSERT_TRUE(WaitFor(finished));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->Number, 1);
    EXPECT_EQ(state->FileName, FDir.Path("a.txt"));
    EXPECT_EQ(state->Progress.Done, 0);
    EXPECT_EQ(state->Progress.Total, static_cast<std::int64_t>(Ansi.size()));
}

// Cancel while a file is written: it is left as it was, and the run ends there.
TEST_F(BatchWorkerTest, CancelLeavesTheFileInHandAsItWas)
{
    std::unique_ptr<TBatchWorker> worker = std::make_unique<TBatchWorker>(Russian(), TJobOptions{}, Files());
    SetFileFaultHook([&](TFileOperation operation, const AnsiString&) {
        if (operation == TFileOperation::Create) {
            worker->Cancel();
            EXPECT_TRUE(worker->Cancelled());
        }
        return 0;
    });
    bool finished = false;
    QObject::connect(worker.get(), &TBatchWorker::finished, [&] { finished = true; });
    worker->Start();
    ASSERT_TRUE(WaitFor(finished));
    EXPECT_TRUE(worker->End().Stopped);
    EXPECT_EQ(worker->End().Index, 0u);
    EXPECT_FALSE(Converted("a.txt"));
    EXPECT_FALSE(Converted("b.txt"));
    EXPECT_FALSE(std::filesystem::exists(FDir.Path("a.TMP")));
}

// Destroyed while the job waits for an answer: the question takes its default, No, and nothing changes.
TEST_F(BatchWorkerTest, DestroyedWithAQuestionOpenItEndsTheJob)
{
    TJobOptions options;
    options.Confirmation = TConfirmation::ForAll;
    auto worker = std::make_unique<TBatchWorker>(Russian(), options, Files());
    bool asked = false;
    QObject::connect(worker.get(), &TBatchWorker::question, [&](const TJobQuestion&) { asked = true; });
    worker->Start();
    ASSERT_TRUE(WaitFor(asked));
    worker.reset();
    EXPECT_FALSE(Converted("a.txt"));
    EXPECT_FALSE(Converted("b.txt"));
}

} // namespace
