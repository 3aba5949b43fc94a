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

// The busy cursor while a file converts; a question in between shows the usual one.
class TBusyCursor
{
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

} // namespace

TBatchProgress::TBatchProgress(QWidget& window, int fileCount) : FMainWindow(window), FFileCount(fileCount)
{
    FWorker.setMaxThreadCount(1);
    FTicker.setInterval(TickMs);
    connect(&FTicker, &QTimer::timeout, this, [this] { Tick(); });
    qApp->installEventFilter(this);
}

TBatchProgress::~TBatchProgress()
{
    FWorker.waitForDone();
    qApp->removeEventFilter(this);
}

bool TBatchProgress::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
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
    if (!FTicker.isActive())
        FTicker.start();
    FFileName = DecodeFileName(fileName);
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
        const TBusyCursor busy;
        FConverting = true;
        FClock.start();
        ShowProgress();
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
        FConverting = false;
        FConvertedMs += FClock.elapsed();
    }
    FLoop = nullptr;
    ShowProgress();
    if (failure)
        std::rethrow_exception(failure);
}

void TBatchProgress::Tick()
{
    if (!FWindow && FConverting && FConvertedMs + FClock.elapsed() >= ShowAfterMs)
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
    FCountLabel->setText(QStringLiteral("%1 of %2").arg(FNumber).arg(FFileCount));
    const std::int64_t total = FTotal;
    const std::int64_t done = std::min(FDone.load(), total);
    FBar->setValue(total > 0 ? static_cast<int>(done * BarSteps / total) : 0);
    const QLocale locale(QLocale::English);
    FBytesLabel->setText(QStringLiteral("%1 of %2 bytes")
                             .arg(locale.toString(static_cast<qlonglong>(done)),
                                  locale.toString(static_cast<qlonglong>(total))));
}
