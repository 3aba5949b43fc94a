#pragma once
// The main window: drive, directory, file and filter controls, the direction and confirmation options,
// and the batch that converts the selected files.

#include "controls/CorelButton.h"
#include "engine/ConversionJob.h"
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
class TBatchWorker;

class TFrmMain : public TForm
{
    Q_OBJECT

public:
    // Converts between the code pages of `pair`, writing lines with `lineEnds`, and shows names that are
    // not UTF-8 in its ANSI one.
    explicit TFrmMain(const TCodePagePair& pair, QWidget* owner = nullptr,
                      TLineEnds lineEnds = TLineEnds::CrLf);
    ~TFrmMain() override;

    // Opens the folder of the first path (the path itself when it is a folder) and selects the files
    // named there, as a click would; the command line and files dropped on the window come here. Names
    // that are not files of that folder are listed in one EInOutError after the others are selected.
    void OpenFiles(const std::vector<AnsiString>& paths);

    // True from a press of Convert until its batch has ended and the window shows what it left.
    bool Converting() const { return FBatch != nullptr; }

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
    // The window's answer to a question of the batch: asks the user, as a Yes/No warning with the
    // question's default button.
    bool AnswerQuestion(const TJobQuestion& question);
    // Shows what the batch left: converted files leave the selection, files refused or declined stay
    // selected and are listed in one message, and a failure that stopped the batch is raised.
    void BatchEnded();
    // F5: both lists read their folder again; the files still there stay selected.
    void ReadListsAgain();

    const TCodePagePair& FPair;
    const TLineEnds FLineEnds;
    // While a batch runs: its job, what it shows, and the list row of each of its files.
    std::unique_ptr<TBatchWorker> FBatch;
    std::unique_ptr<TBatchProgress> FBatchProgress;
    std::vector<int> FBatchRows;
};

// The main window, set when it is created at start-up; null once it is gone.
extern QPointer<TFrmMain> FrmMain;
