#include "app/Main.h"

#include "app/About.h"
#include "app/BatchProgress.h"
#include "app/BatchWorker.h"
#include "platform/gui/Application.h"
#include "platform/runtime/FileSystem.h"
#include "platform/runtime/SysUtils.h"

#include <QDropEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>

namespace fs = std::filesystem;

QPointer<TFrmMain> FrmMain;

namespace {

// Indexed by OptAnsiOem's checked state.
const char* const CharSetDirectionNames[2] = {"Oem to Ansi", "Ansi to Oem"};

// %1 the subject, %2 the direction name; the line feed comes before the carriage return.
const char* const ConversionQuestion =
    "Convert %1 form %2 character set?\n\rWarning: this mapping may be irreversible!";

const char* const ForAllSubject = "these files";

// %1 the file, %2 what the guard found in it.
const char* const SuspectTextQuestion = "%1 %2. Convert it anyway?";

// Above the files a batch left as they were, each with why.
const char* const NotConvertedHeading = "These files were not converted and stay selected:";

// Below them, where the files converted had characters that the target lacks: %1 the characters, %2 "s"
// for more than one, %3 the files, %4 likewise, %5 the target code page.
const char* const SubstitutedNote =
    "%1 character%2 of %3 converted file%4 had no counterpart in %5 and became a "
    "look-alike or \"?\".";

// The local files among what is dragged, as bytes. A name that is not UTF-8 comes percent-encoded byte
// by byte, which decoding the URL to text would turn into replacement characters.
std::vector<AnsiString> DroppedFiles(const QMimeData& data)
{
    std::vector<AnsiString> paths;
    for (const QUrl& url : data.urls()) {
        // A file of another machine is not this one's file of the same path.
        const QString host = url.host();
        if (!url.isLocalFile() ||
            !(host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0))
            continue;
        paths.push_back(
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
    }
    return paths;
}

} // namespace

TFrmMain::TFrmMain(const TCodePagePair& pair, QWidget* owner, TLineEnds lineEnds)
    : TForm(owner), FPair(pair), FLineEnds(lineEnds)
{
    FrmMain = this;
    Application().SetNameCodePage(pair.Ansi);
    ReadForm(QStringLiteral("TFRMMAIN"));
    CbxDrives->SetNameCodePage(pair.Ansi);
    LbxDirectories->SetNameCodePage(pair.Ansi);
    LbxFiles->SetNameCodePage(pair.Ansi);
    const QString ansi = QString::fromStdString(AnsiCodePageName(pair));
    const QString oem = QString::fromStdString(OemCodePageName(pair));
    OptAnsiOem->SetHint(ansi + QStringLiteral(" to ") + oem);
    OptOemAnsi->SetHint(oem + QStringLiteral(" to ") + ansi);
    // The box takes no focus, so no label points at it; it is heard by the caption above it.
    FileNameEdit->setAccessibleName(LblFileName->ReadCaption());
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refresh, &QShortcut::activated, this, [this] { CallFromQt([this] { ReadListsAgain(); }); });
    setAcceptDrops(true);
    // The application's loop ending while a batch runs (a quit that does not ask the windows) stops the
    // batch as Cancel does; the window waits for it as it goes.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (FBatch)
            FBatch->Cancel();
    });
}

// Declared here, where the batch's types are whole.
TFrmMain::~TFrmMain()
{
    FBatchProgress.reset();
    FBatch.reset();
}

void TFrmMain::ReadListsAgain()
{
    // Not while a batch works through the files listed: it reports on them by their rows.
    if (Converting())
        return;
    std::set<AnsiString> selected;
    for (int i = 0; i < LbxFiles->ItemCount(); ++i)
        if (LbxFiles->Selected(i))
            selected.insert(LbxFiles->FileNameBytes(i));
    // The box names what Convert would convert, also when the folder has gone meanwhile: both lists then
    // move to its nearest parent and say so, and nothing stays selected.
    const auto showSelection = qScopeGuard([this] { LbxFilesClick(LbxFiles); });
    LbxDirectories->ReadAgain();
    LbxFiles->ReadAgain();
    for (int i = 0; i < LbxFiles->ItemCount(); ++i)
        if (selected.count(LbxFiles->FileNameBytes(i)))
            LbxFiles->SetSelected(i, true);
}

void TFrmMain::OpenFiles(const std::vector<AnsiString>& paths)
{
    if (paths.empty())
        return;
    const AnsiString first = NormalizeDirectory(paths.front());
    std::error_code error;
    const AnsiString folder = fs::is_directory(first, error) ? first : ExtractFileDir(first);
    // A new folder is read as the lists move to it; the same one is read afresh, for files made since.
    const bool sameFolder = LbxFiles->DirectoryBytes() == folder;
    LbxDirectories->SetDirectoryBytes(folder);
    if (sameFolder)
        LbxFiles->ReadAgain();
    AnsiString refused;
    int firstRow = -1;
    for (const AnsiString& path : paths) {
        const fs::path file(NormalizeDirectory(path));
        if (file == folder)
            continue;
        int row = -1;
        if (file.parent_path() == folder)
            for (int i = 0; i < LbxFiles->ItemCount() && row < 0; ++i)
                if (LbxFiles->FileNameBytes(i) == file.filename().native())
                    row = i;
        if (row >= 0) {
            LbxFiles->SetSelected(row, true);
            firstRow = firstRow < 0 ? row : std::min(firstRow, row);
            continue;
        }
        refused += refused.empty() ? "" : "\n";
        refused += (fs::exists(file, error) ? "Not a file listed in " + folder + ": " : "File not found: ") +
                   file.native();
    }
    if (firstRow >= 0)
        LbxFiles->scrollToItem(LbxFiles->item(firstRow));
    LbxFilesClick(LbxFiles);
    if (!refused.empty())
        throw EInOutError(refused);
}

void TFrmMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFiles(*event->mimeData()).empty())
        event->acceptProposedAction();
}

void TFrmMain::dropEvent(QDropEvent* event)
{
    const std::vector<AnsiString> paths = DroppedFiles(*event->mimeData());
    if (paths.empty())
        return;
    event->acceptProposedAction();
    // After the drop has ended: a message must not hold up the program the files came from.
    QTimer::singleShot(0, this, [this, paths] { CallFromQt([this, &paths] { OpenFiles(paths); }); });
}

void TFrmMain::LbxFilesClick(TObject*)
{
    const QStringList items = LbxFiles->Items();
    QString text;
    for (int i = 0; i < items.size(); ++i)
        if (LbxFiles->Selected(i))
            text += u'"' + items[i] + QStringLiteral("\" ");
    FileNameEdit->SetText(text);
}

void TFrmMain::LbxFilesDblClick(TObject*)
{
    BtnConvert->Click();
}

void TFrmMain::LbxDirectoriesDblClick(TObject*)
{
    LbxFiles->ReadAgain();
}

void TFrmMain::BtnCloseClick(TObject*)
{
    Close();
}

void TFrmMain::BtnAboutClick(TObject*)
{
    const std::unique_ptr<TFrmAbout> about = std::make_unique<TFrmAbout>(this);
    about->ShowModal();
}

void TFrmMain::BtnConvertClick(TObject*)
{
    if (FBatch)
        return;
    AnsiString prefix = LbxFiles->DirectoryBytes();
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    if (LbxFiles->SelCount() <= 0)
        return;
    std::vector<AnsiString> files;
    FBatchRows.clear();
    for (int i = 0; i < LbxFiles->ItemCount(); ++i)
        if (LbxFiles->Selected(i)) {
            files.push_back(prefix + LbxFiles->FileNameBytes(i));
            FBatchRows.push_back(i);
        }
    TJobOptions options;
    options.AnsiToOem = OptAnsiOem->Checked();
    options.Mapping.LineEnds = FLineEnds;
    options.Confirmation = OptNo->Checked()        ? TConfirmation::Never
                           : OptForEach->Checked() ? TConfirmation::ForEach
                                                   : TConfirmation::ForAll;
    options.StopAtFailure = true;
    options.InPlaceBeforeQuestions = true;
    FBatch = std::make_unique<TBatchWorker>(FPair, options, std::move(files));
    connect(FBatch.get(), &TBatchWorker::question, this, [this](const TJobQuestion& question) {
        bool yes = DefaultAnswer(question.Kind);
        const auto answer = qScopeGuard([this, &yes] { FBatch->Answer(yes); });
        CallFromQt([&] { yes = AnswerQuestion(question); });
    });
    connect(FBatch.get(), &TBatchWorker::finished, this, [this] { CallFromQt([this] { BatchEnded(); }); });
    FBatchProgress =
        std::make_unique<TBatchProgress>(*this, *FBatch, static_cast<int>(FBatchRows.size()), FPair.Ansi);
    FBatch->Start();
}

void TFrmMain::BatchEnded()
{
    const std::unique_ptr<TBatchWorker> batch = std::move(FBatch);
    FBatchProgress.reset();
    if (const std::exception_ptr failure = batch->Failure())
        std::rethrow_exception(failure);
    std::exception_ptr failure;
    QStringList notConverted;
    std::vector<int> converted;
    std::set<AnsiString> keep;
    std::int64_t substituted = 0;
    int substitutedFiles = 0;
    for (const TFileReport& report : batch->Reports()) {
        const int row = FBatchRows[report.Index];
        if (report.Outcome == TFileOutcome::Done) {
            converted.push_back(row);
            substituted += report.Substituted;
            substitutedFiles += report.Substituted > 0;
        } else if (report.Outcome == TFileOutcome::Failed) {
            if (!failure)
                failure = report.Error;
        } else if (report.Outcome == TFileOutcome::Refused || (report.Outcome == TFileOutcome::Declined &&
                                                               report.DeclinedBy != TQuestionKind::Convert)) {
            keep.insert(LbxFiles->FileNameBytes(row));
            try {
                if (report.Error)
                    std::rethrow_exception(report.Error);
                notConverted << DecodeFileName(report.FileName + " " + report.Verdict.Finding, FPair.Ansi);
            } catch (const Exception& e) {
                notConverted << DecodeFileName(e.MessageWithReason(), FPair.Ansi);
            }
        }
    }
    const TJobEnd& end = batch->End();
    if (end.Stopped || end.Failed || failure) {
        // The list is not re-read: converted content taken for the original would be converted again by
        // the next press, so only what is still to do stays selected, and the box says so.
        for (const int row : converted)
            LbxFiles->SetSelected(row, false);
        LbxFilesClick(LbxFiles);
    } else {
        LbxFiles->ReadAgain();
        // The files left as they were stay selected, and the box says so.
        for (int i = 0; i < LbxFiles->ItemCount() && !keep.empty(); ++i)
            if (keep.count(LbxFiles->FileNameBytes(i)))
                LbxFiles->SetSelected(i, true);
        if (!keep.empty())
            LbxFilesClick(LbxFiles);
    }
    // The one report at the end of a batch, where it is shown, also says what became a look-alike.
    if (!notConverted.isEmpty() && substituted > 0)
        notConverted << QString()
                     << QString::fromLatin1(SubstitutedNote)
                            .arg(substituted)
                            .arg(QLatin1String(substituted == 1 ? "" : "s"))
                            .arg(substitutedFiles)
                            .arg(QLatin1String(substitutedFiles == 1 ? "" : "s"))
                            .arg(QString::fromStdString(OptAnsiOem->Checked() ? OemCodePageName(FPair)
                                                                              : AnsiCodePageName(FPair)));
    if (!notConverted.isEmpty())
        Application().MessageBox(QString::fromLatin1(NotConvertedHeading) + u'\n' + notConverted.join(u'\n'),
                                 Application().Title(), MB_OK | MB_ICONWARNING);
    if (failure)
        std::rethrow_exception(failure);
}

bool TFrmMain::AnswerQuestion(const TJobQuestion& question)
{
    QString text;
    switch (question.Kind) {
    case TQuestionKind::Convert: {
        const QString subject = question.FileName.empty() ? QString::fromLatin1(ForAllSubject)
                                                          : DecodeFileName(question.FileName, FPair.Ansi);
        // One substitution pass: a "%" in the path is text.
        text = QString::fromLatin1(ConversionQuestion)
                   .arg(subject, QString::fromLatin1(CharSetDirectionNames[OptAnsiOem->Checked()]));
        break;
    }
    // A file that is the conversion of its backup already is asked about as the guard's findings are.
    case TQuestionKind::SuspectText:
    case TQuestionKind::AlreadyConverted:
        text = QString::fromLatin1(SuspectTextQuestion)
                   .arg(DecodeFileName(question.FileName, FPair.Ansi),
                        DecodeFileName(question.Verdict.Finding, FPair.Ansi));
        break;
    }
    const unsigned defaultButton = DefaultAnswer(question.Kind) ? 0 : MB_DEFBUTTON2;
    return Application().MessageBox(text, Application().Title(), MB_YESNO | MB_ICONWARNING | defaultButton) ==
           IDYES;
}
