#pragma once
// What the tests of the program's windows share: the start-up of the program, a main window over a
// temporary directory of real files, and the user's mouse on it.

#include "app/Main.h"
#include "app/Program.h"
#include "app/Units.h"
#include "tests/support/FileControlsFixture.h"
#include "tests/support/FileFixture.h"
#include "tests/support/GuiTestSupport.h"

#include "platform/gui/Application.h"
#include "platform/gui/DriveComboBox.h"
#include "platform/runtime/CodePages.h"

#include <memory>

const QString ProgramTitle = ApplicationTitle();

// What the program does before it creates its main window, once per test program.
inline void StartProgram()
{
    static const bool started = [] {
        InitializeUnits();
        Application().SetTitle(ProgramTitle);
        return true;
    }();
    (void)started;
}

// The main window as the program creates it, started in a temporary directory that is also a drive.
class ProgramWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartProgram(); }

    void SetUp() override
    {
        for (const char* name : {"D.TXT", "B.TXT", "C.TXT", "A.TXT", "notes.pas"})
            WriteFileBytes(Path(name), Original);
        fs::create_directory(Path("sub"));
        WriteFileBytes(Path("sub/inner.txt"), Original);
        TDriveComboBox::SetDriveSource([this] { return std::vector<std::string>{"/", FDir.Dir()}; });
        FSavedDirectory = fs::current_path();
        fs::current_path(FDir.Dir());
        FForm = std::make_unique<TFrmMain>(Pair(), nullptr, LineEnds());
        FForm->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    }

    void TearDown() override
    {
        FForm.reset();
        fs::current_path(FSavedDirectory);
        TDriveComboBox::SetDriveSource({});
    }

    // The pair the window is created with: the locale's, as for a program started without a choice.
    virtual const TCodePagePair& Pair() const { return CodePagePairFromEnvironment(); }
    // The line ends the window is started with: CR LF, as without --line-ends.
    virtual TLineEnds LineEnds() const { return TLineEnds::CrLf; }

    TFrmMain& Form() const { return *FForm; }
    std::string Path(const std::string& name) const { return FDir.Path(name); }

    int Row(const QString& name) const
    {
        const int row = static_cast<int>(Form().LbxFiles->Items().indexOf(name));
        EXPECT_GE(row, 0) << name.toStdString() << " is not listed";
        return row;
    }
    // Clicks the first name, then adds the others with Ctrl, as a user selects.
    void Select(const QStringList& names)
    {
        for (qsizetype i = 0; i < names.size(); ++i)
            ClickItem(*Form().LbxFiles, Row(names[i]), i == 0 ? Qt::NoModifier : Qt::ControlModifier);
    }
    QStringList Selection() const
    {
        QStringList names;
        const QStringList items = Form().LbxFiles->Items();
        for (int i = 0; i < items.size(); ++i)
            if (Form().LbxFiles->Selected(i))
                names << items[i];
        return names;
    }
    void Click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton); }
    // Until the batch that Convert began has ended and the window shows what it left.
    void WaitForBatch() const
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !Form().Converting(); }, 60000)) << "the batch runs on";
    }

    // Two lines of text in the ANSI code page, the last without its CR LF. Its one letter outside ASCII
    // tells the guard too little to doubt either direction.
    const std::string FirstLine = "caf\xE9 au lait";
    const std::string LastLine = "sans sucre";
    const std::string Original = FirstLine + "\r\n" + LastLine;

    TTempDir FDir;

private:
    fs::path FSavedDirectory;
    std::unique_ptr<TFrmMain> FForm;
};
