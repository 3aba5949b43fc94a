/*
 * Exercises a file list box against a temporary directory whose files are picked to test masks,
 * sorting, hidden names and glyphs. The fixture creates the files before it points the list at the
 * directory, so tests can address the seven visible files by row number, from A.TXT at 0 to
 * setup.exe at 6. Tests then act through the list's own calls, through mouse and keys or on the
 * disk behind it, and compare item texts, name bytes, selection and the OnClick count. The code
 * page cases run on the same fixture with a parameter added.
 */
#include "tests/support/CaseTables.h"
#include "tests/support/FileControlsFixture.h"

#include "platform/gui/FileGlyphs.h"
#include "platform/gui/FileListBox.h"
#include "platform/runtime/FileSystem.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

using CaseTables::operator<<;

class FileListBoxTest : public FileControlsTest
{
protected:
    void SetUp() override
    {
        FileControlsTest::SetUp();
        // The names .hidden.txt here and sub.txt below match *.txt too, but one is hidden and the
        // other is a directory, so neither may show up in a list.
        for (const char* name :
             {"b.txt", "A.TXT", ".hidden.txt", "notes.pas", "main.~pa", "setup.exe", "c.txt"})
            FTemp.File(name);
        // The execute permission is what makes run.sh count as a program in the glyph test;
        // setup.exe is created without asking for one.
        FTemp.File("run.sh", fs::perms::owner_all);
        FTemp.Directory("sub.txt");
        FList = new TFileListBox(Window());
        FList->SetBounds(10, 10, 139, 160);
        FList->SetDirectory(QString::fromStdString(FTemp.Dir()));
        FList->SetOnClick([this](TObject*) { ++FClicks; });
    }

    TFileListBox* FList = nullptr;
    int FClicks = 0;
};

TEST_F(FileListBoxTest, StartsAtTheCurrentDirectoryWithAllFiles)
{
    TFileListBox list;
    EXPECT_EQ(list.DirectoryBytes(), CurrentDirectory());
    EXPECT_EQ(list.Mask(), "*.*");
    EXPECT_FALSE(list.MultiSelect());
    EXPECT_FALSE(list.ShowGlyphs());
    EXPECT_EQ(list.ItemHeight(), 16);
}

// Items is the complete expected list in order, so an empty one means that no file matches the
// mask.
struct TMaskCase
{
    const char* Mask;
    std::vector<std::string> Items;
};

TEST_F(FileListBoxTest, ShowsVisiblePlainFilesThatMatchTheMaskSorted)
{
    // Matching ignores case, as *.txt finds A.TXT. A semicolon separates alternatives, and
    // matching one is enough: notes.pas is listed through the second of three.
    const TMaskCase Cases[] = {
        {"*.*", {"A.TXT", "b.txt", "c.txt", "main.~pa", "notes.pas", "run.sh", "setup.exe"}},
        {"*.txt", {"A.TXT", "b.txt", "c.txt"}},
        {"*.dpr;*.pas;*.inc", {"notes.pas"}},
        {"*.~pa", {"main.~pa"}},
        {"*.h", {}},
    };
    for (const TMaskCase& row : Cases) {
        FList->SetMask(row.Mask);
        EXPECT_THAT(ItemTexts(*FList), ElementsAreArray(row.Items)) << row.Mask;
        EXPECT_THAT(FList->Items(), ::testing::SizeIs(row.Items.size()));
    }
}

TEST_F(FileListBoxTest, DirectoryHasNoTrailingDelimiterExceptAtTheRoot)
{
    FList->SetDirectory(QString::fromStdString(FTemp.Path("sub.txt/")));
    EXPECT_EQ(FList->DirectoryBytes(), FTemp.Path("sub.txt"));
    EXPECT_EQ(FList->count(), 0);
    // The ".." is resolved, not kept as text, so the path names the parent. At the root the
    // delimiter is the whole path and has to stay.
    FList->SetDirectory(QString::fromStdString(FTemp.Path("sub.txt/..")));
    EXPECT_EQ(FList->DirectoryBytes(), FTemp.Dir());
    FList->SetDirectory("/");
    EXPECT_EQ(FList->Directory(), "/");
}

// Bytes is the name as stored on disk, and Shown is the text the list must display for it under
// CodePage.
struct TShownNameCase
{
    const char* Name;
    std::string Bytes;
    unsigned short CodePage; // the ANSI code page of the pair in use
    QString Shown;
};

// FileListBoxTest is already a test fixture, so only the parameter interface is added. Its SetUp
// still fills and opens the directory before each case.
class ShownName : public FileListBoxTest, public ::testing::WithParamInterface<TShownNameCase>
{
};

// A name that is not UTF-8 reads in the ANSI code page of the pair in use, dot and all, once the list is
// given that code page and whenever it reads the folder again; its bytes still lead to its file.
TEST_P(ShownName, ReadsAsTheUserWroteItAndKeepsItsBytes)
{
    FTemp.File(GetParam().Bytes);
    // The file was made after SetUp had read the directory, so the list has to read again before
    // the name can be found.
    FList->ReadAgain();
    FList->SetNameCodePage(GetParam().CodePage);
    // The second pass follows the ReadAgain that ends the first, which shows that the code page
    // outlasts a new reading.
    for (const char* when : {"given the code page", "read again"}) {
        SCOPED_TRACE(when);
        const int row = static_cast<int>(FList->Items().indexOf(GetParam().Shown));
        // indexOf gives -1 for a text that is not listed, and FileNameBytes raises on that row, so
        // the test stops here and prints the items instead.
        ASSERT_GE(row, 0) << FList->Items().join(", ").toStdString();
        EXPECT_EQ(FList->FileNameBytes(row), GetParam().Bytes);
        EXPECT_TRUE(fs::is_regular_file(FList->DirectoryBytes() + "/" + FList->FileNameBytes(row)));
        FList->ReadAgain();
    }
}

// A folder of that name, set by the text the list shows for it, is the same folder again.
TEST_P(ShownName, AFolderIsSetAgainByTheTextItShows)
{
    const std::string folder = FTemp.Path(GetParam().Bytes);
    fs::create_directory(folder);
    FList->SetNameCodePage(GetParam().CodePage);
    FList->SetDirectoryBytes(folder);
    EXPECT_EQ(FList->Directory(), QString::fromStdString(FTemp.Dir()) + "/" + GetParam().Shown);
    // The text must lead back to the original bytes. For the Latin1 case, encoding it as UTF-8
    // would turn the single byte e9 into c3 a9 and name another folder.
    FList->SetDirectory(FList->Directory());
    EXPECT_EQ(FList->DirectoryBytes(), folder);
}

// In the first two names the bytes are not valid UTF-8, so the code page decides: e9 is U+00E9 in
// 1252, and cf is U+041F in 1251. The third is valid UTF-8 and keeps that reading although 1252 is
// given, so d0 9f is one letter and not two characters.
INSTANTIATE_TEST_SUITE_P(
    FileListBox, ShownName,
    ::testing::Values(TShownNameCase{"Latin1", "caf\xe9.txt", 1252, QStringLiteral("caf\u00e9.txt")},
                      TShownNameCase{"Windows1251", "\xcf\xf0\xe8\xe2\xe5\xf2.txt", 1251,
                                     QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442.txt")},
                      TShownNameCase{"Utf8UnderAnyPair", "\xd0\x9f\xd1\x80\xd0\xb8.txt", 1252,
                                     QStringLiteral("\u041f\u0440\u0438.txt")}),
    CaseTables::CaseName());

TEST_F(FileListBoxTest, ExtendedSelectionByMouseRaisesOnClickEachTime)
{
    FList->SetMultiSelect(true);
    Show();
    const auto selected = [this] {
        std::vector<int> rows;
        for (int i = 0; i < FList->count(); ++i)
            if (FList->Selected(i))
                rows.push_back(i);
        return rows;
    };

    // The plain click selects row 1, Shift extends from there to row 3, Ctrl takes out row 2 and
    // then adds row 5, and the last plain click leaves row 4 alone. Five clicks raise five events,
    // including the one that only deselects.
    ClickItem(*FList, 1);
    EXPECT_THAT(selected(), ElementsAre(1));
    ClickItem(*FList, 3, Qt::ShiftModifier);
    EXPECT_THAT(selected(), ElementsAre(1, 2, 3));
    ClickItem(*FList, 2, Qt::ControlModifier);
    EXPECT_THAT(selected(), ElementsAre(1, 3));
    ClickItem(*FList, 5, Qt::ControlModifier);
    EXPECT_THAT(selected(), ElementsAre(1, 3, 5));
    EXPECT_EQ(FList->SelCount(), 3);
    ClickItem(*FList, 4);
    EXPECT_THAT(selected(), ElementsAre(4));
    EXPECT_EQ(FClicks, 5);
}

TEST_F(FileListBoxTest, SelectionByKeyboardRaisesOnClick)
{
    FList->SetMultiSelect(true);
    Show();
    FList->setFocus();
    ClickItem(*FList, 0);
    QTest::keyClick(FList, Qt::Key_Down);
    EXPECT_TRUE(FList->Selected(1));
    EXPECT_FALSE(FList->Selected(0));
    QTest::keyClick(FList, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(FList->Selected(1));
    EXPECT_TRUE(FList->Selected(2));
    EXPECT_EQ(FList->SelCount(), 2);
    // One event each for the click on row 0, for Down moving the selection to row 1, and for
    // Shift+Down extending it to row 2.
    EXPECT_EQ(FClicks, 3);
}

TEST_F(FileListBoxTest, ProgramChangesRaiseNoOnClick)
{
    FList->SetMultiSelect(true);
    FList->SetSelected(0, true);
    FList->SetSelected(2, true);
    EXPECT_EQ(FList->SelCount(), 2);
    FList->ReadAgain();
    FList->SetMask("*.txt");
    FList->SetDirectory("/");
    // Multiple selection is switched off last because the two selected rows above need it.
    FList->SetMultiSelect(false);
    EXPECT_EQ(FClicks, 0);
}

TEST_F(FileListBoxTest, ReadingAgainShowsChangesAndClearsTheSelection)
{
    FList->SetMultiSelect(true);
    Show();
    ClickItem(*FList, 0);
    ClickItem(*FList, 1, Qt::ShiftModifier);
    ASSERT_EQ(FList->SelCount(), 2);
    // This name sorts directly after b.txt, since "~" comes after "t".
    FTemp.File("b.~tx");
    fs::remove(FTemp.Path("c.txt"));

    FList->ReadAgain();

    EXPECT_THAT(ItemTexts(*FList),
                ElementsAre("A.TXT", "b.txt", "b.~tx", "main.~pa", "notes.pas", "run.sh", "setup.exe"));
    // The two files that were selected, A.TXT and b.txt, still exist, so the selection is dropped
    // by the reading itself and not because its files are gone.
    EXPECT_EQ(FList->SelCount(), 0);
}

TEST_F(FileListBoxTest, DoubleClickSelectsOneFileAndRaisesOnDblClick)
{
    FList->SetMultiSelect(true);
    // Records the selection size while the event runs. The single entry of 1 shows that the three
    // rows selected before had already shrunk to the one clicked, and that the event came once.
    std::vector<int> selectedAtDblClick;
    FList->SetOnDblClick([&](TObject* sender) {
        EXPECT_EQ(sender, FList);
        selectedAtDblClick.push_back(FList->SelCount());
    });
    Show();
    ClickItem(*FList, 0);
    ClickItem(*FList, 2, Qt::ShiftModifier);
    DoubleClickItem(*FList, 4);
    EXPECT_THAT(selectedAtDblClick, ElementsAre(1));
    EXPECT_TRUE(FList->Selected(4));
}

TEST_F(FileListBoxTest, GlyphsTellProgramsFromOtherFiles)
{
    const auto glyph = [this](int row) {
        return FList->item(row)->data(TCustomListBox::GlyphRole).value<QImage>();
    };
    EXPECT_TRUE(glyph(0).isNull());
    // The rows already listed get their pictures at once, without a call to ReadAgain.
    FList->SetShowGlyphs(true);
    const std::vector<std::string> items = ItemTexts(*FList);
    for (int row = 0; row < FList->count(); ++row) {
        const bool program = items[row] == "run.sh" || items[row] == "setup.exe";
        EXPECT_EQ(glyph(row), program ? ProgramGlyph() : FileGlyph()) << items[row];
    }
    // A new mask rebuilds the rows, and row 0, now A.TXT, must carry a picture again.
    FList->SetMask("*.txt");
    EXPECT_EQ(glyph(0), FileGlyph());
}

// The list's own directory removed under it: whatever the user or the program does next takes the list to
// the nearest parent that exists, with one message.
TEST_F(FileListBoxTest, VanishedDirectoryMovesToItsNearestExistingParentOnce)
{
    Show();
    // Two levels are removed together, so the nearest parent left is the fixture's directory and
    // not "deep".
    const std::string gone = FTemp.Path("deep/er");
    const std::function<void()> nextActions[] = {
        [this] { FList->ReadAgain(); },
        [this] { FList->SetMask("*.txt"); },
        [this] { QTest::mouseClick(FList->viewport(), Qt::LeftButton); },
        [this] { QTest::keyClick(FList, Qt::Key_Down); },
    };
    // Each action moves the list out of the removed directory, so every pass has to create it and
    // enter it anew.
    for (const auto& action : nextActions) {
        FTemp.Directory("deep/er");
        FList->SetDirectory(QString::fromStdString(gone));
        fs::remove_all(FTemp.Path("deep"));

        EXPECT_THAT(FailuresOf(action),
                    ElementsAre("Directory " + gone + " no longer exists; showing " + FTemp.Dir()));
        EXPECT_EQ(FList->DirectoryBytes(), FTemp.Dir());
        // This holds after the SetMask action too: when the list has to move, the mask asked for
        // is not taken over.
        EXPECT_EQ(FList->Mask(), "*.*");
        EXPECT_THAT(ItemTexts(*FList),
                    ElementsAre("A.TXT", "b.txt", "c.txt", "main.~pa", "notes.pas", "run.sh", "setup.exe"));
    }
    // Another directory that cannot be read is refused, and the list stays.
    EXPECT_THAT(FailureOf([this] { FList->SetDirectory(QString::fromStdString(FTemp.Path("gone"))); }),
                HasSubstr("Cannot read directory"));
    // Here the list's own directory still exists, so a failed change leaves it where it was
    // instead of moving it to a parent.
    EXPECT_EQ(FList->DirectoryBytes(), FTemp.Dir());
}

TEST_F(FileListBoxTest, ItemIndexOutsideTheListRaises)
{
    // The two indexes lie just outside the valid range of 0 to count() - 1, one at each end.
    EXPECT_THROW(FList->Selected(FList->count()), EListError);
    EXPECT_THROW(FList->FileNameBytes(-1), EListError);
}

TEST_F(FileListBoxTest, RowsAreItemHeightHigh)
{
    Show();
    EXPECT_EQ(FList->visualItemRect(FList->item(1)).height(), 16);
    FList->SetItemHeight(21);
    EXPECT_EQ(FList->visualItemRect(FList->item(1)).height(), 21);
    // Row 1 starts at 21 only if row 0 above it has taken the new height as well.
    EXPECT_EQ(FList->visualItemRect(FList->item(1)).top(), 21);
}

} // namespace
