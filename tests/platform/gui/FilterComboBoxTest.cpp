/*
 * Drives a filter combo box linked to a file list through real files in a temporary directory. The
 * box splits its filter text into descriptions, which it shows, and masks, which it passes to the
 * list, and the list then shows the matching names. The fixture builds both controls afresh for a
 * test, so a choice made in one test cannot carry over. The last tests cover filters lacking
 * entries or masks and a directory that has vanished.
 */
#include "tests/support/FileControlsFixture.h"

#include "platform/gui/FilterComboBox.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

// Descriptions and masks alternate between bars, and one mask may hold several patterns split by
// semicolons. The nine pairs give entries 0 to 8, the numbers the tests choose by. Adjacent
// literals join without a separator, so entry 3 has the mask *.c;*.cpp;*.h;*.hpp.
const QString MainWindowFilter =
    "All files (*.*)|*.*|All Delphi files|*.dpr;*.pas;*.inc|Pascal files (*.PAS)|*.pas|All C++ "
    "files|*.c;*.cpp;"
    "*.h;*.hpp|C++ files (*.CPP)|*.cpp|C files (*.C)|*.c|C++ header files (*.HPP)|*.hpp|C header files "
    "(*.H)|*.h|Text files (*.TXT)|*.txt";

class FilterComboBoxTest : public FileControlsTest
{
protected:
    void SetUp() override
    {
        FileControlsTest::SetUp();
        // The files must exist before SetDirectory reads the directory. None ends in .hpp, which
        // leaves entry 6 without a match.
        for (const char* name : {"main.cpp", "main.h", "unit.pas", "readme.txt", "x.c"})
            FTemp.File(name);
        FFiles = new TFileListBox(Window());
        FFiles->SetDirectory(QString::fromStdString(FTemp.Dir()));
        FBox = new TFilterComboBox(Window());
        FBox->SetBounds(10, 270, 139, 21);
        FBox->SetFilter(MainWindowFilter);
        FBox->SetFileList(FFiles);
        Show();
    }

    TFileListBox* FFiles = nullptr;
    TFilterComboBox* FBox = nullptr;
};

TEST_F(FilterComboBoxTest, ShowsTheDescriptionsWithTheFirstChosen)
{
    std::vector<std::string> descriptions;
    for (int i = 0; i < FBox->count(); ++i)
        descriptions.push_back(FBox->itemText(i).toStdString());
    EXPECT_THAT(descriptions,
                ElementsAre("All files (*.*)", "All Delphi files", "Pascal files (*.PAS)", "All C++ files",
                            "C++ files (*.CPP)", "C files (*.C)", "C++ header files (*.HPP)",
                            "C header files (*.H)", "Text files (*.TXT)"));
    EXPECT_EQ(FBox->currentIndex(), 0);
    EXPECT_EQ(FBox->Mask(), "*.*");
}

struct TFilterChoiceCase
{
    int Entry;
    const char* Mask;
    std::vector<std::string> Files;
};

TEST_F(FilterComboBoxTest, ChoosingAnEntryGivesItsMaskToTheFileList)
{
    // Entry 0 is already chosen at the start, so it comes last, where choosing it is a real
    // change.
    const TFilterChoiceCase Cases[] = {
        {3, "*.c;*.cpp;*.h;*.hpp", {"main.cpp", "main.h", "x.c"}},
        {1, "*.dpr;*.pas;*.inc", {"unit.pas"}},
        {8, "*.txt", {"readme.txt"}},
        {6, "*.hpp", {}},
        {0, "*.*", {"main.cpp", "main.h", "readme.txt", "unit.pas", "x.c"}},
    };
    for (const TFilterChoiceCase& row : Cases) {
        ChooseEntry(*FBox, row.Entry);
        EXPECT_EQ(FBox->Mask(), row.Mask);
        EXPECT_EQ(FFiles->Mask(), row.Mask);
        // The expected names are in alphabetical order, not in the order SetUp created them.
        EXPECT_THAT(ItemTexts(*FFiles), ElementsAreArray(row.Files)) << row.Mask;
    }
}

TEST_F(FilterComboBoxTest, KeysOnTheClosedBoxChooseToo)
{
    FBox->setFocus();
    // Two steps down from entry 0 reach entry 2, the Pascal mask, without the list being dropped
    // down.
    QTest::keyClick(FBox, Qt::Key_Down);
    QTest::keyClick(FBox, Qt::Key_Down);
    EXPECT_EQ(FFiles->Mask(), "*.pas");
    EXPECT_THAT(ItemTexts(*FFiles), ElementsAre("unit.pas"));
}

TEST_F(FilterComboBoxTest, LinkingGivesTheChosenMask)
{
    ChooseEntry(*FBox, 8);
    TFileListBox other;
    // Linking alone must pass the mask on, as no entry is chosen afterwards.
    FBox->SetFileList(&other);
    EXPECT_EQ(other.Mask(), "*.txt");
}

TEST_F(FilterComboBoxTest, FilterWithoutEntriesOrMasks)
{
    TFilterComboBox box;
    EXPECT_EQ(box.Filter(), "All files (*.*)|*.*");
    EXPECT_EQ(box.Mask(), "*.*");
    box.SetFilter("");
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.Mask(), "*.*");
    // The third part has no partner, so entry 1 exists with an empty mask. That differs from a box
    // without entries, which falls back to *.*.
    box.SetFilter("Text|*.txt|Nothing");
    EXPECT_EQ(box.count(), 2);
    box.setCurrentIndex(1);
    EXPECT_EQ(box.Mask(), "");
}

// The file list's directory removed: the list moves to the parent and says so; the entry stays as it was.
TEST_F(FilterComboBoxTest, FileListThatCannotRereadKeepsTheEntryItHad)
{
    fs::remove_all(FTemp.Dir());
    // The error must reach the caller, and both controls must be back at entry 0 and its mask
    // afterwards.
    EXPECT_THAT(FailureOf([this] { ChooseEntry(*FBox, 2); }), HasSubstr("no longer exists"));
    EXPECT_EQ(FBox->currentIndex(), 0);
    EXPECT_EQ(FFiles->Mask(), "*.*");
}

} // namespace
