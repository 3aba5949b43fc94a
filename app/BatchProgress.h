#pragma once
// A batch of conversions as the user sees it while it runs (app/BatchWorker.h): the window's controls are
// disabled and the window takes no input, the busy cursor shows, and once the batch has run for about a
// second (the time its questions stay open aside) a small modal window shows the file, "n of N", a bar over
// the whole batch, the bytes of the file done and Cancel.

#include "app/BatchWorker.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <memory>
#include <vector>

class QWidget;
class TProgressWindow;

class TBatchProgress : public QObject
{
    Q_OBJECT

public:
    // For `worker`, a batch of `fileCount` files of `window`, whose names that are not UTF-8 read in
    // `nameCodePage`; the window is as before once this is destroyed.
    TBatchProgress(QWidget& window, TBatchWorker& worker, int fileCount, unsigned short nameCodePage);
    ~TBatchProgress() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Tick(const TBatchState& state);
    // The time the batch has run, without the time its questions stayed open.
    qint64 RunningMs() const;
    // The busy cursor while the batch works, not while a question stands open.
    void SetBusy(bool busy);

    QWidget& FMainWindow;
    TBatchWorker& FWorker;
    const int FFileCount;
    const unsigned short FNameCodePage;
    bool FBusy = false;
    // The controls disabled for the batch, enabled again after it.
    std::vector<QPointer<QWidget>> FDisabled;
    // Since the batch began; a question is an application-modal window other than the progress window.
    QElapsedTimer FClock;
    QSet<QObject*> FQuestions;                // open now
    qint64 FQuestionsMs = 0;                  // while questions stood open before
    qint64 FQuestionOpenedAt = 0;             // when the open ones opened
    std::unique_ptr<TProgressWindow> FWindow; // once the batch has run for a second
};
