#pragma once
// A batch of conversions as the user sees it while it runs: each file's work runs on the batch's worker
// (app/BatchWorker.h) while the window waits for it in a local event loop and keeps repainting, the busy
// cursor shows, the main window takes no input, and once the batch has run for about a second (the time its
// questions stay open aside) a small modal window shows the file, "n of N", a bar over the whole batch, the
// bytes of the file done and Cancel.

#include "app/BatchWorker.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <memory>

class QWidget;
class TProgressWindow;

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

    // Runs `work` on `fileName`, the `number`-th file of the batch (from 1), on the worker and returns once
    // it has ended, rethrowing what it raised. Raises EAbort at once once Cancel has been chosen; the
    // application's loop ending meanwhile counts as Cancel.
    void Run(const AnsiString& fileName, int number, const TBatchWorker::TFileWork& work);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Tick();
    // The time the batch has run, without the time its questions stayed open.
    qint64 RunningMs() const;
    // The busy cursor from a file's start until a question opens or the batch ends.
    void SetBusy(bool busy);

    QWidget& FMainWindow;
    const int FFileCount;
    const unsigned short FNameCodePage;
    int FNumber = 0;
    bool FBusy = false;
    // Since the batch began; a question is an application-modal window other than the progress window.
    QElapsedTimer FClock;
    QSet<QObject*> FQuestions;    // open now
    qint64 FQuestionsMs = 0;      // while questions stood open before
    qint64 FQuestionOpenedAt = 0; // when the open ones opened
    QTimer FTicker;
    std::unique_ptr<TProgressWindow> FWindow; // once the batch has run for a second
    QEventLoop FLoop;                         // while a file is in hand
    // Declared last, so destroyed first: its thread, which posts to this object, has ended before any
    // other member goes.
    TBatchWorker FWorker;
};
