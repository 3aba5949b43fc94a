#include "Main.h"

#include "About.h"
#include "engine/FileConversion.h"
#include "platform/gui/Application.h"

#include <memory>

QPointer<TFrmMain> FrmMain;

namespace {

// Indexed by OptAnsiOem's checked state.
const char* const CharSetDirectionNames[2] = {"Oem to Ansi", "Ansi to Oem"};

// %1 the subject, %2 the direction name; the line feed comes before the carriage return.
const char* const ConversionQuestion =
    "Convert %1 form %2 character set?\n\rWarning: this mapping may be irreversible!";

const char* const ForAllSubject = "these files";

} // namespace

TFrmMain::TFrmMain(QWidget* owner) : TForm(owner)
{
    FrmMain = this;
    ReadForm(QStringLiteral("TFRMMAIN"));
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
    LbxFiles->Update();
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
    if (LbxFiles->SelCount() <= 0)
        return;
    const int count = LbxFiles->count();
    TConversionBatch batch;
    try {
        for (int i = 0; i < count; ++i) {
            if (!LbxFiles->Selected(i))
                continue;
            const AnsiString fileName = prefix + LbxFiles->FileNameBytes(i);
            if (!ConfirmConversion(fileName))
                continue;
            ConvertFile(fileName, batch);
            // Converted content taken for the original would be converted again by the next press.
            LbxFiles->SetSelected(i, false);
        }
    } catch (...) {
        // The list is not re-read: what stays selected is what is still to do, and the box says so.
        LbxFilesClick(LbxFiles);
        throw;
    }
    LbxFiles->Update();
}

bool TFrmMain::ConfirmConversion(const AnsiString& FileName)
{
    if (OptNo->Checked())
        return true;
    const QString subject =
        OptForAll->Checked() ? QString::fromLatin1(ForAllSubject) : DecodeFileName(FileName);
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

void TFrmMain::ConvertFile(const AnsiString& FileName, TConversionBatch& Batch)
{
    Batch.ConvertFile(FileName, OptAnsiOem->Checked());
}
