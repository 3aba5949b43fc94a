// The four controls set up only through their published properties, by the names and values of the main
// window's form description, as the form reader sets them.

#include "FileControlsFixture.h"

#include "platform/gui/DriveComboBox.h"
#include "platform/gui/FilterComboBox.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

// One property assignment: the control, the property's name and its value. Numbers, links between
// controls and event handlers all share the QVariant form, so a single loop can apply them in
// table order.
struct PropertyRow
{
    QObject* object;
    const char* name;
    QVariant value;
};

class FileControlsFormTest : public ControlsTest
{
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        FTemp.Directory("Work");
        FTemp.Directory("Other");
        FTemp.File("Work/b.txt");
        FTemp.File("Work/a.pas");
        FDrives = {"/", FTemp / "Other"};
        // The source reads FDrives through the captured fixture when it is called, and it belongs
        // to the class, not to one box. TearDown therefore replaces it, or it would keep a pointer
        // to a destroyed fixture.
        TDriveComboBox::SetDriveSource([this] { return FDrives; });
    }
    void TearDown() override { TDriveComboBox::SetDriveSource({}); }

    std::vector<std::string> FDrives;
};

TEST_F(FileControlsFormTest, MainWindowSettingsByName)
{
    auto* dirs = new TDirectoryListBox(Window());
    auto* files = new TFileListBox(Window());
    auto* drives = new TDriveComboBox(Window());
    auto* filter = new TFilterComboBox(Window());
    int fileClicks = 0;
    int dirDblClicks = 0;
    // Control pointers and TNotifyEvent go through QVariant::fromValue because QVariant has no
    // constructor of its own for them.
    const PropertyRow rows[] = {
        {dirs, "Left", 25},
        {dirs, "Top", 83},
        {dirs, "Width", 135},
        {dirs, "Height", 160},
        {dirs, "Hint", "Select directory"},
        {dirs, "FileList", QVariant::fromValue(files)},
        {dirs, "ItemHeight", 16},
        {dirs, "OnDblClick", QVariant::fromValue(TNotifyEvent([&](TObject*) { ++dirDblClicks; }))},
        {files, "Left", 173},
        {files, "Top", 83},
        {files, "Width", 139},
        {files, "Height", 160},
        {files, "Hint", "Select several files to convert"},
        {files, "ItemHeight", 16},
        {files, "MultiSelect", true},
        {files, "ShowGlyphs", true},
        {files, "OnClick", QVariant::fromValue(TNotifyEvent([&](TObject*) { ++fileClicks; }))},
        {files, "OnDblClick", QVariant::fromValue(TNotifyEvent([](TObject*) {}))},
        {drives, "Hint", "Select drive"},
        {drives, "DirList", QVariant::fromValue(dirs)},
        {filter, "Hint", "Select file type"},
        {filter, "FileList", QVariant::fromValue(files)},
        {filter, "Filter", "All files (*.*)|*.*|Pascal files (*.PAS)|*.pas"},
    };
    // QObject::setProperty returns false for a name the class does not declare, and also when the
    // value cannot be converted, so a misspelt row fails here with its name printed.
    for (const PropertyRow& row : rows)
        EXPECT_TRUE(row.object->setProperty(row.name, row.value)) << row.name;
    EXPECT_EQ(files->property("MultiSelect"), true);
    // The mask comes from the first filter entry, "All files (*.*)|*.*", without any entry having
    // been chosen.
    EXPECT_EQ(filter->property("Mask"), "*.*");
    EXPECT_EQ(dirs->property("Directory").toString().toStdString(), CurrentDirectory());
    Show();

    // Only the directory list is set; the file list follows through its FileList link. The drive
    // stays "/" because Work does not lie under Other, the other drive listed.
    dirs->setProperty("Directory", QString::fromStdString(FTemp / "Work"));
    EXPECT_EQ(files->property("Directory").toString().toStdString(), FTemp / "Work");
    EXPECT_THAT(ItemTexts(*files), ElementsAre("a.pas", "b.txt"));
    EXPECT_EQ(drives->property("Drive"), "/");

    ChooseEntry(*filter, 1);
    EXPECT_THAT(ItemTexts(*files), ElementsAre("a.pas"));

    ChooseEntry(*drives, 1);
    EXPECT_EQ(dirs->DirectoryBytes(), FTemp / "Other");
    EXPECT_EQ(files->DirectoryBytes(), FTemp / "Other");
    // Going back to "/" reopens Work, the directory last shown on that drive, and not the root.
    ChooseEntry(*drives, 0);
    EXPECT_EQ(dirs->DirectoryBytes(), FTemp / "Work");

    DoubleClickItem(*dirs, dirs->currentRow());
    ClickItem(*files, 0);
    EXPECT_EQ(dirDblClicks, 1);
    // A count of one also shows that the directory, filter and drive changes above raised no
    // OnClick.
    EXPECT_EQ(fileClicks, 1);
    EXPECT_EQ(files->Hint(), "Select several files to convert");
}

} // namespace
