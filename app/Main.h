#pragma once
// The main window: drive, directory, file and filter controls, the direction and confirmation options,
// and the batch that converts the selected files.

#include "controls/CorelButton.h"
#include "engine/FileConversion.h"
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
#include "platform/runtime/SysUtils.h"

#include <QPointer>

class TFrmMain : public TForm
{
    Q_OBJECT
    Q_PROPERTY(TLabel* LblFileName MEMBER LblFileName)
    Q_PROPERTY(TEdit* FileNameEdit MEMBER FileNameEdit)
    Q_PROPERTY(TLabel* LblDirectories MEMBER LblDirectories)
    Q_PROPERTY(TDirectoryListBox* LbxDirectories MEMBER LbxDirectories)
    Q_PROPERTY(TLabel* LblFiles MEMBER LblFiles)
    Q_PROPERTY(TFileListBox* LbxFiles MEMBER LbxFiles)
    Q_PROPERTY(TLabel* LblDrives MEMBER LblDrives)
    Q_PROPERTY(TDriveComboBox* CbxDrives MEMBER CbxDrives)
    Q_PROPERTY(TLabel* LblFileTypes MEMBER LblFileTypes)
    Q_PROPERTY(TFilterComboBox* FilterComboBox MEMBER FilterComboBox)
    Q_PROPERTY(TGroupBox* GrpCharSet MEMBER GrpCharSet)
    Q_PROPERTY(TRadioButton* OptAnsiOem MEMBER OptAnsiOem)
    Q_PROPERTY(TRadioButton* OptOemAnsi MEMBER OptOemAnsi)
    Q_PROPERTY(TGroupBox* GrpConfirm MEMBER GrpConfirm)
    Q_PROPERTY(TRadioButton* OptForAll MEMBER OptForAll)
    Q_PROPERTY(TRadioButton* OptForEach MEMBER OptForEach)
    Q_PROPERTY(TRadioButton* OptNo MEMBER OptNo)
    Q_PROPERTY(TBevel* Bevel MEMBER Bevel)
    Q_PROPERTY(TCorelButton* BtnConvert MEMBER BtnConvert)
    Q_PROPERTY(TCorelButton* BtnAbout MEMBER BtnAbout)
    Q_PROPERTY(TCorelButton* BtnClose MEMBER BtnClose)

public:
    explicit TFrmMain(QWidget* owner = nullptr);

    TLabel* LblFileName = nullptr;
    TEdit* FileNameEdit = nullptr;
    TLabel* LblDirectories = nullptr;
    TDirectoryListBox* LbxDirectories = nullptr;
    TLabel* LblFiles = nullptr;
    TFileListBox* LbxFiles = nullptr;
    TLabel* LblDrives = nullptr;
    TDriveComboBox* CbxDrives = nullptr;
    TLabel* LblFileTypes = nullptr;
    TFilterComboBox* FilterComboBox = nullptr;
    TGroupBox* GrpCharSet = nullptr;
    TRadioButton* OptAnsiOem = nullptr;
    TRadioButton* OptOemAnsi = nullptr;
    TGroupBox* GrpConfirm = nullptr;
    TRadioButton* OptForAll = nullptr;
    TRadioButton* OptForEach = nullptr;
    TRadioButton* OptNo = nullptr;
    TBevel* Bevel = nullptr;
    TCorelButton* BtnConvert = nullptr;
    TCorelButton* BtnAbout = nullptr;
    TCorelButton* BtnClose = nullptr;

public slots:
    void LbxDirectoriesDblClick(TObject* Sender);
    void LbxFilesDblClick(TObject* Sender);
    void BtnConvertClick(TObject* Sender);
    void LbxFilesClick(TObject* Sender);
    void BtnCloseClick(TObject* Sender);
    void BtnAboutClick(TObject* Sender);

private:
    // Whether the file, given by its full path, is to be converted: asks under "For Each" every time and
    // under "For All" once per batch.
    bool ConfirmConversion(const AnsiString& FileName);
    // Converts the file in place in the chosen direction as part of `Batch`; its old content stays as the
    // backup.
    void ConvertFile(const AnsiString& FileName, TConversionBatch& Batch);

    bool FNewBatch = false;
    bool FBatchAnswer = false;
};

// The main window, set when it is created at start-up; null once it is gone.
extern QPointer<TFrmMain> FrmMain;
