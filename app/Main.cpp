#include "app/Main.h"

#include "app/About.h"
#include "app/BatchProgress.h"
#include "engine/EncodingGuess.h"
#include "engine/FileConversion.h"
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

TFrmMain::TFrmMain(const TCodePagePair& pair, QWidget* owner) : TForm(owner), FPair(pair)
{
    FrmMain = this;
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
}

void TFrmMain::ReadListsAgain()
{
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
    AnsiString prefix = LbxFiles->DirectoryBytes();
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    FNewBatch = true;
    const int selected = LbxFiles->SelCount();
    if (selected <= 0)
        return;
    const int count = LbxFiles->ItemCount();
    TConversionBatch batch;
    TBatchProgress progress(*this, selected, FPair.Ansi);
    int number = 0;
    try {
        for (int i = 0; i < count; ++i) {
            if (!LbxFiles->Selected(i))
                continue;
            ++number;
            // A file that finished despite Cancel ends the batch here, before another question.
            progress.CheckCancel();
            const AnsiString fileName = prefix + LbxFiles->FileNameBytes(i);
            const bool ansiToOem = OptAnsiOem->Checked();
            std::unique_ptr<THeldFile> held;
            if (!ConfirmConversion(fileName) ||
                !ConfirmText(progress, batch, held, fileName, number, ansiToOem))
                continue;
            if (!ConvertHeld(progress, batch, std::move(held), number, ansiToOem))
                continue;
            // Converted content taken for the original would be converted again by the next press.
            LbxFiles->SetSelected(i, false);
        }
    } catch (...) {
        // The list is not re-read: what stays selected is what is still to do, and the box says so.
        LbxFilesClick(LbxFiles);
        throw;
    }
    LbxFiles->ReadAgain();
}

bool TFrmMain::ConfirmText(TBatchProgress& progress, TConversionBatch& batch,
                           std::unique_ptr<THeldFile>& held, const AnsiString& fileName, int number,
                           bool ansiToOem)
{
    TTextVerdict verdict;
    progress.Run(fileName, number, [&](const AnsiString& name, const TConversionMonitor& monitor) {
        held = batch.Hold(name, FPair);
        verdict = CheckText(held->Content(), ansiToOem, FPair, monitor.Cancel);
    });
    return !verdict.Suspect() || ConfirmSuspect(fileName, verdict.Finding);
}

bool TFrmMain::ConfirmSuspect(const AnsiString& fileName, const AnsiString& finding)
{
    const QString question =
        QString::fromLatin1(SuspectTextQuestion)
            .arg(DecodeFileName(fileName, FPair.Ansi), DecodeFileName(finding, FPair.Ansi));
    return Application().MessageBox(question, Application().Title(),
                                    MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

bool TFrmMain::ConvertHeld(TBatchProgress& progress, TConversionBatch& batch, std::unique_ptr<THeldFile> held,
                           int number, bool ansiToOem)
{
    const AnsiString fileName = held->FileName();
    const auto convert = [&](const AnsiString&, const TConversionMonitor& monitor) {
        if (!held)
            held = batch.Hold(fileName, FPair);
        batch.Stage(std::move(held), ansiToOem, FPair, monitor);
        if (const std::vector<TConversionFailure> failures = batch.Commit(); !failures.empty())
            std::rethrow_exception(failures.front().Error);
    };
    try {
        progress.Run(fileName, number, convert);
        return true;
    } catch (const EAlreadyConverted&) {
        // Asked as the guard's findings are; a second reading of the file only where the answer is Yes.
        if (!ConfirmSuspect(fileName, "is already converted from its backup " + BackupFileName(fileName)))
            return false;
    }
    progress.Run(fileName, number, [&](const AnsiString& name, const TConversionMonitor& monitor) {
        TConversionMonitor again = monitor;
        again.ConvertAgain = [] { return true; };
        convert(name, again);
    });
    return true;
}

bool TFrmMain::ConfirmConversion(const AnsiString& fileName)
{
    if (OptNo->Checked())
        return true;
    const QString subject =
        OptForAll->Checked() ? QString::fromLatin1(ForAllSubject) : DecodeFileName(fileName, FPair.Ansi);
    // One substitution pass: a "%" in the path is text.
    const QString question =
        QString::fromLatin1(ConversionQuestion)
            .arg(subject, QString::fromLatin1(CharSetDirectionNames[OptAnsiOem->Checked()]));
    const auto ask = [&question] {
        return Application().MessageBox(question, Application().Title(),
                                        MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
    };
    if (OptForEach->Checked())
        return ask();
    if (OptForAll->Checked() && FNewBatch) {
        FNewBatch = false;
        FBatchAnswer = ask();
    }
    return FBatchAnswer;
}
