#include "app/BatchProgress.h"

#include "platform/gui/Application.h"
#include "platform/gui/FileNames.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {

constexpr int ShowAfterMs = 1000; // a batch that converts for less shows no progress window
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

} // namespace

// The progress window. Esc and the close box stand for Cancel; the window stays until the batch ends.
class TProgressWindow : public QDialog
{
public:
    TProgressWindow(QWidget& owner, std::function<void()> onCancel);

    // The file, its number of the batch's `count`, and how far it is.
    void SetProgress(const QString& fileName, int number, int count, TFileProgress progress);

    void reject() override;

private:
    const std::function<void()> FOnCancel;
    QLabel* const FFileLabel;
    QLabel* const FCountLabel;
    QProgressBar* const FBar;
    QLabel* const FBytesLabel;
    QPushButton* FCancelButton = nullptr;
};

TProgressWindow::TProgressWindow(QWidget& owner, std::function<void()> onCancel)
    : QDialog(&owner), FOnCancel(std::move(onCancel)), FFileLabel(new QLabel(this)),
      FCountLabel(new QLabel(this)), FBar(new QProgressBar(this)), FBytesLabel(new QLabel(this))
{
    setWindowTitle(Application().Title());
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    FFileLabel->setFixedWidth(TextWidth);
    FBar->setRange(0, BarSteps);
    FBar->setTextVisible(false);
    FBar->setFixedHeight(16);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    FCancelButton = buttons->button(QDialogButtonBox::Cancel);
    FCancelButton->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(6);
    layout->addWidget(FFileLabel);
    layout->addWidget(FCountLabel);
    layout->addWidget(FBar);
    layout->addWidget(FBytesLabel);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TProgressWindow::reject()
{
    FOnCancel();
    FCancelButton->setEnabled(false);
}

void TProgressWindow::SetProgress(const QString& fileName, int number, int count, TFileProgress progress)
{
    const QString converting = QStringLiteral("Converting ");
    const QFontMetrics metrics = FFileLabel->fontMetrics();
    FFileLabel->setText(converting + metrics.elidedText(fileName, Qt::ElideMiddle,
                                                        TextWidth - metrics.horizontalAdvance(converting)));
    const QString countText = QStringLiteral("%1 of %2").arg(number).arg(count);
    FCountLabel->setText(countText);
    // Heard by the file and the count, as a sighted user reads the lines above it.
    const QString barName = converting + fileName + QStringLiteral(", ") + countText;
    if (FBar->accessibleName() != barName)
        FBar->setAccessibleName(barName);
    // The whole batch: the files before this one, and the part of this one done.
    const double part =
        progress.Total > 0 ? static_cast<double>(progress.Done) / static_cast<double>(progress.Total) : 0.0;
    FBar->setValue(std::max(0, static_cast<int>((number - 1 + part) * BarSteps / std::max(count, 1))));
    const QLocale locale(QLocale::English);
    FBytesLabel->setText(QStringLiteral("%1 of %2 bytes")
                             .arg(locale.toString(static_cast<qlonglong>(progress.Done)),
                                  locale.toString(static_cast<qlonglong>(progress.Total))));
}

TBatchProgress::TBatchProgress(QWidget& window, TBatchWorker& worker, int fileCount,
                               unsigned short nameCodePage)
    : FMainWindow(window), FWorker(worker), FFileCount(fileCount), FNameCodePage(nameCodePage)
{
    FClock.start();
    for (QWidget* control : window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!control->isWindow() && control->isEnabled()) {
            control->setEnabled(false);
            FDisabled.emplace_back(control);
        }
    connect(&worker, &TBatchWorker::progress, this, [this](const TBatchState& state) { Tick(state); });
    qApp->installEventFilter(this);
    SetBusy(true);
}

TBatchProgress::~TBatchProgress()
{
    SetBusy(false);
    qApp->removeEventFilter(this);
    for (const QPointer<QWidget>& control : FDisabled)
        if (control)
            control->setEnabled(true);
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
        } else if (wasOpen && FQuestions.isEmpty()) {
            FQuestionsMs += FClock.elapsed() - FQuestionOpenedAt;
            SetBusy(true);
        }
    }
    if (widget && widget->window() == &FMainWindow && IsInput(event->type())) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Once per batch and question rather than per file: a batch of many small files would spend its time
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
void TBatchProgress::Tick(const TBatchState& state)
{
    const bool opening = !FWindow && FQuestions.isEmpty() && RunningMs() >= ShowAfterMs;
    if (opening)
        FWindow = std::make_unique<TProgressWindow>(FMainWindow, [this] { FWorker.Cancel(); });
    if (FWindow && state.Number > 0)
        FWindow->SetProgress(DecodeFileName(state.FileName, FNameCodePage), state.Number, FFileCount,
                             state.Progress);
    if (opening)
        FWindow->show();
}
