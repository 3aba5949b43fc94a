#include "app/BatchProgress.h"

#include "platform/gui/Application.h"
#include "platform/gui/FileNames.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

namespace {

constexpr int ShowAfterMs = 1000; // a batch that converts for less shows no progress window
constexpr int TickMs = 100;
constexpr int BarSteps = 1000;
constexpr int TextWidth = 320;

// The user's input; what the main window must not receive while a batch runs.
bool IsInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

// Esc and the close box stand for Cancel; the window stays until the batch ends.
class TProgressDialog : public QDialog
{
public:
    using QDialog::QDialog;
    std::function<void()> OnCancel;

    void reject() override
    {
        if (OnCancel)
            OnCancel();
    }
};

} // namespace

TBatchProgress::TBatchProgress(QWidget& window, int fileCount, unsigned short nameCodePage)
    : FMainWindow(window), FFileCount(fileCount), FNameCodePage(nameCodePage)
{
    FWorker.setMaxThreadCount(1);
    FClock.start();
    FTicker.setInterval(TickMs);
    connect(&FTicker, &QTimer::timeout, this, [this] { Tick(); });
    FTicker.start();
    qApp->installEventFilter(this);
}

TBatchProgress::~TBatchProgress()
{
    FWorker.waitForDone();
    SetBusy(false);
    qApp->removeEventFilter(this);
}

bool TBatchProgress::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->isWindow() && widget->isModal() && widget != FWindow.get()) {
        // A question: the time it stays open is the user's, not the batch's.
        const bool wasOpen = !FQuestions.isEmpty();
        if (event->type() == QEvent::Show)
            FQuestions.insert(widget);
        else if (event->type() == QEvent::Hide || event->type() == QEvent::Destroy)
            FQuestions.remove(widget);
        if (!wasOpen && !FQuestions.isEmpty()) {
            FQuestionOpenedAt = FClock.elapsed();
            SetBusy(false);
        } else if (wasOpen && FQuestions.isEmpty())
            FQuestionsMs += FClock.elapsed() - FQuestionOpenedAt;
    }
    if (widget && widget->window() == &FMainWindow && IsInput(event->type())) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void TBatchProgress::CheckCancel() const
{
    if (FCancel)
        throw EAbort();
}

void TBatchProgress::Run(const AnsiString& fileName, int number,
                         const std::function<void(const TConversionMonitor&)>& convert)
{
    CheckCancel();
    FFileName = DecodeFileName(fileName, FNameCodePage);
    FNumber = number;
    FDone = 0;
    // Shown until the worker's first report, which comes only after the first piece of the file.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(fileName, error);
    FTotal = error ? 0 : static_cast<std::int64_t>(size);

    TConversionMonitor monitor;
    monitor.Progress = [this](std::int64_t done, std::int64_t total) {
        FTotal = total;
        FDone = done;
    };
    monitor.Cancel = &FCancel;
    std::exception_ptr failure;
    QEventLoop loop;
    FLoop = &loop;
    {
        SetBusy(true);
        FWorker.start([this, &convert, &monitor, &failure] {
            try {
                convert(monitor);
            } catch (...) {
                failure = std::current_exception();
            }
            FFileEnded.release();
            // Posted to this object, which outlives the file, and delivered once the loop runs, however
            // soon the file is done.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (FLoop)
                        FLoop->quit();
                },
                Qt::QueuedConnection);
        });
        loop.exec();
        // The loop ended before the file did: the application is quitting, and the batch stops as on
        // Cancel. The worker uses this frame's objects until the file has ended.
        if (!FFileEnded.tryAcquire()) {
            FCancel = true;
            FFileEnded.acquire();
        }
    }
    FLoop = nullptr;
    if (failure)
        std::rethrow_exception(failure);
}

// Once per stretch of files rather than per file: a batch of many small files would spend its time
// changing the cursor of every window.
void TBatchProgress::SetBusy(bool busy)
{
    if (busy == FBusy)
        return;
    FBusy = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

qint64 TBatchProgress::RunningMs() const
{
    const qint64 now = FClock.elapsed();
    return now - FQuestionsMs - (FQuestions.isEmpty() ? 0 : now - FQuestionOpenedAt);
}

// The texts follow the batch at every tick rather than at every file: a batch of many small files would
// spend its time laying out labels.
void TBatchProgress::Tick()
{
    if (!FWindow && FQuestions.isEmpty() && RunningMs() >= ShowAfterMs)
        ShowWindow();
    ShowProgress();
}

void TBatchProgress::ShowWindow()
{
    auto* dialog = new TProgressDialog(&FMainWindow);
    FWindow.reset(dialog);
    dialog->setWindowTitle(Application().Title());
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);

    FFileLabel = new QLabel(dialog);
    FFileLabel->setFixedWidth(TextWidth);
    FCountLabel = new QLabel(dialog);
    FBar = new QProgressBar(dialog);
    FBar->setRange(0, BarSteps);
    FBar->setTextVisible(false);
    FBar->setFixedHeight(16);
    FBytesLabel = new QLabel(dialog);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, dialog);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setText(QStringLiteral("Cancel"));
    dialog->OnCancel = [this, cancel] {
        FCancel = true;
        cancel->setEnabled(false);
    };
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);
    layout->addWidget(FFileLabel);
    layout->addWidget(FCountLabel);
    layout->addWidget(FBar);
    layout->addWidget(FBytesLabel);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    ShowProgress();
    dialog->show();
}

void TBatchProgress::ShowProgress()
{
    if (!FWindow)
        return;
    const QString converting = QStringLiteral("Converting ");
    const QFontMetrics metrics = FFileLabel->fontMetrics();
    FFileLabel->setText(converting + metrics.elidedText(FFileName, Qt::ElideMiddle,
                                                        TextWidth - metrics.horizontalAdvance(converting)));
    const QString count = QStringLiteral("%1 of %2").arg(FNumber).arg(FFileCount);
    FCountLabel->setText(count);
    // Heard by what it counts, as a sighted user reads the line above it.
    if (FBar->accessibleName() != count)
        FBar->setAccessibleName(count);
    const std::int64_t total = FTotal;
    const std::int64_t done = std::min(FDone.load(), total);
    // The whole batch: the files before this one, and the part of this one done.
    const double part = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0.0;
    FBar->setValue(std::max(0, static_cast<int>((FNumber - 1 + part) * BarSteps / std::max(FFileCount, 1))));
    const QLocale locale(QLocale::English);
    FBytesLabel->setText(QStringLiteral("%1 of %2 bytes")
                             .arg(locale.toString(static_cast<qlonglong>(done)),
                                  locale.toString(static_cast<qlonglong>(total))));
}
