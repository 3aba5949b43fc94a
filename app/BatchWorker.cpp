#include "app/BatchWorker.h"

#include "platform/runtime/Exceptions.h"

#include <algorithm>
#include <filesystem>
#include <utility>

TBatchWorker::TBatchWorker(std::function<void()> fileEnded)
    : FFileEnded(std::move(fileEnded)), FThread([this] { Serve(); })
{}

TBatchWorker::~TBatchWorker()
{
    {
        const std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FChanged.notify_all();
    FThread.join();
}

void TBatchWorker::Start(const AnsiString& fileName, TFileWork work)
{
    CheckCancel();
    Finish();
    std::unique_lock lock(FMutex);
    FFileName = fileName;
    FWork = std::move(work);
    FDone = 0;
    // Shown until the work's first report, which comes only after the first piece of the file.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(fileName, error);
    FTotal = error ? 0 : static_cast<std::int64_t>(size);
    FInHand = true;
    lock.unlock();
    FChanged.notify_all();
}

bool TBatchWorker::FileEnded() const
{
    const std::lock_guard lock(FMutex);
    return !FInHand;
}

void TBatchWorker::Finish()
{
    std::unique_lock lock(FMutex);
    FChanged.wait(lock, [this] { return !FInHand; });
    if (FFailure)
        std::rethrow_exception(std::exchange(FFailure, nullptr));
}

void TBatchWorker::Cancel()
{
    FCancel = true;
}

void TBatchWorker::CheckCancel() const
{
    if (FCancel)
        throw EAbort();
}

TFileProgress TBatchWorker::Progress() const
{
    const std::int64_t total = FTotal;
    return {std::min(FDone.load(), total), total};
}

void TBatchWorker::Serve()
{
    TConversionMonitor monitor;
    monitor.Progress = [this](std::int64_t done, std::int64_t total) {
        FTotal = total;
        FDone = done;
    };
    monitor.Cancel = &FCancel;
    std::unique_lock lock(FMutex);
    for (;;) {
        FChanged.wait(lock, [this] { return FInHand || FStopping; });
        if (!FInHand)
            return;
        lock.unlock();
        std::exception_ptr failure;
        try {
            FWork(FFileName, monitor);
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        FFailure = failure;
        FWork = nullptr;
        FInHand = false;
        lock.unlock();
        FChanged.notify_all();
        if (FFileEnded)
            FFileEnded();
        lock.lock();
    }
}
