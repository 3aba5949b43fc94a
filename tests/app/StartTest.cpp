// Tests app/Program.h, app/CommandLine.h, app/Units.h and the start of app/Main.h.
// How the program starts: its command line, the code pages it is told to use and shows, files named on
// the command line or dropped on the window, the window icon, the form descriptions it carries and the
// version its windows name.

#include "tests/app/ProgramFixture.h"

#include "app/About.h"
#include "app/CommandLine.h"
#include "platform/gui/FormReader.h"
#include "platform/runtime/CodePages.h"
#include "resources/ResourcePaths.h"
#include "tests/support/CaseTables.h"
#include "zqv_version.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>
#include <cstdlib>
#include <functional>
#include <gmock/gmock.h>
#include <map>
#include <optional>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

namespace {

using CaseTables::operator<<;

// Sets environment variables for one test and puts back what was there.
class TEnvironment
{
public:
    ~TEnvironment()
    {
        for (const auto& [name, value] : FSaved)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }
    void Set(const std::string& name, const char* value)
    {
        if (!FSaved.count(name)) {
            const char* old = std::getenv(name.c_str());
            FSaved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> FSaved;
};

TEST(CommandLine, TakesTheCodePagesAndTheNamesInOrder)
{
    const TCommandLine none = ParseCommandLine({"ZQVBrantel"}).value();
    EXPECT_EQ(none.CodePages, "");
    EXPECT_THAT(none.Paths, IsEmpty());

    const TCommandLine full =
        ParseCommandLine({"ZQVBrantel", "--code-pages", "1251/866", "b.txt", "/tmp/x/a.txt", "docs"}).value();
    EXPECT_EQ(full.CodePages, "1251/866");
    EXPECT_THAT(full.Paths, ElementsAre("b.txt", "/tmp/x/a.txt", "docs"));

    EXPECT_EQ(ParseCommandLine({"ZQVBrantel", "--code-pages=1250/852"}).value().CodePages, "1250/852");
}

// A wrong command line is told and refused, so that the program can end with its usage status.
TEST(CommandLine, RefusesAnUnknownOptionAndAMissingValue)
{
    EXPECT_FALSE(ParseCommandLine({"ZQVBrantel", "--bogus"}));
    EXPECT_FALSE(ParseCommandLine({"ZQVBrantel", "--code-pages"}));
}

// The command line is read before the application object takes Qt's own options out: they are left to it.
TEST(CommandLine, LeavesQtsOwnOptionsToTheApplicationObject)
{
    const TCommandLine line =
        ParseCommandLine({"ZQVBrantel", "-platform", "offscreen", "--style=Windows", "a.txt", "-reverse",
                          "--code-pages", "1251/866", "--qwindowtitle", "Title", "b.txt"})
            .value();
    EXPECT_EQ(line.CodePages, "1251/866");
    EXPECT_THAT(line.Paths, ElementsAre("a.txt", "b.txt"));
    EXPECT_FALSE(ParseCommandLine({"ZQVBrantel", "-platforms", "offscreen"}));
}

struct TCodePageChoiceCase
{
    const char* Name;
    const char* Option;
    const char* Variable; // ZQV_CODE_PAGES, unset when null
    const char* Locale;   // LC_ALL
    const char* AnsiToOemHint;
    const char* OemToAnsiHint;
};

class CodePageChoice : public ::testing::TestWithParam<TCodePageChoiceCase>
{
protected:
    static void SetUpTestSuite() { StartProgram(); }
};

// The option wins over the variable, the variable over the locale; the window's hints name the pair used.
TEST_P(CodePageChoice, OptionOverVariableOverLocaleAndTheHintsNameThePair)
{
    const TCodePageChoiceCase& row = GetParam();
    TEnvironment environment;
    environment.Set("ZQV_CODE_PAGES", row.Variable);
    environment.Set("LC_ALL", row.Locale);
    TCommandLine commandLine;
    commandLine.CodePages = row.Option;
    AnsiString refusal;
    const TCodePagePair* pair = ChooseCodePages(commandLine, refusal);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(refusal, "");

    TFrmMain form(*pair);
    EXPECT_EQ(form.OptAnsiOem->Hint(), row.AnsiToOemHint);
    EXPECT_EQ(form.OptOemAnsi->Hint(), row.OemToAnsiHint);
    EXPECT_EQ(form.OptAnsiOem->toolTip(), row.AnsiToOemHint);
}

INSTANTIATE_TEST_SUITE_P(
    Start, CodePageChoice,
    ::testing::Values(TCodePageChoiceCase{"Option", "1251/866", "1250/852", "en_US.UTF-8",
                                          "Windows-1251 to DOS 866", "DOS 866 to Windows-1251"},
                      TCodePageChoiceCase{"Variable", "", "1250/852", "ru_RU.UTF-8",
                                          "Windows-1250 to DOS 852", "DOS 852 to Windows-1250"},
                      TCodePageChoiceCase{"EmptyVariable", "", "", "ru_RU.UTF-8", "Windows-1251 to DOS 866",
                                          "DOS 866 to Windows-1251"},
                      TCodePageChoiceCase{"Locale", "", nullptr, "el_GR.UTF-8", "Windows-1253 to DOS 737",
                                          "DOS 737 to Windows-1253"},
                      TCodePageChoiceCase{"CLocale", "", nullptr, "C", "Windows-1252 to DOS 437",
                                          "DOS 437 to Windows-1252"},
                      TCodePageChoiceCase{"Utf8Option", "UTF-8/866", "1250/852", "ru_RU.UTF-8",
                                          "UTF-8 to DOS 866", "DOS 866 to UTF-8"},
                      TCodePageChoiceCase{"Utf8Variable", "", "65001/850", "ru_RU.UTF-8", "UTF-8 to DOS 850",
                                          "DOS 850 to UTF-8"},
                      TCodePageChoiceCase{"Utf8AsOemOption", "1251/UTF-8", "1250/852", "ru_RU.UTF-8",
                                          "Windows-1251 to UTF-8", "UTF-8 to Windows-1251"},
                      TCodePageChoiceCase{"Utf8AsOemVariable", "", "1252/utf-8", "de_DE.UTF-8",
                                          "Windows-1252 to UTF-8", "UTF-8 to Windows-1252"}),
    CaseTables::CaseName());

struct TRefusalCase
{
    const char* Name;
    const char* Option;
    const char* Variable;
};

class CodePageRefusal : public ::testing::TestWithParam<TRefusalCase>
{
protected:
    static void SetUpTestSuite() { StartProgram(); }
};

// A pair outside the table is refused at start: one message naming the accepted pairs on stderr, the same
// for the box, and no pair to convert with.
TEST_P(CodePageRefusal, SaysWhichPairsAreAcceptedAndChangesNothing)
{
    const TRefusalCase& row = GetParam();
    TEnvironment environment;
    environment.Set("ZQV_CODE_PAGES", row.Variable);
    std::string expected;
    try {
        ParseCodePagePair(*row.Option ? row.Option : row.Variable);
    } catch (const ECodePageError& e) {
        expected = e.what();
    }
    ASSERT_THAT(expected, HasSubstr("1251/866"));

    TCommandLine commandLine;
    commandLine.CodePages = row.Option;
    AnsiString refusal;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ChooseCodePages(commandLine, refusal), nullptr);
    // Qt may add notes of its own after it.
    const std::string stderrText = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(stderrText.rfind(expected + "\n", 0), 0u) << stderrText;
    EXPECT_EQ(refusal, expected);
}

INSTANTIATE_TEST_SUITE_P(Start, CodePageRefusal,
                         ::testing::Values(TRefusalCase{"Option", "1251/437", "1251/866"},
                                           TRefusalCase{"Variable", "", "866"},
                                           TRefusalCase{"Words", "cyrillic", nullptr}),
                         CaseTables::CaseName());

class OpenFilesTest : public ProgramWindowTest
{
protected:
    // Runs as the program runs it from the command line: a failure is shown where it is called.
    QList<TShownBox> Open(const std::vector<std::string>& paths)
    {
        TMessageBoxes boxes;
        CallFromQt([&] { Form().OpenFiles(paths); });
        return boxes.Shown;
    }
    // Drags `url` from a file manager onto the window and drops it; the boxes shown once it is taken up.
    QList<TShownBox> Drop(const QUrl& url)
    {
        QMimeData data;
        data.setUrls({url});
        const QPoint point = Form().rect().center();
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Form(), &enter);
        QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        TMessageBoxes boxes;
        QApplication::sendEvent(&Form(), &drop);
        // The window takes the files up after the drop has ended.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return Form().LbxFiles->SelCount() > 0 || !boxes.Shown.isEmpty(); }, 2000));
        return boxes.Shown;
    }
    // The names of the selected files, as bytes.
    std::vector<std::string> SelectedBytes() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < Form().LbxFiles->count(); ++i)
            if (Form().LbxFiles->Selected(i))
                names.push_back(Form().LbxFiles->FileNameBytes(i));
        return names;
    }
};

// Linux names are bytes: a name that is not UTF-8 (a Latin-1 one here) reaches the program unchanged, and
// its file is the one selected.
TEST_F(OpenFilesTest, ANameThatIsNotUtf8IsTakenByItsBytes)
{
    const std::string name = "caf\xE9.txt";
    WriteFileBytes(Path(name), "x");
    Form().LbxFiles->ReadAgain();
    const TCommandLine commandLine = ParseCommandLine({"ZQVBrantel", Path(name), Path("A.TXT")}).value();
    EXPECT_THAT(commandLine.Paths, ElementsAre(Path(name), Path("A.TXT")));

    EXPECT_THAT(Open(commandLine.Paths), IsEmpty());
    EXPECT_THAT(SelectedBytes(), UnorderedElementsAre(name, "A.TXT"));
}

struct TOpenCase
{
    const char* Name;
    std::vector<std::string> Paths; // relative to the test directory, or "/" for another folder
    const char* Folder;             // relative to the test directory
    QStringList Selected;
    const char* Message; // the text shown, "%1" standing for the test directory; empty for none
};

class OpenFiles : public OpenFilesTest, public ::testing::WithParamInterface<TOpenCase>
{
};

// Started from "sub", so that opening the test directory is seen.
TEST_P(OpenFiles, OpensTheFolderOfTheFirstAndSelectsTheNamedFilesAsAClickWould)
{
    const TOpenCase& row = GetParam();
    Form().LbxDirectories->SetDirectoryBytes(Path("sub"));
    std::vector<std::string> paths;
    for (const std::string& path : row.Paths)
        paths.push_back(path == "/" ? "/" : Path(path));

    const QList<TShownBox> shown = Open(paths);

    const std::string folder = *row.Folder ? Path(row.Folder) : FDir.Dir();
    EXPECT_EQ(Form().LbxDirectories->DirectoryBytes(), folder);
    EXPECT_EQ(Form().LbxFiles->DirectoryBytes(), folder);
    EXPECT_EQ(Selection(), row.Selected);
    QString box;
    for (const QString& name : row.Selected)
        box += '"' + name + "\" ";
    EXPECT_EQ(Form().FileNameEdit->Text(), box);
    if (*row.Message) {
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].Text, QString::fromLatin1(row.Message).arg(QString::fromStdString(FDir.Dir())));
    } else {
        EXPECT_THAT(shown, IsEmpty());
    }
    EXPECT_TRUE(Form().isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Start, OpenFiles,
    ::testing::Values(TOpenCase{"Files", {"D.TXT", "B.TXT"}, "", {"B.TXT", "D.TXT"}, ""},
                      TOpenCase{"FolderOnly", {""}, "", {}, ""},
                      TOpenCase{"FolderThenItsFiles", {"sub", "sub/inner.txt"}, "sub", {"inner.txt"}, ""},
                      TOpenCase{"MissingFile",
                                {"A.TXT", "gone.txt", "C.TXT"},
                                "",
                                {"A.TXT", "C.TXT"},
                                "File not found: %1/gone.txt"},
                      TOpenCase{"FileOfAnotherFolder",
                                {"A.TXT", "sub/inner.txt"},
                                "",
                                {"A.TXT"},
                                "Not a file listed in %1: %1/sub/inner.txt"}),
    CaseTables::CaseName());

TEST_F(OpenFilesTest, AMissingFolderIsOneMessageAndTheWindowStaysWhereItWas)
{
    const QList<TShownBox> shown = Open({Path("none/x.txt")});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_THAT(shown[0].Text.toStdString(), HasSubstr("Cannot read directory " + Path("none")));
    EXPECT_EQ(Form().LbxDirectories->DirectoryBytes(), FDir.Dir());
    EXPECT_TRUE(Form().isVisible());
}

TEST_F(OpenFilesTest, RelativeNamesAreTakenFromTheCurrentDirectory)
{
    Form().LbxDirectories->SetDirectoryBytes(Path("sub"));
    EXPECT_THAT(Open({"notes.pas", "./A.TXT"}), IsEmpty());
    EXPECT_EQ(Form().LbxFiles->DirectoryBytes(), FDir.Dir());
    EXPECT_EQ(Selection(), QStringList({"A.TXT", "notes.pas"}));
}

// In a long list the first file named is scrolled into view.
TEST_F(OpenFilesTest, TheFirstSelectedFileIsInView)
{
    for (int i = 0; i < 40; ++i)
        WriteFileBytes(Path("Z" + std::to_string(100 + i) + ".TXT"), Original);
    EXPECT_THAT(Open({Path("Z139.TXT")}), IsEmpty());
    TFileListBox& files = *Form().LbxFiles;
    ASSERT_EQ(Selection(), QStringList({"Z139.TXT"}));
    EXPECT_TRUE(files.viewport()->rect().contains(files.visualItemRect(files.item(Row("Z139.TXT")))));
}

// Files dragged from a file manager arrive as a list of URLs.
TEST_F(OpenFilesTest, DroppedFilesAreSelectedLikeNamedOnes)
{
    Form().LbxDirectories->SetDirectoryBytes(Path("sub"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Path("C.TXT"))),
                  QUrl::fromLocalFile(QString::fromStdString(Path("A.TXT")))});
    const QPoint point = Form().rect().center();
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Form(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    TMessageBoxes boxes;
    QApplication::sendEvent(&Form(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(QTest::qWaitFor([this] { return Form().LbxFiles->SelCount() == 2; }, 2000));
    EXPECT_EQ(Form().LbxFiles->DirectoryBytes(), FDir.Dir());
    EXPECT_EQ(Selection(), QStringList({"A.TXT", "C.TXT"}));
    EXPECT_EQ(Form().FileNameEdit->Text(), "\"A.TXT\" \"C.TXT\" ");
    EXPECT_THAT(boxes.Shown, IsEmpty());
}

// A file manager sends a name that is not UTF-8 percent-encoded byte by byte.
TEST_F(OpenFilesTest, ADroppedNameThatIsNotUtf8IsTakenByItsBytes)
{
    const std::string name = "caf\xE9.txt";
    WriteFileBytes(Path(name), "x");
    EXPECT_THAT(
        Drop(QUrl::fromEncoded("file://" + QByteArray::fromStdString(Path(name)).toPercentEncoding("/"))),
        IsEmpty());
    EXPECT_THAT(SelectedBytes(), ElementsAre(name));
}

// A file URL that names another host stands for no local file, not even one whose path reads as the host and
// the URL's path together.
TEST_F(OpenFilesTest, ADroppedFileOfAnotherHostIsRefused)
{
    const QString path = QString::fromStdString(Path("A.TXT"));
    const int second = path.indexOf('/', 1);
    ASSERT_GT(second, 1);
    QMimeData data;
    data.setUrls({QUrl("file://" + path.mid(1, second - 1) + path.mid(second))});
    QDragEnterEvent enter(Form().rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(&Form(), &enter);
    EXPECT_FALSE(enter.isAccepted());
    TMessageBoxes boxes;
    QDropEvent drop(Form().rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Form(), &drop);
    QTest::qWait(50);
    EXPECT_THAT(boxes.Shown, IsEmpty());
    EXPECT_THAT(SelectedBytes(), IsEmpty());
}

TEST_F(OpenFilesTest, ALocalhostFileUrlIsTheLocalFile)
{
    EXPECT_THAT(Drop(QUrl("file://localhost" + QString::fromStdString(Path("A.TXT")))), IsEmpty());
    EXPECT_THAT(SelectedBytes(), ElementsAre("A.TXT"));
}

TEST_F(OpenFilesTest, ADragOfNoLocalFileIsRefused)
{
    QMimeData data;
    data.setUrls({QUrl("https://www.example.org/a.txt")});
    QDragEnterEvent enter(Form().rect().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setAccepted(false);
    QApplication::sendEvent(&Form(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(ProgramWindowTest, BothWindowsShowTheMainIcon)
{
    const QImage expected = QIcon(MainIconResourcePath()).pixmap(32, 32).toImage();
    ASSERT_FALSE(expected.isNull());
    EXPECT_EQ(Form().windowIcon().pixmap(32, 32).toImage(), expected);
    TFrmAbout about(&Form());
    EXPECT_EQ(about.windowIcon().pixmap(32, 32).toImage(), expected);
}

// The desktop picks the size it shows (16 in a title bar) from the window icon rather than scaling one.
TEST_F(ProgramWindowTest, TheWindowIconCarriesEverySizeShipped)
{
    QList<QSize> shipped;
    for (const QString& path : MainIconThemeResourcePaths())
        shipped << QImage(path).size();
    ASSERT_GE(shipped.size(), 6);
    EXPECT_EQ(Form().windowIcon().availableSizes(), shipped);
    for (const QSize& size : shipped)
        EXPECT_EQ(Form().windowIcon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32),
                  QImage(MainIconThemeResourcePaths()[shipped.indexOf(size)])
                      .convertToFormat(QImage::Format_ARGB32))
            << size.width();
}

// Every form description the program carries reads into its form class, and each object it names lands in
// the form's field of that name, of the class the description gives.
TEST(Forms, EveryObjectOfEveryDescriptionLandsInTheFieldOfItsName)
{
    StartProgram();
    const std::map<QString, std::function<std::unique_ptr<TForm>()>> formClasses = {
        {"TFRMMAIN", [] { return std::make_unique<TFrmMain>(CodePagePairFromEnvironment()); }},
        {"TFRMABOUT", [] { return std::make_unique<TFrmAbout>(); }},
    };
    const QStringList names = QDir(QStringLiteral(":/forms")).entryList();
    ASSERT_EQ(names.size(), qsizetype(formClasses.size())) << names.join(", ").toStdString();
    static const QRegularExpression objectLine(QStringLiteral(R"(^\s*object (\w+): (\w+)\s*$)"),
                                               QRegularExpression::MultilineOption);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const auto formClass = formClasses.find(name);
        ASSERT_NE(formClass, formClasses.end()) << "no form class reads this description";
        const std::unique_ptr<TForm> form = formClass->second();
        int objects = 0;
        for (const QRegularExpressionMatch& object : objectLine.globalMatch(FormDescription(name))) {
            const QString objectName = object.captured(1);
            const QString className = object.captured(2);
            if (objects++ == 0) {
                EXPECT_EQ(className, form->metaObject()->className());
                continue;
            }
            const auto* field = qvariant_cast<QObject*>(form->property(objectName.toUtf8()));
            ASSERT_NE(field, nullptr) << objectName.toStdString() << " is in no field";
            EXPECT_EQ(field, form->findChild<QObject*>(objectName)) << objectName.toStdString();
            EXPECT_EQ(field->metaObject()->className(), className) << objectName.toStdString();
        }
        EXPECT_GT(objects, 1);
    }
}

// The windows name the version of the build, which comes from the project's version alone.
TEST(Version, TheWindowsNameTheVersionOfTheBuild)
{
    StartProgram();
    const QString version = QLatin1String(ZQVVersion::ShortVersion);
    EXPECT_EQ(version, QStringLiteral("%1.%2").arg(ZQVVersion::Major).arg(ZQVVersion::Minor));
    EXPECT_EQ(ApplicationTitle(), "ZQV Brantel " + version);
    TFrmMain main(CodePagePairFromEnvironment());
    EXPECT_EQ(main.Caption(), ApplicationTitle());
    TFrmAbout about(&main);
    EXPECT_EQ(about.LblVersion->Caption(), "Version " + version);
}

} // namespace
