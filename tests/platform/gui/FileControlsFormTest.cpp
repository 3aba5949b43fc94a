// The four controls read from a form description with the main window's settings and wiring, as the
// program creates them: properties by name, links resolved to the other controls, events bound to the
// form's handlers.

#include "tests/support/FileControlsFixture.h"

#include "platform/gui/DriveComboBox.h"
#include "platform/gui/FilterComboBox.h"
#include "platform/gui/Form.h"
#include "platform/gui/FormReader.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

const char* const FileControlsDescription = R"(object FrmFiles: TFileControlsForm
  ClientWidth = 477
  ClientHeight = 314
  ShowHint = True
  object LbxDirectories: TDirectoryListBox
    Left = 25
    Top = 83
    Width = 135
    Height = 160
    Hint = 'Select directory'
    FileList = LbxFiles
    ItemHeight = 16
    TabOrder = 1
    OnDblClick = LbxDirectoriesDblClick
  end
  object LbxFiles: TFileListBox
    Left = 173
    Top = 83
    Width = 139
    Height = 160
    Hint = 'Select several files to convert'
    ItemHeight = 16
    MultiSelect = True
    ShowGlyphs = True
    TabOrder = 2
    OnClick = LbxFilesClick
    OnDblClick = LbxFilesDblClick
  end
  object CbxDrives: TDriveComboBox
    Left = 25
    Top = 266
    Width = 135
    Height = 19
    Hint = 'Select drive'
    DirList = LbxDirectories
    TabOrder = 3
  end
  object FilterComboBox: TFilterComboBox
    Left = 173
    Top = 266
    Width = 139
    Height = 21
    Hint = 'Select file type'
    FileList = LbxFiles
    Filter = 'All files (*.*)|*.*|Pascal files (*.PAS)|*.pas|Text files (*.TXT)|*.txt'
    TabOrder = 4
  end
end
)";

// The file-system part of the main window, with handlers that record what the window's would act on.
class TFileControlsForm : public TForm
{
    Q_OBJECT

public:
    TFileControlsForm() { ReadForm("TFILECONTROLSFORM", FileControlsDescription); }

    ZQV_COMPONENT(TDirectoryListBox, LbxDirectories);
    ZQV_COMPONENT(TFileListBox, LbxFiles);
    ZQV_COMPONENT(TDriveComboBox, CbxDrives);
    ZQV_COMPONENT(TFilterComboBox, FilterComboBox);

    // The selection as the window's box shows it, rebuilt at each click; the events in order.
    QString Selection;
    QStringList Events;

public slots:
    void LbxFilesClick(TObject*)
    {
        Selection.clear();
        for (int i = 0; i < LbxFiles->ItemCount(); ++i)
            if (LbxFiles->Selected(i))
                Selection += '"' + LbxFiles->Items()[i] + "\" ";
        Events << "files click";
    }
    void LbxFilesDblClick(TObject*) { Events << "files double-click"; }
    void LbxDirectoriesDblClick(TObject*)
    {
        Events << "directories double-click in " + LbxDirectories->Directory();
        LbxFiles->ReadAgain();
    }
};

namespace {

class FileControlsFormTest : public FileControlsTest
{
protected:
    static void SetUpTestSuite()
    {
        RegisterClasses<TDirectoryListBox, TFileListBox, TDriveComboBox, TFilterComboBox>();
    }
    void SetUp() override
    {
        FileControlsTest::SetUp();
        FTemp.Directory("Work");
        FTemp.Directory("Other");
        FTemp.File("Work/B.TXT");
        FTemp.File("Work/A.TXT");
        FTemp.File("Work/unit.pas");
        FDrives = {"/", FTemp / "Other"};
        TDriveComboBox::SetDriveSource([this] { return FDrives; });
    }
    void TearDown() override { TDriveComboBox::SetDriveSource({}); }

    std::vector<std::string> FDrives;
};

TEST_F(FileControlsFormTest, MainWindowSettingsAndWiring)
{
    TFileControlsForm form;
    ASSERT_NE(form.LbxFiles, nullptr);
    EXPECT_EQ(form.LbxDirectories->FileList(), form.LbxFiles);
    EXPECT_EQ(form.CbxDrives->DirList(), form.LbxDirectories);
    EXPECT_EQ(form.FilterComboBox->FileList(), form.LbxFiles);
    EXPECT_TRUE(form.LbxFiles->MultiSelect());
    EXPECT_TRUE(form.LbxFiles->ShowGlyphs());
    EXPECT_EQ(form.LbxFiles->toolTip(), "Select several files to convert");
    // At the start all show the process's current directory, and the filter its first entry.
    EXPECT_EQ(form.LbxDirectories->DirectoryBytes(), CurrentDirectory());
    EXPECT_EQ(form.LbxFiles->DirectoryBytes(), CurrentDirectory());
    EXPECT_EQ(form.CbxDrives->Drive(), "/");
    EXPECT_EQ(form.FilterComboBox->currentText(), "All files (*.*)");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    form.LbxDirectories->SetDirectory(QString::fromStdString(FTemp / "Work"));
    EXPECT_THAT(ItemTexts(*form.LbxFiles), ElementsAre("A.TXT", "B.TXT", "unit.pas"));

    // Selecting B.TXT and then A.TXT lists them in list order.
    ClickItem(*form.LbxFiles, 1);
    ClickItem(*form.LbxFiles, 0, Qt::ControlModifier);
    EXPECT_EQ(form.Selection, "\"A.TXT\" \"B.TXT\" ");

    // Another filter or drive re-reads the file list but raises no click: the box keeps its text.
    ChooseEntry(*form.FilterComboBox, 2);
    EXPECT_THAT(ItemTexts(*form.LbxFiles), ElementsAre("A.TXT", "B.TXT"));
    ChooseEntry(*form.CbxDrives, 1);
    EXPECT_EQ(form.LbxFiles->DirectoryBytes(), FTemp / "Other");
    ChooseEntry(*form.CbxDrives, 0);
    EXPECT_EQ(form.LbxFiles->DirectoryBytes(), FTemp / "Work");
    EXPECT_EQ(form.Selection, "\"A.TXT\" \"B.TXT\" ");

    // A double-click on a file selects it alone, then raises the double-click. The directory list's handler
    // runs in the old directory, before the list opens the new one.
    form.Events.clear();
    DoubleClickItem(*form.LbxFiles, 1);
    EXPECT_EQ(form.Selection, "\"B.TXT\" ");
    DoubleClickItem(*form.LbxDirectories, form.LbxDirectories->currentRow() - 1);
    EXPECT_EQ(form.Events,
              QStringList({"files click", "files double-click",
                           "directories double-click in " + QString::fromStdString(FTemp / "Work")}));
    EXPECT_EQ(form.LbxFiles->DirectoryBytes(), FTemp.Path().native());
}

} // namespace

#include "FileControlsFormTest.moc"
