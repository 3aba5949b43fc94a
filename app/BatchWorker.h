#pragma once
// The thread on which a batch works on its files, one file at a time, so that the thread that runs the
// batch stays free to wait as it likes (the window keeps repainting and asks its questions between files).
// It reports the bytes done of the file in hand and takes a request to cancel; it knows nothing of windows.
//
//     TBatchWorker worker([] { /* on the worker's thread: wake the waiting thread */ });
//     worker.Start(fileName, [&](const AnsiString& name, const TConversionMonitor& monitor) {
//         batch.ConvertFile(name, ansiToOem, pair, monitor);
//     });
//     ... wait until worker.FileEnded(), showing worker.Progress() ...
//     worker.Finish(); // rethrows what the conversion raised

#include "engine/FileConversion.h"
#include "platform/runtime/AnsiString.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

struct TFileProgress
{
    std::int64_t Done = 0; // never more than Total
    std::int64_t Total = 0;
};

class TBatchWorker
{
public:
    // The work on one file, handed the file's name and the monitor through which it reports its progress
    // and sees Cancel. It runs on the worker's thread.
    using TFileWork = std::function<void(const AnsiString& fileName, const TConversionMonitor& monitor)>;

    // `fileEnded` is called on the worker's thread each time the work on a file has ended, once
    // FileEnded() holds.
    explicit TBatchWorker(std::function<void()> fileEnded);
    // Waits for the file in hand, if any, then ends the thread: nothing of this object is used after.
    ~TBatchWorker();
    TBatchWorker(const TBatchWorker&) = delete;
    TBatchWorker& operator=(const TBatchWorker&) = delete;

    // Hands the worker `work` on `fileName` and returns at once. Raises EAbort instead once Cancel has
    // been chosen. A file started before and not yet finished is finished first, and what it raised is
    // raised here instead.
    void Start(const AnsiString& fileName, TFileWork work);
    // Whether the work on the file started last has ended.
    bool FileEnded() const;
    // Waits until the work on the file started last has ended and rethrows what it raised.
    void Finish();

    // Asks the work in hand to stop and refuses every later Start.
    void Cancel();
    // Raises EAbort once Cancel has been chosen.
    void CheckCancel() const;

    // The file started last; for the thread that starts files.
    const AnsiString& FileName() const { return FFileName; }
    // Of the file started last: its size on disk until the work's first report.
    TFileProgress Progress() const;

private:
    void Serve();

    const std::function<void()> FFileEnded;
    std::atomic<bool> FCancel{false};
    std::atomic<std::int64_t> FDone{0};
    std::atomic<std::int64_t> FTotal{0};

    mutable std::mutex FMutex;
    std::condition_variable FChanged;
    // A file is in hand from Start until its work has ended. Its name and work are written under FMutex
    // while none is, so the worker reads them as they were when it took the file.
    AnsiString FFileName;
    TFileWork FWork;
    bool FInHand = false;
    bool FStopping = false;
    std::exception_ptr FFailure;

    // Last: started once everything it uses exists, and joined before any of it goes.
    std::thread FThread;
};
