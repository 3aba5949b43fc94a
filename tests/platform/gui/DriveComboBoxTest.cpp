#include "tests/support/FileControlsFixture.h"

#include "platform/gui/DriveComboBox.h"
#include "platform/runtime/FileSystem.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Two directories of the fixture stand in for mounted file systems beside "/".
class DriveComboBoxTest : public FileControlsTest
{
protected:
    void SetUp() override
    {
        FileControlsTest::SetUp();
        for (const char* name : {"d1/sub", "d2/x"})
            FTemp.Directory(name);
        FTemp.File("d1/sub/one.txt");
        FTemp.File("d2/two.txt");
        FDrives = {"/", FTemp.Path("d1"), FTemp.Path("d2")};
        TDriveComboBox::SetDriveSource([this] { return FDrives; });
    }
    void TearDown() override { TDriveComboBox::SetDriveSource({}); }

    // The drive box, directory list and file list of a window, linked as the main window links them.
    void Link()
    {
        FFiles = new TFileListBox(Window());
        FDirs = new TDirectoryListBox(Window());
        FDirs->SetDirectory(QString::fromStdString(FTemp.Path("d1/sub")));
        FDirs->SetFileList(FFiles);
        FBox = new TDriveComboBox(Window());
        FBox->SetBounds(10, 270, 135, 19);
        FBox->SetDirList(FDirs);
        Show();
    }

    std::vector<std::string> FDrives;
    TFileListBox* FFiles = nullptr;
    TDirectoryListBox* FDirs = nullptr;
    TDriveComboBox* FBox = nullptr;
};

TEST_F(DriveComboBoxTest, ListsTheDrivesAndStartsAtTheCurrentDirectorysDrive)
{
    TDriveComboBox box;
    ASSERT_EQ(box.count(), 3);
    for (int i = 0; i < box.count(); ++i) {
        EXPECT_EQ(box.itemText(i).toStdString(), FDrives[i]);
        EXPECT_FALSE(box.itemIcon(i).isNull());
    }
    EXPECT_EQ(box.Drive().toStdString(), DriveOfDirectory(CurrentDirectory(), FDrives));
    EXPECT_EQ(box.currentText(), box.Drive());

    // Without a directory list a drive is simply chosen; a path chooses the drive that holds it.
    box.SetDrive(QString::fromStdString(FTemp.Path("d2/x")));
    EXPECT_EQ(box.Drive().toStdString(), FTemp.Path("d2"));
    EXPECT_EQ(box.currentIndex(), 2);
}

TEST_F(DriveComboBoxTest, ChoosingADriveOpensTheDirectoryItLastShowed)
{
    Link();
    EXPECT_EQ(FBox->Drive().toStdString(), FTemp.Path("d1"));

    ChooseEntry(*FBox, 2);
    EXPECT_EQ(FBox->Drive().toStdString(), FTemp.Path("d2"));
    EXPECT_EQ(FDirs->DirectoryBytes(), FTemp.Path("d2")); // first visit: the drive's root
    EXPECT_EQ(FFiles->DirectoryBytes(), FTemp.Path("d2"));
    EXPECT_THAT(ItemTexts(*FFiles), ElementsAre("two.txt"));

    FDirs->SetDirectory(QString::fromStdString(FTemp.Path("d2/x")));
    ChooseEntry(*FBox, 1);
    EXPECT_EQ(FDirs->DirectoryBytes(), FTemp.Path("d1/sub"));
    EXPECT_THAT(ItemTexts(*FFiles), ElementsAre("one.txt"));

    ChooseEntry(*FBox, 2);
    EXPECT_EQ(FDirs->DirectoryBytes(), FTemp.Path("d2/x"));

    ChooseEntry(*FBox, 0);
    EXPECT_EQ(FDirs->DirectoryBytes(), CurrentDirectory());
    EXPECT_EQ(FBox->Drive().toStdString(), "/");
}

TEST_F(DriveComboBoxTest, TheBoxShowsTheDriveOfTheDirectoryList)
{
    Link();
    FDirs->SetDirectory(QString::fromStdString(FTemp.Path("d2/x")));
    EXPECT_EQ(FBox->Drive().toStdString(), FTemp.Path("d2"));
    EXPECT_EQ(FBox->currentIndex(), 2);
    FDirs->SetDirectory(QString::fromStdString(FTemp.Dir()));
    EXPECT_EQ(FBox->Drive().toStdString(), "/");
    EXPECT_EQ(FBox->currentIndex(), 0);
}

// The directory shown gone with its drive: a press in the file list takes both lists to the nearest
// directory left, and the box to the drive that holds it.
TEST_F(DriveComboBoxTest, FollowsTheListsOutOfAVanishedDrive)
{
    Link();
    fs::remove_all(FTemp.Path("d1"));

    EXPECT_THAT(
        FailuresOf([this] { QTest::mouseClick(FFiles->viewport(), Qt::LeftButton); }),
        ElementsAre("Directory " + FTemp.Path("d1/sub") + " no longer exists; showing " + FTemp.Dir()));
    EXPECT_EQ(FFiles->DirectoryBytes(), FTemp.Dir());
    EXPECT_EQ(FDirs->DirectoryBytes(), FTemp.Dir());
    EXPECT_EQ(FBox->Drive().toStdString(), "/");
    EXPECT_EQ(FBox->currentIndex(), 0);
}

// A drive gone between listing and choosing, chosen by the program or by the user.
TEST_F(DriveComboBoxTest, VanishedDriveReportsAndNothingMoves)
{
    Link();
    const std::string vanished = FTemp.Path("d2");
    fs::remove_all(vanished);
    const std::function<void()> choices[] = {
        [&] { FBox->SetDrive(QString::fromStdString(vanished)); },
        [&] { ChooseEntry(*FBox, 2); },
    };
    for (const auto& choose : choices) {
        EXPECT_THAT(FailureOf(choose), HasSubstr("Cannot read directory " + vanished));
        EXPECT_EQ(FBox->Drive().toStdString(), FTemp.Path("d1"));
        EXPECT_EQ(FBox->currentIndex(), 1);
        EXPECT_EQ(FDirs->DirectoryBytes(), FTemp.Path("d1/sub"));
    }
    // Still usable.
    ChooseEntry(*FBox, 0);
    EXPECT_EQ(FDirs->DirectoryBytes(), CurrentDirectory());
}

TEST_F(DriveComboBoxTest, RememberedDirectoryGoneOpensTheDriveRoot)
{
    Link();
    ChooseEntry(*FBox, 2);
    ChooseEntry(*FBox, 1);
    fs::remove_all(FTemp.Path("d1/sub"));
    ChooseEntry(*FBox, 2);

    ChooseEntry(*FBox, 1);

    EXPECT_EQ(FDirs->DirectoryBytes(), FTemp.Path("d1"));
    EXPECT_EQ(FBox->Drive().toStdString(), FTemp.Path("d1"));
}

TEST_F(DriveComboBoxTest, OpeningTheBoxListsTheDrivesAgain)
{
    Link();
    FTemp.Directory("d3");
    FDrives.push_back(FTemp.Path("d3"));
    FBox->showPopup();
    FBox->hidePopup();
    ASSERT_EQ(FBox->count(), 4);
    EXPECT_EQ(FBox->itemText(3).toStdString(), FTemp.Path("d3"));
    EXPECT_EQ(FBox->currentIndex(), 1);
}

// A drive whose name is not UTF-8 reads in the code page the box is given, when it is given and whenever
// the box lists the drives again; choosing it still opens it.
TEST_F(DriveComboBoxTest, ADriveNameThatIsNotUtf8ReadsInTheCodePageGiven)
{
    const std::string privet = "\xcf\xf0\xe8\xe2\xe5\xf2"; // in Windows-1251
    FTemp.Directory(privet);
    FDrives.push_back(FTemp.Path(privet));
    Link();
    FBox->SetNameCodePage(1251);
    const QString shown = QString::fromStdString(FTemp.Dir()) + "/\u041f\u0440\u0438\u0432\u0435\u0442";
    ASSERT_EQ(FBox->count(), 4);
    EXPECT_EQ(FBox->itemText(3), shown);
    ChooseEntry(*FBox, 3);
    EXPECT_EQ(FBox->itemText(3), shown);
    EXPECT_EQ(FDirs->DirectoryBytes(), FTemp.Path(privet));
    EXPECT_EQ(FBox->Drive(), shown);
}

} // namespace
