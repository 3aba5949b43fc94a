#include "tests/support/FileControlsFixture.h"

#include "platform/gui/DirectoryListBox.h"
#include "platform/gui/FileGlyphs.h"
#include "platform/runtime/FileSystem.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// The directory an entry stands for: the bytes the list keeps beside the name it shows.
std::string EntryDirectory(const QListWidget& list, int row)
{
    return list.item(row)->data(TCustomListBox::BytesRole).toByteArray().toStdString();
}

class DirectoryListBoxTest : public FileControlsTest
{
protected:
    void SetUp() override
    {
        FileControlsTest::SetUp();
        for (const char* name : {"beta", "Alpha", ".git", "Alpha/inner"})
            FTemp.Directory(name);
        FTemp.File("top.txt");
        FTemp.File("Alpha/a.txt");
        FFiles = new TFileListBox(Window());
        FFiles->SetBounds(160, 10, 139, 160);
        FList = new TDirectoryListBox(Window());
        FList->SetBounds(10, 10, 135, 160);
        FList->SetDirectory(QString::fromStdString(FTemp.Dir()));
        FList->SetFileList(FFiles);
    }

    // Where the fixture's own directory stands in the list: after "/" and each level down to it.
    int OwnRow() const
    {
        const fs::path dir = FTemp.Dir();
        return static_cast<int>(std::distance(dir.begin(), dir.end())) - 1;
    }
    int RowOf(const std::string& text) const
    {
        const auto found = FList->findItems(QString::fromStdString(text), Qt::MatchExactly);
        return found.isEmpty() ? -1 : FList->row(found.front());
    }

    TFileListBox* FFiles = nullptr;
    TDirectoryListBox* FList = nullptr;
};

TEST_F(DirectoryListBoxTest, StartsAtTheCurrentDirectory)
{
    TDirectoryListBox list;
    EXPECT_EQ(list.DirectoryBytes(), CurrentDirectory());
    EXPECT_EQ(list.currentItem()->text().toStdString(), fs::path(CurrentDirectory()).filename().native());
}

TEST_F(DirectoryListBoxTest, ShowsThePathThenTheVisibleSubdirectories)
{
    // "/", "tmp", "zqv-test-..." as open folders a level apart, then the subdirectories.
    std::vector<std::string> expected{"/"};
    const fs::path dir = FTemp.Dir();
    for (auto part = ++dir.begin(); part != dir.end(); ++part)
        expected.push_back(part->native());
    const int own = OwnRow();
    expected.insert(expected.end(), {"Alpha", "beta"});
    EXPECT_EQ(ItemTexts(*FList), expected);

    const auto level = [this](int row) { return FList->item(row)->data(TCustomListBox::LevelRole).toInt(); };
    const auto glyph = [this](int row) {
        return FList->item(row)->data(TCustomListBox::GlyphRole).value<QImage>();
    };
    for (int row = 0; row <= own; ++row) {
        EXPECT_EQ(level(row), row);
        EXPECT_EQ(glyph(row), OpenFolderGlyph());
    }
    for (int row = own + 1; row < FList->count(); ++row) {
        EXPECT_EQ(level(row), own + 1);
        EXPECT_EQ(glyph(row), ClosedFolderGlyph());
    }
    EXPECT_EQ(FList->currentRow(), own);
    EXPECT_TRUE(FList->item(own)->isSelected());
    EXPECT_EQ(EntryDirectory(*FList, 0), "/");
    EXPECT_EQ(EntryDirectory(*FList, own), FTemp.Dir());
    EXPECT_EQ(EntryDirectory(*FList, own + 1), FTemp.Path("Alpha"));
}

// A folder whose name is not UTF-8 reads in the code page the list is given, in the path and among the
// subdirectories alike, and its entry still leads to it.
TEST_F(DirectoryListBoxTest, NamesThatAreNotUtf8ReadInTheCodePageGiven)
{
    const std::string privet = "\xcf\xf0\xe8\xe2\xe5\xf2"; // in Windows-1251
    const QString shown = QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442");
    FTemp.Directory(privet + "/" + privet);
    FList->SetDirectoryBytes(FTemp.Path(privet));
    FList->SetNameCodePage(1251);
    const int own = OwnRow() + 1;
    ASSERT_EQ(FList->count(), own + 2);
    EXPECT_EQ(FList->item(own)->text(), shown);
    EXPECT_EQ(FList->item(own + 1)->text(), shown);
    EXPECT_EQ(EntryDirectory(*FList, own + 1), FTemp.Path(privet + "/" + privet));
    EXPECT_EQ(FList->Directory(), QString::fromStdString(FTemp.Dir()) + "/" + shown);
    // What it shows leads back to it.
    FList->SetDirectory(FList->Directory() + "/" + shown);
    EXPECT_EQ(FList->DirectoryBytes(), FTemp.Path(privet + "/" + privet));
}

TEST_F(DirectoryListBoxTest, RootShowsItsSubdirectoriesOneLevelDown)
{
    FList->SetDirectory("/");
    EXPECT_EQ(FList->Directory(), "/");
    ASSERT_GT(FList->count(), 1);
    EXPECT_EQ(FList->item(0)->text(), "/");
    EXPECT_EQ(FList->item(1)->data(TCustomListBox::LevelRole).toInt(), 1);
    EXPECT_EQ(EntryDirectory(*FList, 1), "/" + FList->item(1)->text().toStdString());
}

TEST_F(DirectoryListBoxTest, TheFileListFollowsEveryChange)
{
    EXPECT_EQ(FFiles->DirectoryBytes(), FTemp.Dir());
    EXPECT_THAT(ItemTexts(*FFiles), ElementsAre("top.txt"));
    FList->SetDirectory(QString::fromStdString(FTemp.Path("Alpha")));
    EXPECT_EQ(FFiles->DirectoryBytes(), FTemp.Path("Alpha"));
    EXPECT_THAT(ItemTexts(*FFiles), ElementsAre("a.txt"));

    // Linking moves the file list to the directory list's directory.
    TFileListBox other;
    FList->SetFileList(&other);
    EXPECT_EQ(other.DirectoryBytes(), FTemp.Path("Alpha"));
}

TEST_F(DirectoryListBoxTest, DoubleClickRaisesOnDblClickBeforeOpening)
{
    std::vector<std::string> seen; // directory list and file list at the time of the event
    FList->SetOnDblClick([&](TObject*) {
        seen.push_back(FList->DirectoryBytes());
        seen.push_back(FFiles->DirectoryBytes());
    });
    Show();

    DoubleClickItem(*FList, RowOf("Alpha"));

    EXPECT_THAT(seen, ElementsAre(FTemp.Dir(), FTemp.Dir()));
    EXPECT_EQ(FList->DirectoryBytes(), FTemp.Path("Alpha"));
    EXPECT_EQ(FFiles->DirectoryBytes(), FTemp.Path("Alpha"));
    EXPECT_EQ(FList->currentItem()->text(), "Alpha");
    EXPECT_EQ(FList->count(), OwnRow() + 3); // ... "Alpha", "inner"

    DoubleClickItem(*FList, OwnRow() - 1); // up two levels
    EXPECT_EQ(FList->DirectoryBytes(), fs::path(FTemp.Dir()).parent_path().native());
}

// A failing handler ends the double-click: its message shows once, and the list does not go on to open.
TEST_F(DirectoryListBoxTest, AFailingOnDblClickIsShownOnceAndTheListStays)
{
    Show();
    FList->SetOnDblClick([](TObject*) { throw EInvalidOperation("Cannot open file x"); });
    EXPECT_THAT(FailuresOf([this] { DoubleClickItem(*FList, RowOf("beta")); }),
                ElementsAre("Cannot open file x"));
    EXPECT_EQ(FList->DirectoryBytes(), FTemp.Dir());
}

TEST_F(DirectoryListBoxTest, DoubleClickOnTheOpenDirectoryChangesNothing)
{
    int dblClicks = 0;
    FList->SetOnDblClick([&](TObject*) { ++dblClicks; });
    Show();
    FTemp.Directory("gamma");
    FTemp.File("new.txt");

    DoubleClickItem(*FList, OwnRow());

    EXPECT_EQ(dblClicks, 1);
    EXPECT_EQ(RowOf("gamma"), -1);
    EXPECT_THAT(ItemTexts(*FFiles), ElementsAre("top.txt"));
    // The handler of the main window refreshes the file list from here.
    FFiles->ReadAgain();
    EXPECT_THAT(ItemTexts(*FFiles), ElementsAre("new.txt", "top.txt"));
}

TEST_F(DirectoryListBoxTest, EnterOpensTheSelectedEntryArrowsOnlySelect)
{
    Show();
    FList->setFocus();
    QTest::keyClick(FList, Qt::Key_Down);
    EXPECT_EQ(FList->currentItem()->text(), "Alpha");
    EXPECT_EQ(FList->DirectoryBytes(), FTemp.Dir());
    QTest::keyClick(FList, Qt::Key_Down);
    QTest::keyClick(FList, Qt::Key_Return);
    EXPECT_EQ(FList->DirectoryBytes(), FTemp.Path("beta"));
    EXPECT_EQ(FFiles->DirectoryBytes(), FTemp.Path("beta"));
}

// A subdirectory removed since it was listed is a vanished directory: the list says so, stays in its
// nearest parent and reads it again, without it.
TEST_F(DirectoryListBoxTest, RemovedSubdirectoryReportsAndTheListStays)
{
    Show();
    std::vector<std::string> after = ItemTexts(*FList);
    after.erase(std::find(after.begin(), after.end(), "beta"));
    fs::remove(FTemp.Path("beta"));

    const std::string failure = FailureOf([this] { DoubleClickItem(*FList, RowOf("beta")); });

    EXPECT_EQ(failure, "Directory " + FTemp.Path("beta") + " no longer exists; showing " + FTemp.Dir());
    EXPECT_EQ(FList->DirectoryBytes(), FTemp.Dir());
    EXPECT_EQ(ItemTexts(*FList), after);
    EXPECT_EQ(FFiles->DirectoryBytes(), FTemp.Dir());
    // The list stays usable.
    DoubleClickItem(*FList, RowOf("Alpha"));
    EXPECT_EQ(FList->DirectoryBytes(), FTemp.Path("Alpha"));
}

// The open directory and its parent removed under the list: the next press or key in either list takes
// both to the nearest directory that exists, with one message, and the mouse works as before.
TEST_F(DirectoryListBoxTest, OpenDirectoryRemovedUnderTheList)
{
    Show();
    const std::string gone = FTemp.Path("Alpha/inner");
    const std::string said = "Directory " + gone + " no longer exists; showing " + FTemp.Dir();
    const std::function<void()> nextActions[] = {
        [this] { DoubleClickItem(*FList, OwnRow()); },
        [this] { QTest::keyClick(FList, Qt::Key_Up); },
        [this] { QTest::mouseClick(FFiles->viewport(), Qt::LeftButton); },
        [this] { FFiles->ReadAgain(); },
    };
    for (const auto& action : nextActions) {
        FTemp.Directory("Alpha/inner");
        FList->SetDirectory(QString::fromStdString(gone));
        fs::remove_all(FTemp.Path("Alpha"));

        EXPECT_THAT(FailuresOf(action), ElementsAre(said));
        EXPECT_EQ(FList->DirectoryBytes(), FTemp.Dir());
        EXPECT_EQ(FList->currentRow(), OwnRow());
        EXPECT_EQ(FFiles->DirectoryBytes(), FTemp.Dir());
        EXPECT_THAT(ItemTexts(*FFiles), ElementsAre("top.txt"));
    }
    EXPECT_THAT(FailuresOf([this] { DoubleClickItem(*FList, RowOf("beta")); }), ::testing::IsEmpty());
    EXPECT_EQ(FList->DirectoryBytes(), FTemp.Path("beta"));
}

struct TFollowCase
{
    const char* Name;
    bool Linked;        // the file list is still this directory list's
    bool SameDirectory; // both showed the directory that went
    bool Follows;
};

// The file list leaving a vanished directory on its own takes the directory list along only while it is
// linked and both showed that directory.
TEST_F(DirectoryListBoxTest, FollowsItsFileListOutOfTheDirectoryBothShowed)
{
    const TFollowCase Cases[] = {
        {"linked, same directory", true, true, true},
        {"linked, another directory", true, false, false},
        {"no longer linked", false, true, false},
    };
    Show();
    for (const TFollowCase& row : Cases) {
        SCOPED_TRACE(row.Name);
        FList->SetFileList(FFiles);
        FTemp.Directory("Alpha/inner");
        FTemp.Directory("Alpha/other");
        FList->SetDirectory(QString::fromStdString(FTemp.Path("Alpha/inner")));
        const std::string gone = FTemp.Path(row.SameDirectory ? "Alpha/inner" : "Alpha/other");
        FFiles->SetDirectory(QString::fromStdString(gone));
        if (!row.Linked)
            FList->SetFileList(nullptr);
        fs::remove_all(gone);

        EXPECT_THAT(FailuresOf([this] { FFiles->ReadAgain(); }),
                    ElementsAre("Directory " + gone + " no longer exists; showing " + FTemp.Path("Alpha")));
        EXPECT_EQ(FFiles->DirectoryBytes(), FTemp.Path("Alpha"));
        const std::string listShows = row.Follows ? FTemp.Path("Alpha") : FTemp.Path("Alpha/inner");
        EXPECT_EQ(FList->DirectoryBytes(), listShows);
        EXPECT_EQ(EntryDirectory(*FList, FList->currentRow()), listShows);
        if (row.Follows) { // read afresh
            EXPECT_EQ(RowOf("inner"), -1);
            EXPECT_GE(RowOf("other"), 0);
        }
    }
}

TEST_F(DirectoryListBoxTest, DirectoryNameThatDoesNotDecodeReachesTheFileList)
{
    const std::string name = "d\xe9j\xe0";
    FTemp.Directory(name);
    FTemp.File(name + "/x.txt");
    FList->SetDirectory("/");
    FList->SetDirectory(QString::fromStdString(FTemp.Dir()));
    Show();
    const int row = OwnRow() + 3; // after "Alpha" and "beta"
    ASSERT_EQ(EntryDirectory(*FList, row), FTemp.Path(name));

    DoubleClickItem(*FList, row);

    EXPECT_EQ(FList->DirectoryBytes(), FTemp.Path(name));
    EXPECT_EQ(FFiles->DirectoryBytes(), FTemp.Path(name));
    EXPECT_THAT(ItemTexts(*FFiles), ElementsAre("x.txt"));
}

} // namespace
