// Tests app/Program.h.
// The program's run as main makes it: the application object, the units in their order, the title, the
// command line with its code pages and files, the main window created and shown, and the end of the loop
// once that window closes. A test program of its own, as the run creates the application object.

#include "app/Main.h"
#include "app/Program.h"
#include "app/Units.h"
#include "tests/support/CaseTables.h"
#include "tests/support/FileFixture.h"
#include "tests/support/GuiTestSupport.h"

#include "controls/ZQVCursors.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"
#include "platform/gui/FormReader.h"
#include "platform/gui/Screen.h"

#include "zqv_version.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <gmock/gmock.h>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

using CaseTables::operator<<;

// The classes that the two form descriptions name.
const char* const DescribedClasses[] = {
    "TLabel",       "TEdit",          "TGroupBox",         "TRadioButton", "TBevel",
    "TImage",       "TDriveComboBox", "TDirectoryListBox", "TFileListBox", "TFilterComboBox",
    "TCorelButton", "TZQVLabel",      "TZQVUrlLabel",
};

// The described classes that a form description may name now.
QStringList RegisteredClasses()
{
    QStringList registered;
    for (const char* name : DescribedClasses) {
        TForm form;
        try {
            ReadFormDescription(
                form, QStringLiteral("TUNITSFORM"),
                QStringLiteral("object F: TForm\n  object C: %1\n  end\nend\n").arg(QLatin1String(name)));
            registered << QLatin1String(name);
        } catch (const EReadError&) {
        }
    }
    return registered;
}

// What the units had done when the first hand cursor was registered.
struct TAtCursors
{
    bool Seen = false;
    bool WindowIcon = false;
    QStringList Registered;
};

// What the running program showed, seen from inside its loop.
struct TSeen
{
    bool LoopRan = false;
    QString Title;
    TAtCursors AtCursors;
    QStringList Registered;
    int HandCursors = 0;
    bool MainFormIsTheMainWindow = false;
    bool MainWindowShown = false;
    QString Caption;
    QString AnsiToOemHint;
    QStringList Selected;
};

TSeen Seen;
constexpr int WantedSelection = 2;

// Run by the application object's constructor: once the loop runs and the named files are selected (or
// after ten seconds), notes what the program shows and closes the main window, which ends the loop. A run
// that shows no main window by then has its message box closed, so that it ends all the same.
void WatchTheLoop()
{
    QObject::connect(&Screen(), &TScreen::CursorRegistered, qApp, [](TCursor number) {
        if (number != crZQVHandPoint || Seen.AtCursors.Seen)
            return;
        Seen.AtCursors.Seen = true;
        Seen.AtCursors.WindowIcon = !QApplication::windowIcon().isNull();
        Seen.AtCursors.Registered = RegisteredClasses();
    });
    static QElapsedTimer waited;
    waited.start();
    auto* watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, [watch] {
        const bool ready =
            FrmMain && FrmMain->isVisible() && FrmMain->LbxFiles->SelCount() >= WantedSelection;
        if (!ready && waited.elapsed() < 10000)
            return;
        watch->stop();
        if (!FrmMain) {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
            return;
        }
        Seen.LoopRan = true;
        Seen.Title = Application().Title();
        Seen.Registered = RegisteredClasses();
        for (TCursor number = crZQVHandPoint; number <= crZQVDragHand; ++number)
            Seen.HandCursors += Screen().Cursor(number).shape() == Qt::BitmapCursor;
        Seen.MainFormIsTheMainWindow = Application().MainForm() == FrmMain.data();
        Seen.MainWindowShown = FrmMain->isVisible();
        Seen.Caption = FrmMain->Caption();
        Seen.AnsiToOemHint = FrmMain->OptAnsiOem->Hint();
        for (int i = 0; i < FrmMain->LbxFiles->count(); ++i)
            if (FrmMain->LbxFiles->Selected(i))
                Seen.Selected << FrmMain->LbxFiles->Items()[i];
        FrmMain->Close();
    });
    watch->start(10);
}

TEST(ProgramRun, StartsAsMainDoesAndEndsWithTheMainWindow)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TTempDir dir;
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
        WriteFileBytes(dir.Path(name), "x\r\n");
    std::vector<std::string> arguments = {"ZQVBrantel", "--code-pages", "1250/852", dir.Path("C.TXT"),
                                          dir.Path("A.TXT")};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(arguments.size());

    qAddPreRoutine(WatchTheLoop);
    EXPECT_EQ(RunProgram(argc, argv.data()), 0);

    ASSERT_TRUE(Seen.LoopRan);
    EXPECT_EQ(Seen.Title, ApplicationTitle());
    // The platform's units first, then the program's own; the cursors after the 3-D label and before the
    // hyperlink label: when the first hand cursor comes, the main icon is set and every class of the
    // descriptions but the hyperlink label's is known. By the loop, all of them and the five cursors are.
    ASSERT_TRUE(Seen.AtCursors.Seen);
    EXPECT_TRUE(Seen.AtCursors.WindowIcon);
    EXPECT_THAT(Seen.AtCursors.Registered,
                ElementsAre("TLabel", "TEdit", "TGroupBox", "TRadioButton", "TBevel", "TImage",
                            "TDriveComboBox", "TDirectoryListBox", "TFileListBox", "TFilterComboBox",
                            "TCorelButton", "TZQVLabel"));
    EXPECT_THAT(Seen.Registered, ElementsAreArray(DescribedClasses));
    EXPECT_EQ(Seen.HandCursors, 5);
    EXPECT_TRUE(Seen.MainFormIsTheMainWindow);
    EXPECT_TRUE(Seen.MainWindowShown);
    EXPECT_EQ(Seen.Caption, Seen.Title);
    EXPECT_EQ(Seen.AnsiToOemHint, "Windows-1250 to DOS 852");
    EXPECT_THAT(Seen.Selected, ElementsAre("A.TXT", "C.TXT"));
    // The application object freed the main window as the run ended.
    EXPECT_TRUE(FrmMain.isNull());
}

struct TNoDisplayCase
{
    const char* Name;
    QStringList Arguments;
    int Status;
    const char* Output;              // on stdout for an answer, on stderr for a refusal
    const char* CodePages = nullptr; // ZQV_CODE_PAGES, unset when null
};

using NoDisplay = ::testing::TestWithParam<TNoDisplayCase>;

// The command line and the pair are read before the display is opened: without one, help, the version, a
// wrong option and a refused pair are answered as with one, never an abort in the platform plugin.
TEST_P(NoDisplay, AnswersTheCommandLine)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("ZQV_CODE_PAGES"));
    if (GetParam().CodePages)
        environment.insert(QStringLiteral("ZQV_CODE_PAGES"), QString::fromLatin1(GetParam().CodePages));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ZQV_PROGRAM), GetParam().Arguments);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), GetParam().Status);
    const QByteArray output =
        GetParam().Status == 0 ? program.readAllStandardOutput() : program.readAllStandardError();
    EXPECT_THAT(output.toStdString(), HasSubstr(GetParam().Output));
    EXPECT_THAT(program.readAllStandardError().toStdString(), Not(HasSubstr("platform plugin")));
}

INSTANTIATE_TEST_SUITE_P(
    Program, NoDisplay,
    ::testing::Values(TNoDisplayCase{"UnknownOption", {"--bogus"}, 2, "Unknown option 'bogus'."},
                      TNoDisplayCase{"MissingValue", {"a.txt", "--code-pages"}, 2, "Missing value after"},
                      TNoDisplayCase{"Help", {"--help"}, 0, "--code-pages <ANSI/OEM>"},
                      TNoDisplayCase{"Version", {"--version"}, 0, ZQVVersion::ReleaseVersion},
                      TNoDisplayCase{"RefusedPair", {"--code-pages", "1251/999"}, 2, "1251/866"},
                      TNoDisplayCase{"HelpNamesLineEnds", {"--help"}, 0, "--line-ends <crlf|lf>"},
                      TNoDisplayCase{
                          "UnknownLineEnds", {"--line-ends=cr"}, 2, "--line-ends takes crlf or lf, not 'cr'"},
                      TNoDisplayCase{"RefusedVariable", {"a.txt"}, 2, "1251/866", "1251/999"}),
    CaseTables::CaseName());

} // namespace
