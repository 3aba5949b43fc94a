#pragma once
// The window's batch as one object on the GUI thread: the conversion job (engine/ConversionJob.h) runs on a
// thread of its own, and what the window needs of it comes as signals on the GUI thread: how far it is,
// each question (answered by Answer, while the job waits), and its end with a report of every file.
//
//     TBatchWorker worker(pair, options, files);
//     connect(&worker, &TBatchWorker::question, [&](const TJobQuestion& q) { worker.Answer(Ask(q)); });
//     connect(&worker, &TBatchWorker::finished, [&] { ... worker.Reports() ... });
//     worker.Start();

#include "engine/ConversionJob.h"

#include <QObject>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct TFileProgress
{
    std::int64_t Done = 0; // never more than Total
    std::int64_t Total = 0;
};

// Where the batch is: the file in hand, its number of the batch (from 1, 0 before the first) and its bytes.
struct TBatchState
{
    int Number = 0;
    AnsiString FileName;
    TFileProgress Progress;
};

class TBatchWorker : public QObject
{
    Q_OBJECT

public:
    TBatchWorker(const TCodePagePair& pair, const TJobOptions& options, std::vector<AnsiString> files,
                 QObject* parent = nullptr);
    // Cancels the batch and waits for its thread: the file in hand is left as it was, and a question
    // still unanswered takes its default answer.
    ~TBatchWorker() override;
    TBatchWorker(const TBatchWorker&) = delete;
    TBatchWorker& operator=(const TBatchWorker&) = delete;

    // Begins the job on its thread; once only.
    void Start();
    // Asks the job to stop: the file in hand is left as it was, unless it is being put in place.
    void Cancel();
    bool Cancelled() const { return FCancel; }
    // Waits until the job has ended; finished is still to come, through the event loop.
    void Wait();
    // The answer to the question last signalled; true for Yes.
    void Answer(bool yes);

    TBatchState State() const;
    // Once finished: what became of each file reached, in the order the job reported them, how the job
    // ended, and what it raised beyond the files, if anything.
    const std::vector<TFileReport>& Reports() const { return FReports; }
    const TJobEnd& End() const { return FEnd; }
    std::exception_ptr Failure() const { return FFailure; }

signals:
    // About every tenth of a second while the job runs.
    void progress(const TBatchState& state);
    // The job waits for Answer.
    void question(const TJobQuestion& question);
    void finished();

private:
    class TCaller;
    void Work();

    const TCodePagePair& FPair;
    const TJobOptions FOptions;
    const std::vector<AnsiString> FFiles;
    std::atomic<bool> FCancel{false};
    QTimer FTicker;

    mutable std::mutex FMutex;
    std::condition_variable FAnswered;
    TBatchState FState;
    // Whether the file in hand has reported its progress yet.
    bool FReported = false;
    std::optional<bool> FAnswer;
    bool FStopping = false;

    // Written by the job's thread before finished, read after it.
    std::vector<TFileReport> FReports;
    TJobEnd FEnd;
    std::exception_ptr FFailure;

    std::thread FThread;
};
