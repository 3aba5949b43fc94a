// Tests app/Main.h.
// The main window as the program creates it from its form description: layout, start state, tab order
// and accelerators, the selection box, the directory double-click and closing.

#include "tests/app/ProgramFixture.h"

#include "platform/gui/FilterComboBox.h"
#include "tests/support/CaseTables.h"

#include <QHelpEvent>
#include <QToolTip>
#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::ElementsAre;

namespace {

using CaseTables::operator<<;

using MainWindowTest = ProgramWindowTest;

// What one control of the form must look like once created. The lookup goes by Name, and the other
// fields are compared with the widget found.
struct TControlCase
{
    const char* Name;
    // Compared with Qt's meta-object name, so a control class without Q_OBJECT would show its base
    // class here.
    const char* ClassName;
    const char* Parent;
    // Relative to the parent: OptForAll at (16, 20) in GrpConfirm at (324, 104) stands at (340,
    // 124) in the window.
    QRect Bounds;
    const char* Text; // the caption, or the hint of a control without one
};

// Walks a table of every expected control, then checks the window's own properties. Captions are
// compared raw, with their "&" marks, so a moved accelerator fails here too.
TEST_F(MainWindowTest, ControlsStandWhereTheDescriptionPutsThem)
{
    const TControlCase Cases[] = {
        {"Bevel", "TBevel", "FrmMain", {11, 10, 455, 293}, ""},
        {"LblFileName", "TLabel", "FrmMain", {25, 24, 287, 13}, "Files to convert:"},
        {"LblDirectories", "TLabel", "FrmMain", {25, 66, 133, 13}, "&Directories:"},
        {"LblFiles", "TLabel", "FrmMain", {173, 66, 139, 13}, "&Files:"},
        {"LblDrives", "TLabel", "FrmMain", {25, 250, 133, 13}, "D&rives:"},
        {"LblFileTypes", "TLabel", "FrmMain", {173, 250, 139, 13}, "File &types:"},
        {"FileNameEdit", "TEdit", "FrmMain", {25, 39, 287, 21}, ""},
        {"LbxDirectories", "TDirectoryListBox", "FrmMain", {25, 83, 135, 160}, "Select directory"},
        {"LbxFiles", "TFileListBox", "FrmMain", {173, 83, 139, 160}, "Select several files to convert"},
        {"CbxDrives", "TDriveComboBox", "FrmMain", {25, 266, 135, 19}, "Select drive"},
        {"FilterComboBox", "TFilterComboBox", "FrmMain", {173, 266, 139, 21}, "Select file type"},
        {"GrpConfirm", "TGroupBox", "FrmMain", {324, 104, 127, 86}, "Confirmation:"},
        {"OptForAll", "TRadioButton", "GrpConfirm", {16, 20, 82, 14}, "For A&ll"},
        {"OptForEach", "TRadioButton", "GrpConfirm", {16, 41, 82, 13}, "For &Each"},
        {"OptNo", "TRadioButton", "GrpConfirm", {16, 61, 82, 14}, "N&o"},
        {"GrpCharSet", "TGroupBox", "FrmMain", {324, 24, 127, 71}, "Character set:"},
        {"OptAnsiOem", "TRadioButton", "GrpCharSet", {15, 22, 91, 13}, "Ansi To Oe&m"},
        {"OptOemAnsi", "TRadioButton", "GrpCharSet", {15, 44, 91, 14}, "Oem To &Ansi"},
        {"BtnConvert", "TCorelButton", "FrmMain", {340, 204, 100, 23}, "Con&vert"},
        {"BtnAbout", "TCorelButton", "FrmMain", {340, 234, 100, 23}, "About"},
        {"BtnClose", "TCorelButton", "FrmMain", {340, 264, 100, 23}, "Close"},
    };
    for (const TControlCase& row : Cases) {
        SCOPED_TRACE(row.Name);
        auto* widget = Form().findChild<QWidget*>(row.Name);
        // An assertion, since the lines below dereference the widget. The first control missing
        // ends the test, and the rows after it go unchecked.
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), row.ClassName);
        EXPECT_EQ(widget->parentWidget()->objectName(), row.Parent);
        EXPECT_EQ(widget->geometry(), row.Bounds);
        TControl* control = TControl::From(widget);
        // The hint is looked at only when the caption is empty, so a captioned control's hint is
        // not tested here. An empty Text means the control has neither.
        EXPECT_EQ(control->Caption().isEmpty() ? control->Hint() : control->Caption(), row.Text);
    }
    // The window: fixed size, centred, minimise but no maximise button, hints shown.
    EXPECT_EQ(Form().windowTitle(), ProgramTitle);
    EXPECT_EQ(Form().size(), QSize(477, 314));
    // Equal minimum and maximum sizes leave the user nothing to drag the window to.
    EXPECT_EQ(Form().minimumSize(), Form().maximumSize());
    EXPECT_TRUE(Form().windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(Form().windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(Form().Position(), poScreenCenter);
    EXPECT_TRUE(Form().ShowHint());
    EXPECT_EQ(Form().Font()->Height(), -10);
}

// Every list and box must agree on the start directory, the fixture's own, before the user touches
// anything.
TEST_F(MainWindowTest, StartsInTheCurrentDirectoryWithTheDesignChoices)
{
    EXPECT_EQ(FrmMain, &Form());
    // The drive box answers with a directory path here, not a drive letter.
    EXPECT_EQ(Form().CbxDrives->Drive().toStdString(), FDir.Dir());
    EXPECT_EQ(Form().LbxDirectories->DirectoryBytes(), FDir.Dir());
    EXPECT_EQ(Form().LbxFiles->DirectoryBytes(), FDir.Dir());
    // ElementsAre checks the order as well as the names. The folder "sub" in the same directory
    // must not show among the files.
    EXPECT_THAT(Form().LbxFiles->Items(), ElementsAre("A.TXT", "B.TXT", "C.TXT", "D.TXT", "notes.pas"));
    EXPECT_EQ(Form().FilterComboBox->currentText(), "All files (*.*)");
    EXPECT_EQ(Form().FilterComboBox->count(), 9);
    EXPECT_TRUE(Form().OptAnsiOem->Checked());
    EXPECT_TRUE(Form().OptForAll->Checked());
    EXPECT_TRUE(Form().FileNameEdit->ReadOnly());
    EXPECT_EQ(Form().FileNameEdit->Text(), "");
}

// Chooses each entry of the filter box in turn and reads the mask that arrives in the file list.
TEST_F(MainWindowTest, FileTypesGiveTheirMasksToTheFileList)
{
    const std::pair<const char*, const char*> entries[] = {
        {"All files (*.*)", "*.*"},
        {"All Delphi files", "*.dpr;*.pas;*.inc"},
        {"Pascal files (*.PAS)", "*.pas"},
        {"All C++ files", "*.c;*.cpp;*.h;*.hpp"},
        {"C++ files (*.CPP)", "*.cpp"},
        {"C files (*.C)", "*.c"},
        {"C++ header files (*.HPP)", "*.hpp"},
        {"C header files (*.H)", "*.h"},
        {"Text files (*.TXT)", "*.txt"},
    };
    // The bound is the number of rows above and the count checked in the start-state test; an
    // entry added to the form needs all three changed.
    for (int i = 0; i < 9; ++i) {
        ChooseEntry(*Form().FilterComboBox, i);
        EXPECT_EQ(Form().FilterComboBox->currentText(), entries[i].first);
        EXPECT_EQ(Form().LbxFiles->Mask(), entries[i].second);
    }
    // The last entry, "*.txt", is still chosen: it keeps the upper-case names, so masks ignore
    // case, and drops notes.pas.
    EXPECT_THAT(Form().LbxFiles->Items(), ElementsAre("A.TXT", "B.TXT", "C.TXT", "D.TXT"));
}

// The object name of the focused widget, or an empty string when nothing has the focus, so that a
// comparison fails instead of dereferencing null.
QString FocusedName()
{
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
}

// Nine Tabs from the directory list must come full circle. FileNameEdit is not among the stops.
TEST_F(MainWindowTest, TabVisitsTheControlsInTabOrderAndSkipsTheSelectionBox)
{
    Form().LbxDirectories->setFocus();
    QStringList visited;
    for (int i = 0; i < 9; ++i) {
        // keyClick delivers to the widget it is given, so the focused one has to be asked for
        // again before each press.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << FocusedName();
    }
    // Each group of radio buttons is one stop, at its checked button: OptAnsiOem and OptForAll,
    // the choices at the start.
    EXPECT_EQ(visited, QStringList({"LbxFiles", "CbxDrives", "FilterComboBox", "OptAnsiOem", "OptForAll",
                                    "BtnConvert", "BtnAbout", "BtnClose", "LbxDirectories"}));
}

// A label's accelerator passes the focus to the control it describes, while a radio button's
// checks the button itself.
TEST_F(MainWindowTest, AcceleratorsFocusTheLabelledControlOrCheckTheOption)
{
    const std::pair<Qt::Key, const char*> focusKeys[] = {
        {Qt::Key_D, "LbxDirectories"},
        {Qt::Key_F, "LbxFiles"},
        {Qt::Key_R, "CbxDrives"},
        {Qt::Key_T, "FilterComboBox"},
    };
    for (const auto& [key, name] : focusKeys) {
        // Takes the focus off the lists first, so that a key without effect cannot pass on focus
        // left from before.
        Form().BtnClose->setFocus();
        QTest::keyClick(&Form(), key, Qt::AltModifier);
        EXPECT_EQ(FocusedName(), name);
    }
    // The order matters: each option must be unchecked when its key comes. OptForAll and
    // OptAnsiOem start checked, so L follows E and O, and M follows A.
    const std::pair<Qt::Key, TRadioButton*> optionKeys[] = {
        {Qt::Key_E, Form().OptForEach}, {Qt::Key_O, Form().OptNo},      {Qt::Key_L, Form().OptForAll},
        {Qt::Key_A, Form().OptOemAnsi}, {Qt::Key_M, Form().OptAnsiOem},
    };
    for (const auto& [key, option] : optionKeys) {
        QTest::keyClick(&Form(), key, Qt::AltModifier);
        // The option may become checked only after keyClick has returned, so this waits up to two
        // seconds. The init-capture copies the pointer because C++17 lets no lambda capture a
        // structured binding by name.
        EXPECT_TRUE(QTest::qWaitFor([option = option] { return option->Checked(); }, 2000))
            << option->objectName().toStdString();
    }
}

// Follows the box through mouse, keyboard and filter changes. Each name stands in quotes with a
// space after it, the last one too.
TEST_F(MainWindowTest, SelectionBoxListsTheSelectedNamesInListOrder)
{
    // B.TXT is clicked first, yet A.TXT comes first in the box: the order is the list's, not that
    // of the clicks.
    Select({"B.TXT", "A.TXT"});
    EXPECT_EQ(Form().FileNameEdit->Text(), "\"A.TXT\" \"B.TXT\" ");
    // The keyboard changes the selection too: Shift extends it from A.TXT.
    QTest::keyClick(Form().LbxFiles, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(Form().LbxFiles, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Form().FileNameEdit->Text(), "\"A.TXT\" \"B.TXT\" \"C.TXT\" ");

    // Another filter or directory re-reads the list but leaves the box as it was.
    ChooseEntry(*Form().FilterComboBox, 2);
    // Entry 2 is "*.pas", so none of the names still in the box are in the list now.
    EXPECT_THAT(Form().LbxFiles->Items(), ElementsAre("notes.pas"));
    EXPECT_EQ(Form().FileNameEdit->Text(), "\"A.TXT\" \"B.TXT\" \"C.TXT\" ");
    // Back to all files, or D.TXT would have no row to click.
    ChooseEntry(*Form().FilterComboBox, 0);

    ClickItem(*Form().LbxFiles, Row("D.TXT"));
    EXPECT_EQ(Form().FileNameEdit->Text(), "\"D.TXT\" ");
    // Ctrl takes the only selected name out again, which must leave the box empty, without stray
    // quotes or spaces.
    ClickItem(*Form().LbxFiles, Row("D.TXT"), Qt::ControlModifier);
    EXPECT_EQ(Form().FileNameEdit->Text(), "");
}

// One key press on a prepared selection. The name clicked last is the current one, from which the
// key moves or extends.
struct TSelectionKeyCase
{
    const char* Name;
    QStringList Clicked; // the first clicked, the others added with Ctrl
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    QStringList Selected; // afterwards
};

class SelectionKey : public ProgramWindowTest, public ::testing::WithParamInterface<TSelectionKeyCase>
{
};

// Whatever key changes the selection, the box names exactly what Convert would convert.
TEST_P(SelectionKey, LeavesTheBoxNamingTheSelection)
{
    Select(GetParam().Clicked);
    QTest::keyClick(Form().LbxFiles, GetParam().Key, GetParam().Modifiers);
    // The list's selection is checked apart from the box, so a failure tells whether the key or
    // the box went wrong.
    EXPECT_EQ(Selection(), GetParam().Selected);
    QString box;
    for (const QString& name : GetParam().Selected)
        box += '"' + name + "\" ";
    EXPECT_EQ(Form().FileNameEdit->Text(), box);
}

// In "Home", C.TXT is clicked last, so the key moves from it to A.TXT and selects that alone. With
// Shift the range from the clicked name stays: "ShiftEnd" goes from C.TXT through notes.pas.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, SelectionKey,
    ::testing::Values(
        TSelectionKeyCase{"Home", {"A.TXT", "C.TXT"}, Qt::Key_Home, Qt::NoModifier, {"A.TXT"}},
        // Already on the first name: Home changes nothing.
        TSelectionKeyCase{
            "HomeOnTheFirst", {"B.TXT", "A.TXT"}, Qt::Key_Home, Qt::NoModifier, {"A.TXT", "B.TXT"}},
        TSelectionKeyCase{"End", {"B.TXT"}, Qt::Key_End, Qt::NoModifier, {"notes.pas"}},
        TSelectionKeyCase{
            "ShiftEnd", {"C.TXT"}, Qt::Key_End, Qt::ShiftModifier, {"C.TXT", "D.TXT", "notes.pas"}},
        TSelectionKeyCase{"ShiftHome", {"B.TXT"}, Qt::Key_Home, Qt::ShiftModifier, {"A.TXT", "B.TXT"}},
        TSelectionKeyCase{"SelectAll",
                          {"B.TXT"},
                          Qt::Key_A,
                          Qt::ControlModifier,
                          {"A.TXT", "B.TXT", "C.TXT", "D.TXT", "notes.pas"}}),
    CaseTables::CaseName());

// A selection of thousands of files is shown whole, however long the box's text.
TEST_F(MainWindowTest, TheSelectionBoxShowsASelectionOfAnyLength)
{
    fs::create_directory(Path("many"));
    QString expected;
    for (int i = 0; i < 4000; ++i) {
        // Counting from 10000 keeps every number at five digits, so the list's name order is the
        // order in which the loop builds the expected text.
        const std::string name = "file-with-a-long-name-" + std::to_string(10000 + i) + ".txt";
        WriteFileBytes(Path("many/" + name), "");
        expected += '"' + QString::fromStdString(name) + "\" ";
    }
    Form().LbxDirectories->SetDirectoryBytes(Path("many"));
    ClickItem(*Form().LbxFiles, 0);
    QTest::keyClick(Form().LbxFiles, Qt::Key_End, Qt::ShiftModifier);
    // Makes sure the text is long enough to matter: 32767 is QLineEdit's default maximum length.
    // Each name takes 31 characters and 3 for quotes and space, so 4000 of them make 136000.
    ASSERT_GT(expected.size(), 32767);
    EXPECT_EQ(Form().FileNameEdit->Text(), expected);
}

// F5 reads both lists again: new files and folders show, the files still there stay selected and the
// box names them.
TEST_F(MainWindowTest, F5ReadsBothListsAgainKeepingTheSelection)
{
    Select({"B.TXT", "D.TXT"});
    // D.TXT is selected and goes, so it must leave both the selection and the box, while B.TXT
    // stays in them.
    fs::remove(Path("D.TXT"));
    WriteFileBytes(Path("AA.TXT"), Original);
    fs::create_directory(Path("newer"));
    QTest::keyClick(Form().LbxFiles, Qt::Key_F5);

    // AA.TXT pushes B.TXT from the second row to the third, so the selection has to be kept by
    // name, not by row.
    EXPECT_THAT(Form().LbxFiles->Items(), ElementsAre("A.TXT", "AA.TXT", "B.TXT", "C.TXT", "notes.pas"));
    EXPECT_THAT(Selection(), ElementsAre("B.TXT"));
    EXPECT_EQ(Form().FileNameEdit->Text(), "\"B.TXT\" ");
    QStringList directories;
    for (int i = 0; i < Form().LbxDirectories->count(); ++i)
        directories << Form().LbxDirectories->item(i)->text();
    // Contains, not ElementsAre, because the list also shows the folders above, which depend on
    // where the test directory lies.
    EXPECT_THAT(directories, Contains("newer"));
    EXPECT_EQ(Form().LbxDirectories->DirectoryBytes(), FDir.Dir());
}

TEST_F(MainWindowTest, DoubleClickOnTheOpenDirectoryRereadsTheFileList)
{
    WriteFileBytes(Path("E.TXT"), Original);
    // The list does not notice the new file by itself; without this check the last one would prove
    // nothing about the double-click.
    EXPECT_EQ(Form().LbxFiles->Items().indexOf("E.TXT"), -1);
    TDirectoryListBox& directories = *Form().LbxDirectories;
    // The current row is the open directory's own entry.
    DoubleClickItem(directories, directories.currentRow());
    EXPECT_EQ(directories.DirectoryBytes(), FDir.Dir());
    EXPECT_THAT(Form().LbxFiles->Items(),
                ElementsAre("A.TXT", "B.TXT", "C.TXT", "D.TXT", "E.TXT", "notes.pas"));
}

TEST_F(MainWindowTest, DoubleClickOnAnotherDirectoryOpensItAndTheFileListFollows)
{
    TDirectoryListBox& directories = *Form().LbxDirectories;
    // The row below the open directory is its first subfolder, "sub".
    DoubleClickItem(directories, directories.currentRow() + 1);
    EXPECT_EQ(directories.DirectoryBytes(), Path("sub"));
    EXPECT_THAT(Form().LbxFiles->Items(), ElementsAre("inner.txt"));
}

// The folder shown removed: the first double-click, here on its parent, brings both lists to the parent
// with one message, and the next double-click acts as usual.
TEST_F(MainWindowTest, AVanishedFolderGivesWayToItsParentOnce)
{
    TDirectoryListBox& directories = *Form().LbxDirectories;
    directories.SetDirectoryBytes(Path("sub"));
    fs::remove_all(Path("sub"));
    {
        // Lives only in this block, so that the second double-click is counted by a recorder of
        // its own.
        TMessageBoxes boxes;
        // The row above the open folder is its parent, which still exists.
        DoubleClickItem(directories, directories.currentRow() - 1);
        ASSERT_EQ(boxes.Messages().size(), 1);
        EXPECT_EQ(
            boxes.Messages()[0].Text,
            QString::fromStdString("Directory " + Path("sub") + " no longer exists; showing " + FDir.Dir()));
    }
    EXPECT_EQ(directories.DirectoryBytes(), FDir.Dir());
    EXPECT_EQ(Form().LbxFiles->DirectoryBytes(), FDir.Dir());
    EXPECT_EQ(Form().CbxDrives->Drive().toStdString(), FDir.Dir());

    // A file the lists have not seen yet, to show that the second double-click really rereads the
    // directory.
    WriteFileBytes(Path("E.TXT"), Original);
    TMessageBoxes boxes;
    DoubleClickItem(directories, directories.currentRow());
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_THAT(Form().LbxFiles->Items(), Contains("E.TXT"));
}

// A subfolder removed since it was listed: a double-click on it says so as for the folder shown, and the
// lists stay in its parent, read afresh without it.
TEST_F(MainWindowTest, AVanishedSubfolderDoubleClickedLeavesTheListsInItsParent)
{
    TDirectoryListBox& directories = *Form().LbxDirectories;
    // Kept from before the removal, since the double-click reads the list afresh.
    const int row = directories.currentRow() + 1;
    ASSERT_EQ(directories.item(row)->text(), "sub");
    fs::remove_all(Path("sub"));
    TMessageBoxes boxes;
    DoubleClickItem(directories, row);
    ASSERT_EQ(boxes.Messages().size(), 1);
    EXPECT_EQ(boxes.Messages()[0].Text, QString::fromStdString("Directory " + Path("sub") +
                                                               " no longer exists; showing " + FDir.Dir()));
    EXPECT_EQ(directories.DirectoryBytes(), FDir.Dir());
    EXPECT_EQ(Form().LbxFiles->DirectoryBytes(), FDir.Dir());
    EXPECT_TRUE(directories.findItems(QStringLiteral("sub"), Qt::MatchExactly).isEmpty());
}

// A name the list cuts shows whole as a tooltip; a name that fits leaves the list's own hint.
TEST_F(MainWindowTest, ANameTooLongForItsListShowsWholeAsATooltip)
{
    // 84 characters, for a list 139 pixels wide.
    const std::string longName = std::string(80, 'l') + ".TXT";
    WriteFileBytes(Path(longName), Original);
    QTest::keyClick(Form().LbxFiles, Qt::Key_F5);
    TFileListBox& files = *Form().LbxFiles;
    // Sends the event Qt would send when the mouse rests on the row of `name`, and returns the
    // tooltip's text, or an empty string if none shows. The old tooltip is hidden first so that
    // its text is not taken for the answer.
    const auto tooltipAt = [&files](const QString& name) {
        QToolTip::hideText();
        const QRect row = files.visualItemRect(files.findItems(name, Qt::MatchExactly).value(0));
        QHelpEvent help(QEvent::ToolTip, row.center(), files.viewport()->mapToGlobal(row.center()));
        QApplication::sendEvent(files.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tooltipAt(QString::fromStdString(longName)), QString::fromStdString(longName));
    EXPECT_EQ(tooltipAt(QStringLiteral("A.TXT")), files.Hint());
    // The tooltip belongs to the whole application and would otherwise outlast this test.
    QToolTip::hideText();
}

// A folder nested deeper than the list is wide shows its own entry: the items move sideways to it.
TEST_F(MainWindowTest, TheOpenFolderOfADeepPathStaysInView)
{
    std::string deep = FDir.Dir();
    for (int i = 0; i < 30; ++i)
        deep += "/level" + std::to_string(i);
    fs::create_directories(deep);
    TDirectoryListBox& directories = *Form().LbxDirectories;
    directories.SetDirectoryBytes(deep);
    // The shift alone does not prove that the entry can be seen, so the pixels are looked at
    // below.
    EXPECT_GT(directories.Shift(), 0);
    QImage picture = directories.viewport()->grab().toImage();
    const QRect open = directories.visualItemRect(directories.currentItem());
    // The open folder's row holds its picture, not just the selection's colour.
    const QColor selection = directories.palette().color(QPalette::Highlight);
    // Counts the pixels along the middle of the open folder's row that differ from the selection
    // colour. With the entry out of view the row would be plain selection and the count 0.
    int other = 0;
    for (int x = 0; x < picture.width(); ++x)
        other += picture.pixelColor(x, open.center().y()) != selection;
    EXPECT_GT(other, 4);
}

TEST_F(MainWindowTest, CloseEndsTheWindowWithoutAQuestion)
{
    // Set up before the click, so that any question asked on closing is recorded.
    TMessageBoxes boxes;
    bool finished = false;
    // The dialog's own signal tells a window that has ended from one merely hidden.
    QObject::connect(&Form(), &QDialog::finished, [&finished] { finished = true; });
    Click(Form().BtnClose);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(Form().isVisible());
    EXPECT_TRUE(boxes.Shown.isEmpty());
}

} // namespace
