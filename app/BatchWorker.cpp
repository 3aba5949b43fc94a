#include "app/BatchWorker.h"

#include "platform/runtime/Exceptions.h"

#include <algorithm>
#include <sys/stat.h>
#include <utility>

namespace {

constexpr int TickMs = 100;

} // namespace

// The window's side of the job, on the job's thread.
class TBatchWorker::TCaller : public TJobCaller
{
public:
    explicit TCaller(TBatchWorker& worker) : FWorker(worker) {}

    bool Ask(const TJobQuestion& question) override
    {
        std::unique_lock lock(FWorker.FMutex);
        if (FWorker.FStopping)
            return DefaultAnswer(question.Kind);
        FWorker.FAnswer.reset();
        QMetaObject::invokeMethod(
            &FWorker, [worker = &FWorker, question] { emit worker->question(question); },
            Qt::QueuedConnection);
        FWorker.FAnswered.wait(lock, [this] { return FWorker.FAnswer || FWorker.FStopping; });
        return FWorker.FAnswer.value_or(DefaultAnswer(question.Kind));
    }

    void FileStarted(std::size_t index, const AnsiString& fileName) override
    {
        const std::lock_guard lock(FWorker.FMutex);
        FWorker.FState = {static_cast<int>(index) + 1, fileName, {}};
        FWorker.FReported = false;
    }

    void Progress(std::int64_t done, std::int64_t total) override
    {
        const std::lock_guard lock(FWorker.FMutex);
        FWorker.FState.Progress = {std::min(done, total), total};
        FWorker.FReported = true;
    }

    void FileEnded(const TFileReport& report) override { FWorker.FReports.push_back(report); }

private:
    TBatchWorker& FWorker;
};

TBatchWorker::TBatchWorker(const TCodePagePair& pair, const TJobOptions& options,
                           std::vector<AnsiString> files, QObject* parent)
    : QObject(parent), FPair(pair), FOptions(options), FFiles(std::move(files))
{
    FTicker.setInterval(TickMs);
    connect(&FTicker, &QTimer::timeout, this, [this] { emit progress(State()); });
}

TBatchWorker::~TBatchWorker()
{
    Cancel();
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FAnswered.notify_all();
    Wait();
}

void TBatchWorker::Start()
{
    FTicker.start();
    FThread = std::thread([this] { Work(); });
}

void TBatchWorker::Cancel()
{
    FCancel = true;
}

void TBatchWorker::Wait()
{
    if (FThread.joinable())
        FThread.join();
}

void TBatchWorker::Answer(bool yes)
{
    {
        const std::lock_guard lock(FMutex);
        FAnswer = yes;
    }
    FAnswered.notify_all();
}

TBatchState TBatchWorker::State() const
{
    std::unique_lock lock(FMutex);
    TBatchState state = FState;
    const bool reported = FReported;
    lock.unlock();
    // The file's size until the job's first report, which comes only after the first piece of the file:
    // looked up here, once a tick, rather than for every file of a batch of many small ones.
    struct stat status;
    if (!reported && state.Number > 0 && stat(state.FileName.c_str(), &status) == 0)
        state.Progress.Total = status.st_size;
    return state;
}

void TBatchWorker::Work()
{
    try {
        TCaller caller(*this);
        TConversionJob job(FPair, FOptions, caller);
        FEnd = job.Run(FFiles, &FCancel);
    } catch (...) {
        FFailure = std::current_exception();
    }
    // Posted to this object, which outlives the thread, and delivered once the GUI thread's loop runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            FTicker.stop();
            emit finished();
        },
        Qt::QueuedConnection);
}
