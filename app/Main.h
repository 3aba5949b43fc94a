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

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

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

    // Opens the folder of the first path (the path itself when it is a folder) and selects the files
    // named there, as a click would; the command line and files dropped on the window come here. Names
    // that are not files of that folder are listed in one EInOutError after the others are selected.
    void OpenFiles(const std::vector<std::string>& paths);

    // How a confirmed file is converted, on a worker thread. The batch's own conversion unless another is
    // set (a test slows it down through this to watch the progress window).
    using TFileConverter = std::function<void(TConversionBatch& batch, const AnsiString& fileName,
                                              bool ansiToOem, const TConversionMonitor& monitor)>;
    void SetFileConverter(TFileConverter converter);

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

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Whether the file, given by its full path, is to be converted: asks under "For Each" every time and
    // under "For All" once per batch.
    bool ConfirmConversion(const AnsiString& FileName);

    bool FNewBatch = false;
    bool FBatchAnswer = false;
    TFileConverter FFileConverter;
};

// The main window, set when it is created at start-up; null once it is gone.
extern QPointer<TFrmMain> FrmMain;
