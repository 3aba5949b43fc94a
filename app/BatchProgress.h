#pragma once
// A batch of conversions as the user sees it while it runs: each file converts on a worker thread while
// the window keeps repainting, the busy cursor shows, the main window takes no input, and once the batch
// has run for about a second (the time its questions stay open aside) a small modal window shows the file,
// "n of N", a bar over the whole batch, the bytes of the file done and Cancel.

#include "engine/FileConversion.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QSet>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QEventLoop;
class QLabel;
class QProgressBar;

class TBatchProgress : public QObject
{
    Q_OBJECT

public:
    // For a batch of `fileCount` files of `window`, whose names that are not UTF-8 read in `nameCodePage`;
    // the window takes no input until this is destroyed.
    TBatchProgress(QWidget& window, int fileCount, unsigned short nameCodePage);
    ~TBatchProgress() override;

    // Raises EAbort once Cancel has been chosen; the batch asks before each file, ahead of its question.
    void CheckCancel() const;

    // Runs `convert` for the `number`-th file of the batch (from 1) on a worker thread and returns once it
    // has ended, rethrowing what it raised. Raises EAbort at once once Cancel has been chosen; the
    // application's loop ending meanwhile counts as Cancel.
    void Run(const AnsiString& fileName, int number,
             const std::function<void(const TConversionMonitor&)>& convert);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Tick();
    void ShowWindow();
    void ShowProgress();
    // The time the batch has run, without the time its questions stayed open.
    qint64 RunningMs() const;
    // The busy cursor from a file's start until a question opens or the batch ends.
    void SetBusy(bool busy);

    QWidget& FMainWindow;
    QThreadPool FWorker;         // one thread, kept for the whole batch
    QEventLoop* FLoop = nullptr; // while a file converts
    QSemaphore FFileEnded;       // released by the worker when it is done with a file
    const int FFileCount;
    const unsigned short FNameCodePage;
    QString FFileName;
    int FNumber = 0;
    bool FBusy = false;
    // Since the batch began; a question is an application-modal window other than the progress window.
    QElapsedTimer FClock;
    QSet<QObject*> FQuestions;    // open now
    qint64 FQuestionsMs = 0;      // while questions stood open before
    qint64 FQuestionOpenedAt = 0; // when the open ones opened
    QTimer FTicker;
    // Written by the worker, read by the GUI thread.
    std::atomic<std::int64_t> FDone{0};
    std::atomic<std::int64_t> FTotal{0};
    std::atomic<bool> FCancel{false};

    std::unique_ptr<QDialog> FWindow;
    QLabel* FFileLabel = nullptr;
    QLabel* FCountLabel = nullptr;
    QProgressBar* FBar = nullptr;
    QLabel* FBytesLabel = nullptr;
};
