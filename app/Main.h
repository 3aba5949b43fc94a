#pragma once
// The main window: drive, directory, file and filter controls, the direction and confirmation options,
// and the batch that converts the selected files.

#include "controls/CorelButton.h"
#include "platform/gui/Bevel.h"
#include "platform/gui/DirectoryListBox.h"
#include "platform/gui/DriveComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/FileListBox.h"
#include "platform/gui/FilterComboBox.h"
#include "platform/gui/Form.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Label.h"
#include "platform/gui/RadioButton.h"
#include "platform/runtime/AnsiString.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPointer>
#include <memory>
#include <vector>

class TBatchProgress;
class TConversionBatch;
class THeldFile;

class TFrmMain : public TForm
{
    Q_OBJECT

public:
    // Converts between the code pages of `pair` and shows names that are not UTF-8 in its ANSI one.
    explicit TFrmMain(const TCodePagePair& pair, QWidget* owner = nullptr);

    // Opens the folder of the first path (the path itself when it is a folder) and selects the files
    // named there, as a click would; the command line and files dropped on the window come here. Names
    // that are not files of that folder are listed in one EInOutError after the others are selected.
    void OpenFiles(const std::vector<AnsiString>& paths);

    // The controls, created and filled in by the form description.
    ZQV_COMPONENT(TLabel, LblFileName);
    ZQV_COMPONENT(TEdit, FileNameEdit);
    ZQV_COMPONENT(TLabel, LblDirectories);
    ZQV_COMPONENT(TDirectoryListBox, LbxDirectories);
    ZQV_COMPONENT(TLabel, LblFiles);
    ZQV_COMPONENT(TFileListBox, LbxFiles);
    ZQV_COMPONENT(TLabel, LblDrives);
    ZQV_COMPONENT(TDriveComboBox, CbxDrives);
    ZQV_COMPONENT(TLabel, LblFileTypes);
    ZQV_COMPONENT(TFilterComboBox, FilterComboBox);
    ZQV_COMPONENT(TGroupBox, GrpCharSet);
    ZQV_COMPONENT(TRadioButton, OptAnsiOem);
    ZQV_COMPONENT(TRadioButton, OptOemAnsi);
    ZQV_COMPONENT(TGroupBox, GrpConfirm);
    ZQV_COMPONENT(TRadioButton, OptForAll);
    ZQV_COMPONENT(TRadioButton, OptForEach);
    ZQV_COMPONENT(TRadioButton, OptNo);
    ZQV_COMPONENT(TBevel, Bevel);
    ZQV_COMPONENT(TCorelButton, BtnConvert);
    ZQV_COMPONENT(TCorelButton, BtnAbout);
    ZQV_COMPONENT(TCorelButton, BtnClose);

public slots:
    void LbxDirectoriesDblClick(TObject* Sender);
    void LbxFilesDblClick(TObject* Sender);
    void BtnConvertClick(TObject* Sender);
    void LbxFilesClick(TObject* Sender);
    void BtnCloseClick(TObject* Sender);
    void BtnAboutClick(TObject* Sender);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Whether the file, given by its full path, is to be converted: asks under "For Each" every time and
    // under "For All" once per batch.
    bool ConfirmConversion(const AnsiString& fileName);
    // F5: both lists read their folder again; the files still there stay selected.
    void ReadListsAgain();
    // Whether the file, the `number`-th of the batch, is to be converted in direction `ansiToOem` as far as
    // its text goes: the guard looks at it on the batch's worker, and a file that does not look like text
    // of the source code page (binary data, UTF-8 or UTF-16, another pair's code page, converted already) is
    // converted only when the user says so, whatever the confirmation policy.
    // Holds the file and asks, where the guard finds its text suspect, whether to convert it all the same.
    bool ConfirmText(TBatchProgress& progress, TConversionBatch& batch, std::unique_ptr<THeldFile>& held,
                     const AnsiString& fileName, int number, bool ansiToOem);
    bool ConfirmSuspect(const AnsiString& fileName, const AnsiString& finding);
    // Converts the held file; false where it is the conversion of its backup already and is not to be
    // converted again.
    bool ConvertHeld(TBatchProgress& progress, TConversionBatch& batch, std::unique_ptr<THeldFile> held,
                     int number, bool ansiToOem);

    const TCodePagePair& FPair;
    bool FNewBatch = false;
    bool FBatchAnswer = false;
};

// The main window, set when it is created at start-up; null once it is gone.
extern QPointer<TFrmMain> FrmMain;
