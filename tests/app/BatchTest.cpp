// Tests app/Main.h's Convert action and app/BatchProgress.h.
// The Convert action over real files: the three confirmation policies, the question, the direction, the
// re-read at the end, a failure in the middle of a batch, what a batch shows while it runs: the
// progress window, its Cancel, the repainting window that takes no input; and the trees of links, backups
// and files that cannot be replaced, as the converter meets them.

#include "tests/app/ProgramFixture.h"

#include "engine/CharSetMapping.h"
#include "platform/runtime/FaultInjection.h"
#include "tests/support/CaseTables.h"
#include "tests/support/FaultHook.h"
#include "tests/support/TreeCases.h"

#include <QAccessible>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <gmock/gmock.h>
#include <optional>
#include <thread>
#include <unistd.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

using CaseTables::operator<<;

QString Question(const QString& subject, const QString& direction = QStringLiteral("Ansi to Oem"))
{
    // Exactly as the program hands it to the box: the line feed comes before the carriage return.
    return QStringLiteral("Convert %1 form %2 character set?\n\rWarning: this mapping may be irreversible!")
        .arg(subject, direction);
}

// The texts of the questions the window asked, each checked to be the program's warning that offers Yes
// and No, No by default, and keeps the user out of every window while it stands.
QStringList AskedQuestions(const TMessageBoxes& boxes)
{
    QStringList asked;
    for (const TShownBox& question : boxes.Questions()) {
        asked << question.Text;
        EXPECT_EQ(question.Caption, ProgramTitle);
        EXPECT_EQ(question.Icon, QMessageBox::Warning);
        EXPECT_THAT(question.Buttons, ElementsAre(QMessageBox::Yes, QMessageBox::No));
        EXPECT_EQ(question.Default, QMessageBox::No);
        EXPECT_EQ(question.Modality, Qt::ApplicationModal);
    }
    return asked;
}

class BatchTest : public ProgramWindowTest
{
protected:
    // What a conversion makes of Original: each line mapped by itself and ended with CR LF.
    std::string Converted(bool ansiToOem = true) const
    {
        const auto map = ansiToOem ? AnsiToOemStr : OemToAnsiStr;
        return map(FirstLine, Pair()) + "\r\n" + map(LastLine, Pair()) + "\r\n";
    }
    QString PathOf(const char* name) const { return QString::fromStdString(Path(name)); }

    ::testing::AssertionResult IsConverted(const char* name, bool ansiToOem = true) const
    {
        if (ReadFileBytes(Path(name)) != Converted(ansiToOem))
            return ::testing::AssertionFailure() << name << " does not hold the converted text";
        if (ReadFileBytes(Path(BackupName(name))) != Original)
            return ::testing::AssertionFailure() << name << " has no backup of the original";
        return ::testing::AssertionSuccess();
    }
    ::testing::AssertionResult IsUntouched(const char* name) const
    {
        if (ReadFileBytes(Path(name)) != Original)
            return ::testing::AssertionFailure() << name << " changed";
        if (fs::exists(Path(BackupName(name))))
            return ::testing::AssertionFailure() << name << " has a backup";
        return ::testing::AssertionSuccess();
    }
    static std::string BackupName(std::string name) { return name.replace(name.size() - 4, 4, ".~TX"); }

    void Convert()
    {
        Click(Form().BtnConvert);
        WaitForBatch();
    }
};

// The one message at the end of a batch that lists the files it left as they were, each line saying why.
QString NotConverted(const QStringList& lines)
{
    return QStringLiteral("These files were not converted and stay selected:\n") + lines.join(u'\n');
}

// Otherwise a file converted could not be told from one left alone.
TEST_F(BatchTest, TheSampleTextChangesUnderEitherMapping)
{
    for (bool ansiToOem : {true, false})
        EXPECT_NE(Converted(ansiToOem), Original + "\r\n");
}

struct TPolicyCase
{
    const char* Name;
    TRadioButton* TFrmMain::*Option;
    std::deque<QMessageBox::StandardButton> Answers;
    QStringList Subjects; // of the questions shown, in order; a name stands for its full path
    std::vector<const char*> Converted;
};

class Policy : public BatchTest, public ::testing::WithParamInterface<TPolicyCase>
{
};

TEST_P(Policy, DecidesWhichSelectedFilesAreConvertedAndRereadsTheList)
{
    const TPolicyCase& row = GetParam();
    (Form().*row.Option)->SetChecked(true);
    Select({"A.TXT", "B.TXT", "D.TXT"});
    const QString box = Form().FileNameEdit->Text();
    TMessageBoxes boxes(row.Answers);
    Convert();

    QStringList expected;
    for (const QString& subject : row.Subjects) {
        const QString shownSubject = subject == "these files" ? subject : PathOf(subject.toLatin1());
        expected << Question(shownSubject);
    }
    EXPECT_EQ(AskedQuestions(boxes), expected);
    EXPECT_THAT(boxes.Messages(), IsEmpty());

    for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) {
        const bool converted =
            std::find_if(row.Converted.begin(), row.Converted.end(),
                         [name](const char* c) { return std::string(c) == name; }) != row.Converted.end();
        EXPECT_TRUE(converted ? IsConverted(name) : IsUntouched(name));
    }
    // Re-read: the backups show, nothing is selected, and the box keeps its text.
    for (const char* name : row.Converted)
        EXPECT_THAT(Form().LbxFiles->Items(), Contains(QString::fromStdString(BackupName(name))));
    EXPECT_EQ(Form().LbxFiles->SelCount(), 0);
    EXPECT_EQ(Form().FileNameEdit->Text(), box);
}

INSTANTIATE_TEST_SUITE_P(
    Confirmation, Policy,
    ::testing::Values(TPolicyCase{"No", &TFrmMain::OptNo, {}, {}, {"A.TXT", "B.TXT", "D.TXT"}},
                      TPolicyCase{"ForEachYesNoYes",
                                  &TFrmMain::OptForEach,
                                  {QMessageBox::Yes, QMessageBox::No, QMessageBox::Yes},
                                  {"A.TXT", "B.TXT", "D.TXT"},
                                  {"A.TXT", "D.TXT"}},
                      TPolicyCase{"ForAllYes",
                                  &TFrmMain::OptForAll,
                                  {QMessageBox::Yes},
                                  {"these files"},
                                  {"A.TXT", "B.TXT", "D.TXT"}},
                      TPolicyCase{"ForAllNo", &TFrmMain::OptForAll, {QMessageBox::No}, {"these files"}, {}}),
    CaseTables::CaseName());

struct TDirectionCase
{
    TRadioButton* TFrmMain::*Option;
    const char* Words; // as the question names the direction
    bool AnsiToOem;
};

class Direction : public BatchTest, public ::testing::WithParamInterface<TDirectionCase>
{
};

TEST_P(Direction, FollowsTheCharacterSetOptionInTheQuestionAndTheMapping)
{
    Form().OptForEach->SetChecked(true);
    (Form().*GetParam().Option)->SetChecked(true);
    Select({"C.TXT"});
    TMessageBoxes boxes({QMessageBox::Yes});
    Convert();
    ASSERT_EQ(boxes.Questions().size(), 1);
    EXPECT_EQ(boxes.Questions()[0].Text, Question(PathOf("C.TXT"), GetParam().Words));
    EXPECT_TRUE(IsConverted("C.TXT", GetParam().AnsiToOem));
}

INSTANTIATE_TEST_SUITE_P(CharacterSet, Direction,
                         ::testing::Values(TDirectionCase{&TFrmMain::OptAnsiOem, "Ansi to Oem", true},
                                           TDirectionCase{&TFrmMain::OptOemAnsi, "Oem to Ansi", false}),
                         CaseTables::CaseName());

// A question about a long path wraps it, after a separator or else anywhere, so that the box stays on a
// screen of 1024 pixels (the test's screen may be narrower) and the whole path is read.
TEST_F(BatchTest, AQuestionAboutALongNameWrapsItOnTheScreen)
{
    const std::string name = std::string(236, 'n') + ".TXT";
    WriteFileBytes(Path(name), Original);
    Form().LbxFiles->ReadAgain();
    Form().OptForEach->SetChecked(true);
    Select({QString::fromStdString(name)});
    TMessageBoxes boxes({QMessageBox::No});
    QRect box;
    QRect screen;
    bool whole = false;
    boxes.BeforeAnswer = [&](const TShownBox&) {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        box = shown->frameGeometry();
        screen = shown->screen()->availableGeometry();
        const auto* text = shown->findChild<QTextEdit*>();
        // No line wider than the text's place, and all lines within its height.
        whole = text->document()->idealWidth() <= text->viewport()->width() &&
                text->heightForWidth(text->width()) <= text->height();
    };
    Convert();

    ASSERT_EQ(boxes.Questions().size(), 1);
    EXPECT_EQ(boxes.Questions()[0].Text, Question(PathOf(name.c_str())));
    EXPECT_LE(box.width(), std::min(1024, screen.width()));
    EXPECT_TRUE(whole);
    EXPECT_TRUE(IsUntouched(name.c_str()));
}

TEST_F(BatchTest, NothingSelectedAsksNothingConvertsNothingAndKeepsTheList)
{
    WriteFileBytes(Path("E.TXT"), Original);
    TMessageBoxes boxes;
    Convert();
    EXPECT_THAT(boxes.Shown, IsEmpty());
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"})
        EXPECT_TRUE(IsUntouched(name));
    EXPECT_THAT(Form().LbxFiles->Items(), Not(Contains("E.TXT")));
}

TEST_F(BatchTest, ForAllAsksOnceOnEveryPress)
{
    TMessageBoxes boxes({QMessageBox::Yes, QMessageBox::No});
    Select({"A.TXT"});
    Convert();
    Select({"B.TXT", "C.TXT"});
    Convert();
    EXPECT_EQ(boxes.Questions().size(), 2);
    EXPECT_TRUE(IsConverted("A.TXT"));
    EXPECT_TRUE(IsUntouched("B.TXT"));
    EXPECT_TRUE(IsUntouched("C.TXT"));
}

TEST_F(BatchTest, DoubleClickOnAFileConvertsJustThatFile)
{
    Select({"A.TXT", "B.TXT"});
    TMessageBoxes boxes({QMessageBox::Yes});
    DoubleClickItem(*Form().LbxFiles, Row("C.TXT"));
    WaitForBatch();
    EXPECT_EQ(Form().FileNameEdit->Text(), "\"C.TXT\" ");
    ASSERT_EQ(boxes.Questions().size(), 1);
    EXPECT_EQ(boxes.Questions()[0].Text, Question("these files"));
    EXPECT_TRUE(IsConverted("C.TXT"));
    EXPECT_TRUE(IsUntouched("A.TXT"));
    EXPECT_TRUE(IsUntouched("B.TXT"));
}

// A file whose temporary name is its own: the window names the system's reason, as zqv-convert does.
TEST_F(BatchTest, AFailureNamesTheSystemsReason)
{
    Form().OptNo->SetChecked(true);
    WriteFileBytes(Path("x.TMP"), Original);
    QTest::keyClick(Form().LbxFiles, Qt::Key_F5);
    Select({"x.TMP"});
    TMessageBoxes boxes;
    Convert();
    ASSERT_EQ(boxes.Messages().size(), 1);
    EXPECT_EQ(boxes.Messages()[0].Text, "Cannot create file " + PathOf("x.TMP") + ": File exists");
    EXPECT_EQ(ReadFileBytes(Path("x.TMP")), Original);
}

TEST_F(BatchTest, AltVPressesConvertWhereverTheFocusIs)
{
    Form().OptNo->SetChecked(true);
    Select({"B.TXT"});
    Form().FilterComboBox->setFocus();
    QTest::keyClick(&Form(), Qt::Key_V, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return IsConverted("B.TXT"); }, 2000));
}

TEST_F(BatchTest, AFailureStopsTheBatchAndLeavesSelectedWhatIsStillToDo)
{
    Form().OptNo->SetChecked(true);
    Select({"A.TXT", "B.TXT", "C.TXT"});
    fs::remove(Path("B.TXT"));
    {
        TMessageBoxes boxes;
        Convert();
        ASSERT_EQ(boxes.Messages().size(), 1);
        EXPECT_EQ(boxes.Messages()[0].Text,
                  "Cannot open file " + PathOf("B.TXT") + ": No such file or directory");
        EXPECT_EQ(boxes.Messages()[0].Caption, ProgramTitle);
    }
    EXPECT_TRUE(IsConverted("A.TXT"));
    EXPECT_TRUE(IsUntouched("C.TXT"));
    // The list is not re-read; the converted file is no longer selected, so pressing again after the cause
    // is put right does not convert it a second time.
    EXPECT_THAT(Form().LbxFiles->Items(), Not(Contains("A.~TX")));
    EXPECT_EQ(Selection(), QStringList({"B.TXT", "C.TXT"}));
    EXPECT_EQ(Form().FileNameEdit->Text(), "\"B.TXT\" \"C.TXT\" ");

    WriteFileBytes(Path("B.TXT"), Original);
    TMessageBoxes boxes;
    Convert();
    EXPECT_THAT(boxes.Shown, IsEmpty());
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
        EXPECT_TRUE(IsConverted(name));
    EXPECT_EQ(Form().LbxFiles->SelCount(), 0);
}

// table.css and table.csv share the backup name table.~cs: the second would replace the first one's backup.
TEST_F(BatchTest, AFileWhoseBackupTheSamePressMadeIsRefused)
{
    Form().OptNo->SetChecked(true);
    WriteFileBytes(Path("table.css"), "css");
    WriteFileBytes(Path("table.csv"), "csv");
    Form().LbxFiles->ReadAgain();
    Select({"table.css", "table.csv"});
    {
        TMessageBoxes boxes;
        Convert();
        ASSERT_EQ(boxes.Messages().size(), 1);
        EXPECT_EQ(boxes.Messages()[0].Text,
                  NotConverted({"Cannot convert file " + PathOf("table.csv") + ": its backup " +
                                PathOf("table.~cs") + " holds the previous content of " +
                                PathOf("table.css") + ", converted before in this batch"}));
    }
    EXPECT_EQ(ReadFileBytes(Path("table.~cs")), "css");
    EXPECT_EQ(ReadFileBytes(Path("table.csv")), "csv");
    EXPECT_EQ(Selection(), QStringList({"table.csv"}));
}

TEST_F(BatchTest, TheQuestionShowsALongPathWholeAndItsPercentSignsAsTheyAre)
{
    std::string directory = FDir.Dir();
    while (directory.size() < 400)
        directory += "/100% of %1 and %s";
    fs::create_directories(directory);
    WriteFileBytes(directory + "/F.TXT", Original);
    Form().LbxDirectories->SetDirectoryBytes(directory);
    Form().OptForEach->SetChecked(true);
    Select({"F.TXT"});
    TMessageBoxes boxes;
    Convert();
    ASSERT_EQ(boxes.Questions().size(), 1);
    EXPECT_EQ(boxes.Questions()[0].Text, Question(QString::fromStdString(directory + "/F.TXT")));
    EXPECT_EQ(ReadFileBytes(directory + "/F.TXT"), Original);
}

TEST_F(BatchTest, AFileAtTheRootOfADriveHasNoDoubledDelimiter)
{
    char name[] = "/zqv-root-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        GTEST_SKIP() << "the root directory is not writable";
    close(fd);
    Form().LbxDirectories->SetDirectoryBytes("/");
    Form().OptForEach->SetChecked(true);
    Select({QString::fromLatin1(name + 1)});
    TMessageBoxes boxes;
    Convert();
    fs::remove(name);
    ASSERT_EQ(boxes.Questions().size(), 1);
    EXPECT_EQ(boxes.Questions()[0].Text, Question(QString::fromLatin1(name)));
}

// The guard: a file that does not look like text of the source code page is converted only when the user
// says so, whatever the confirmation policy; No skips that file and the batch goes on with the next.
struct TGuardCase
{
    const char* Name;
    const char* Sample;
    TRadioButton* TFrmMain::*Option;
    std::deque<QMessageBox::StandardButton> Answers;
    // The questions shown, in order; "%1" stands for the full path of G.TXT, "%2" for that of A.TXT.
    QStringList Questions;
    bool Converted;
};

std::string Sample(const char* name)
{
    return *ReadFileBytes(std::string(ZQV_SAMPLES_DIR) + "/" + name);
}

class Guard : public BatchTest, public ::testing::WithParamInterface<TGuardCase>
{
protected:
    const TCodePagePair& Pair() const override { return ParseCodePagePair("1252/437"); }
};

TEST_P(Guard, AsksBeforeConvertingAFileThatIsNotTextOfTheSourceCodePage)
{
    const TGuardCase& row = GetParam();
    const std::string content = Sample(row.Sample);
    WriteFileBytes(Path("G.TXT"), content);
    Form().LbxFiles->ReadAgain();
    (Form().*row.Option)->SetChecked(true);
    Select({"A.TXT", "G.TXT"});
    TMessageBoxes boxes(row.Answers);
    Convert();

    QStringList expected;
    for (const QString& question : row.Questions)
        expected << QString(question).replace("%1", PathOf("G.TXT")).replace("%2", PathOf("A.TXT"));
    EXPECT_EQ(AskedQuestions(boxes), expected);
    if (row.Converted) {
        EXPECT_THAT(boxes.Messages(), IsEmpty());
        EXPECT_NE(ReadFileBytes(Path("G.TXT")), content);
        EXPECT_EQ(ReadFileBytes(Path("G.~TX")), content);
        EXPECT_EQ(Form().LbxFiles->SelCount(), 0);
    } else {
        // Listed at the end with what the guard found, and left selected.
        ASSERT_EQ(boxes.Messages().size(), 1);
        QString found = expected.last();
        found.chop(QStringLiteral(". Convert it anyway?").size());
        EXPECT_EQ(boxes.Messages()[0].Text, NotConverted({found}));
        EXPECT_EQ(ReadFileBytes(Path("G.TXT")), content);
        EXPECT_FALSE(fs::exists(Path("G.~TX")));
        EXPECT_EQ(Selection(), QStringList({"G.TXT"}));
    }
    EXPECT_TRUE(IsConverted("A.TXT"));
}

const QString Anyway = QStringLiteral("%1 looks like %2. Convert it anyway?");

INSTANTIATE_TEST_SUITE_P(
    Batch, Guard,
    ::testing::Values(TGuardCase{"RightCodePage", "de-1252.txt", &TFrmMain::OptNo, {}, {}, true},
                      TGuardCase{"Utf8No",
                                 "ru-utf8.txt",
                                 &TFrmMain::OptNo,
                                 {QMessageBox::No},
                                 {Anyway.arg("%1", "UTF-8 text, not Windows-1252")},
                                 false},
                      TGuardCase{"Utf8Yes",
                                 "ru-utf8.txt",
                                 &TFrmMain::OptNo,
                                 {QMessageBox::Yes},
                                 {Anyway.arg("%1", "UTF-8 text, not Windows-1252")},
                                 true},
                      TGuardCase{
                          "Utf16ForAll",
                          "ru-utf16.txt",
                          &TFrmMain::OptForAll,
                          {QMessageBox::Yes, QMessageBox::No},
                          {Question("these files"), Anyway.arg("%1", "UTF-16LE text, not Windows-1252")},
                          false},
                      TGuardCase{"Utf32WithoutMark",
                                 "ru-utf32le.txt",
                                 &TFrmMain::OptNo,
                                 {QMessageBox::No},
                                 {Anyway.arg("%1", "UTF-32LE text, not Windows-1252")},
                                 false},
                      TGuardCase{"BinaryForEach",
                                 "ru-1251.txt.gz",
                                 &TFrmMain::OptForEach,
                                 {QMessageBox::Yes, QMessageBox::Yes, QMessageBox::No},
                                 {Question("%2"), Question("%1"),
                                  Anyway.arg("%1", "binary data, not text: it holds NUL bytes")},
                                 false},
                      TGuardCase{"Koi8R",
                                 "ru-koi8r.txt",
                                 &TFrmMain::OptNo,
                                 {QMessageBox::No},
                                 {Anyway.arg("%1", "KOI8-R text, not Windows-1252")},
                                 false},
                      TGuardCase{"MismatchedPair",
                                 "ru-1251.txt",
                                 &TFrmMain::OptNo,
                                 {QMessageBox::No},
                                 {Anyway.arg("%1", "Windows-1251 text, but the pair in use is 1252/437")},
                                 false}),
    CaseTables::CaseName());

// A file the batch refuses, for a reason of its own, is left as it was and selected, listed at the end with
// why; the batch goes on with the files after it.
struct TRefusalCase
{
    const char* Name;
    // Makes B.TXT (full path given) a file the batch refuses.
    std::function<void(const std::string& file)> Arrange;
    std::deque<QMessageBox::StandardButton> Answers;
    // Why, as listed; "%1" stands for B.TXT's full path, "%2" for that of B.TMP.
    QString Line;
};

class Refusal : public BatchTest, public ::testing::WithParamInterface<TRefusalCase>
{
protected:
    const TCodePagePair& Pair() const override { return ParseCodePagePair("1252/437"); }
    const TFaultHook FFaults;
};

TEST_P(Refusal, LeavesTheFileSelectedAndTheBatchGoesOn)
{
    const TRefusalCase& row = GetParam();
    const std::string before = *ReadFileBytes(Path("sub/inner.txt"));
    row.Arrange(Path("B.TXT"));
    Form().OptNo->SetChecked(true);
    Select({"A.TXT", "B.TXT", "C.TXT"});
    const std::optional<std::string> content = ReadFileBytes(Path("B.TXT"));
    TMessageBoxes boxes(row.Answers);
    Convert();

    ASSERT_EQ(boxes.Messages().size(), 1);
    EXPECT_EQ(
        boxes.Messages()[0].Text,
        NotConverted({QString(row.Line).replace("%1", PathOf("B.TXT")).replace("%2", PathOf("B.TMP"))}));
    EXPECT_TRUE(IsConverted("A.TXT"));
    EXPECT_TRUE(IsConverted("C.TXT"));
    EXPECT_EQ(ReadFileBytes(Path("B.TXT")), content);
    EXPECT_EQ(ReadFileBytes(Path("sub/inner.txt")), before);
    EXPECT_FALSE(fs::exists(Path("B.~TX")));
    EXPECT_FALSE(fs::exists(Path("B.TMP")));
    // The list is read again, with the refused file still selected, so Convert tries it again.
    EXPECT_THAT(Form().LbxFiles->Items(), Contains("A.~TX"));
    EXPECT_EQ(Selection(), QStringList({"B.TXT"}));
    EXPECT_EQ(Form().FileNameEdit->Text(), "\"B.TXT\" ");
}

INSTANTIATE_TEST_SUITE_P(
    Batch, Refusal,
    ::testing::Values(
        // Refused before any question, whatever the guard would have said of its file.
        TRefusalCase{"SymbolicLink",
                     [](const std::string& file) {
                         fs::remove(file);
                         fs::create_symlink("sub/inner.txt", file);
                     },
                     {},
                     "%1 is a symbolic link to sub/inner.txt; not converted"},
        TRefusalCase{"OwnerNotKept",
                     [](const std::string& file) {
                         const std::string temporary = file.substr(0, file.size() - 4) + ".TMP";
                         SetFileFaultHook([temporary](TFileOperation operation, const AnsiString& name) {
                             return operation == TFileOperation::Owner && name == temporary ? EPERM : 0;
                         });
                     },
                     {},
                     "Cannot give file %2 the owner and group of %1: Operation not permitted"},
        TRefusalCase{"GuardAnsweredNo",
                     [](const std::string& file) { WriteFileBytes(file, Sample("ru-utf8.txt")); },
                     {QMessageBox::No},
                     "%1 looks like UTF-8 text, not Windows-1252"}),
    CaseTables::CaseName());

class RussianBatchTest : public BatchTest
{
protected:
    const TCodePagePair& Pair() const override { return ParseCodePagePair("1251/866"); }
};

// Converting a file twice in the same direction would leave no copy of the original: the second press asks,
// and No keeps the file and its backup as the first press left them.
TEST_F(RussianBatchTest, ASecondConversionInTheSameDirectionAsksFirst)
{
    WriteFileBytes(Path("R.TXT"), Sample("ru-1251.txt"));
    Form().LbxFiles->ReadAgain();
    Form().OptNo->SetChecked(true);
    Select({"R.TXT"});
    {
        TMessageBoxes boxes;
        Convert();
        EXPECT_THAT(boxes.Shown, IsEmpty());
    }
    EXPECT_EQ(ReadFileBytes(Path("R.TXT")), Sample("ru-866.txt"));
    Select({"R.TXT"});
    TMessageBoxes boxes({QMessageBox::No});
    Convert();
    ASSERT_EQ(boxes.Questions().size(), 1);
    EXPECT_EQ(boxes.Questions()[0].Text,
              PathOf("R.TXT") +
                  " looks converted already: DOS 866 text, not Windows-1251. Convert it anyway?");
    ASSERT_EQ(boxes.Messages().size(), 1);
    EXPECT_EQ(boxes.Messages()[0].Text,
              NotConverted({PathOf("R.TXT") + " looks converted already: DOS 866 text, not Windows-1251"}));
    EXPECT_EQ(ReadFileBytes(Path("R.TXT")), Sample("ru-866.txt"));
    EXPECT_EQ(ReadFileBytes(Path("R.~TX")), Sample("ru-1251.txt"));
}

// Started with --line-ends=lf, the window writes each CR LF as LF and adds none at the end.
class LfBatchTest : public BatchTest
{
protected:
    TLineEnds LineEnds() const override { return TLineEnds::Lf; }
};

TEST_F(LfBatchTest, WritesLf)
{
    Form().OptNo->SetChecked(true);
    Select({"A.TXT"});
    Convert();
    EXPECT_EQ(ReadFileBytes(Path("A.TXT")),
              AnsiToOemStr(FirstLine, Pair()) + "\n" + AnsiToOemStr(LastLine, Pair()));
    EXPECT_EQ(ReadFileBytes(Path("A.~TX")), Original);
}

// The report of the files left as they were also says how many characters of the files converted became a
// look-alike or "?".
TEST_F(RussianBatchTest, TheReportAlsoCountsCharactersWithoutCounterpart)
{
    WriteFileBytes(Path("S.TXT"), Sample("ru-1251.txt") + "\xAB\xBB\r\n");
    fs::remove(Path("B.TXT"));
    fs::create_symlink("sub/inner.txt", Path("B.TXT"));
    Form().LbxFiles->ReadAgain();
    Form().OptNo->SetChecked(true);
    Select({"B.TXT", "S.TXT"});
    TMessageBoxes boxes;
    Convert();
    ASSERT_EQ(boxes.Messages().size(), 1);
    EXPECT_EQ(boxes.Messages()[0].Text,
              NotConverted({PathOf("B.TXT") + " is a symbolic link to sub/inner.txt; not converted", "",
                            "2 characters of 1 converted file had no counterpart in DOS 866 and became a "
                            "look-alike or \"?\"."}));
}

// A name in the ANSI code page of the window's pair reads in it, in the list and in the question about it,
// and the file converts by that pair.
TEST_F(RussianBatchTest, ANameInTheAnsiCodePageReadsInItInTheListAndTheQuestion)
{
    const std::string privet = "\xcf\xf0\xe8\xe2\xe5\xf2.txt"; // in Windows-1251
    const QString shown = QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442.txt");
    WriteFileBytes(Path(privet), Sample("ru-1251.txt"));
    Form().LbxFiles->ReadAgain();
    Form().OptForEach->SetChecked(true);
    Select({shown});
    TMessageBoxes boxes({QMessageBox::Yes});
    Convert();
    ASSERT_EQ(boxes.Questions().size(), 1);
    EXPECT_EQ(boxes.Questions()[0].Text, Question(QString::fromStdString(FDir.Dir()) + "/" + shown));
    EXPECT_EQ(ReadFileBytes(Path(privet)), Sample("ru-866.txt"));
}

// A message that names a file reads its name in the ANSI code page of the pair, as the list does.
TEST_F(RussianBatchTest, AFailureNamesTheFileAsTheListShowsIt)
{
    const std::string privet = "\xcf\xf0\xe8\xe2\xe5\xf2.txt"; // in Windows-1251
    const QString shown = QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442.txt");
    WriteFileBytes(Path(privet), Sample("ru-1251.txt"));
    Form().LbxFiles->ReadAgain();
    Form().OptNo->SetChecked(true);
    Select({shown});
    fs::remove(Path(privet));
    TMessageBoxes boxes;
    Convert();
    ASSERT_EQ(boxes.Messages().size(), 1);
    EXPECT_EQ(boxes.Messages()[0].Text, "Cannot open file " + QString::fromStdString(FDir.Dir()) + "/" +
                                            shown + ": No such file or directory");
}

// Waits on the converting thread until `done` holds, or a while at most, so that a fault cannot hang the
// test program.
void WaitFor(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The progress window and its texts, as a user reads them.
struct TProgressView
{
    QString File, Count, Bytes;
    int Bar = -1;
    QString BarHeard; // the bar's accessible name
};

// A window holding a progress bar of its own (the main window holds the progress window).
bool IsProgressWindow(const QWidget& widget)
{
    return widget.isWindow() && widget.findChild<QProgressBar*>(QString(), Qt::FindDirectChildrenOnly);
}

QDialog* ProgressWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && IsProgressWindow(*window))
            return qobject_cast<QDialog*>(window);
    return nullptr;
}

TProgressView View(const QDialog& window)
{
    const QList<QLabel*> labels = window.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    TProgressView view;
    view.File = labels.value(0)->text();
    view.Count = labels.value(1)->text();
    view.Bytes = labels.value(2)->text();
    view.Bar = window.findChild<QProgressBar*>()->value();
    view.BarHeard =
        QAccessible::queryAccessibleInterface(window.findChild<QProgressBar*>())->text(QAccessible::Name);
    return view;
}

// Records every progress window shown, whenever it shows.
class TShownWindows : public QObject
{
public:
    TShownWindows() { qApp->installEventFilter(this); }
    ~TShownWindows() override { qApp->removeEventFilter(this); }
    int Count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && widget && IsProgressWindow(*widget))
            ++Count;
        return false;
    }
};

class ProgressTest : public BatchTest
{
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        Form().OptNo->SetChecked(true);
    }
    // Ends the hook that HoldAt installs.
    const TFaultHook FFaults;
    // Runs `hold` on the converting thread each time a conversion comes to `operation` on its temporary
    // file, handed that file's name; the conversion goes on once it returns.
    static void HoldAt(TFileOperation operation, std::function<void(const AnsiString& temporaryName)> hold)
    {
        SetFileFaultHook([operation, hold](TFileOperation met, const AnsiString& fileName) {
            if (met == operation && fileName.size() > 4 &&
                fileName.compare(fileName.size() - 4, 4, ".TMP") == 0)
                hold(fileName);
            return 0;
        });
    }
    // Runs `onGui` every few milliseconds on the GUI thread while the batch runs.
    void ConvertWhile(const std::function<void()>& onGui)
    {
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, onGui);
        timer.start(20);
        Convert();
    }
};

// A batch that runs past a second: the window appears, names the file, counts the files, shows the bytes
// of the file done and the batch done on its bar; each file is held, copied and before its attributes are
// set, until its texts have been read.
TEST_F(ProgressTest, ALongBatchShowsTheFileTheCountAndTheBytesDone)
{
    std::atomic<int> released{0};
    std::atomic<int> copied{0};
    HoldAt(TFileOperation::Owner, [&](const AnsiString&) {
        const int number = ++copied;
        WaitFor([&] { return released >= number; });
    });
    Select({"A.TXT", "B.TXT", "D.TXT"});
    const QString size = QString::number(Original.size());
    QList<TProgressView> seen;
    TShownWindows shown;
    ConvertWhile([&] {
        const QDialog* window = ProgressWindow();
        if (!window)
            return;
        const TProgressView view = View(*window);
        if (view.Count == QStringLiteral("%1 of 3").arg(released + 1) &&
            view.Bytes.startsWith(size + " of")) {
            seen << view;
            ++released;
        }
    });

    ASSERT_EQ(seen.size(), 3);
    const char* names[] = {"A.TXT", "B.TXT", "D.TXT"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(seen[i].File, "Converting " + PathOf(names[i]));
        EXPECT_EQ(seen[i].Count, QStringLiteral("%1 of 3").arg(i + 1));
        EXPECT_EQ(seen[i].Bytes, size + " of " + size + " bytes");
        EXPECT_EQ(seen[i].Bar, (i + 1) * 1000 / 3);
        EXPECT_EQ(seen[i].BarHeard, "Converting " + PathOf(names[i]) + ", " + seen[i].Count);
        EXPECT_TRUE(IsConverted(names[i]));
    }
    EXPECT_EQ(shown.Count, 1);
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_EQ(Form().LbxFiles->SelCount(), 0);
}

// Before a file has reported any progress its size already shows, never "0 of 0 bytes".
TEST_F(ProgressTest, AFileNotYetReadShowsItsSize)
{
    std::atomic<bool> seen{false};
    HoldAt(TFileOperation::Create, [&](const AnsiString& temporaryName) {
        if (temporaryName == Path("B.TMP"))
            WaitFor([&] { return seen.load(); });
    });
    Select({"A.TXT", "B.TXT"});
    QString bytes;
    ConvertWhile([&] {
        const QDialog* window = ProgressWindow();
        if (window && !seen) {
            bytes = View(*window).Bytes;
            seen = true;
        }
    });
    EXPECT_EQ(bytes, QStringLiteral("0 of %1 bytes").arg(Original.size()));
}

TEST_F(ProgressTest, AShortBatchLooksAsBeforeWithoutAProgressWindow)
{
    Select({"A.TXT", "B.TXT", "C.TXT", "D.TXT"});
    TShownWindows shown;
    TMessageBoxes boxes;
    Convert();
    EXPECT_EQ(shown.Count, 0);
    EXPECT_THAT(boxes.Shown, IsEmpty());
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"})
        EXPECT_TRUE(IsConverted(name));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The second counts the work, not the time the user takes over a question: a batch whose files convert
// quickly shows no progress window, however long the questions stay open.
TEST_F(ProgressTest, TheTimeAQuestionStaysOpenDoesNotCount)
{
    Form().OptForEach->SetChecked(true);
    HoldAt(TFileOperation::Create, [](const AnsiString&) {
        // Long enough for the progress window's clock to look at the file.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    });
    Select({"A.TXT", "B.TXT"});
    TShownWindows shown;
    TMessageBoxes boxes({QMessageBox::Yes, QMessageBox::Yes});
    // The user reads the second question for a while.
    boxes.BeforeAnswer = [&boxes](const TShownBox&) {
        if (boxes.Shown.size() == 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    };
    Convert();

    EXPECT_EQ(boxes.Questions().size(), 2);
    EXPECT_EQ(shown.Count, 0);
    EXPECT_TRUE(IsConverted("A.TXT"));
    EXPECT_TRUE(IsConverted("B.TXT"));
}

// While a file converts the window repaints and shows the busy cursor, and takes no input: Close does
// nothing. The conversion waits until the window has been seen so.
TEST_F(ProgressTest, TheWindowRepaintsAndTakesNoInputWhileAFileConverts)
{
    std::atomic<bool> painted{false};
    std::atomic<bool> seen{false};
    struct TPaintSpy : QObject
    {
        std::atomic<bool>& Painted;
        explicit TPaintSpy(std::atomic<bool>& painted) : Painted(painted) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                Painted = true;
            return false;
        }
    } spy(painted);
    Form().Bevel->installEventFilter(&spy);
    HoldAt(TFileOperation::Create, [&](const AnsiString&) { WaitFor([&] { return seen.load(); }); });
    Select({"B.TXT"});
    painted = false;
    int ticks = 0;
    ConvertWhile([&] {
        // Input first, then a repaint asked for; the tick after sees whether it came.
        if (ticks++ == 0) {
            Click(Form().BtnClose);
            QTest::keyClick(&Form(), Qt::Key_F4, Qt::AltModifier);
        }
        const QCursor* cursor = QApplication::overrideCursor();
        if (painted && cursor && cursor->shape() == Qt::WaitCursor)
            seen = true;
        Form().Bevel->update();
    });
    EXPECT_TRUE(seen);
    EXPECT_TRUE(IsConverted("B.TXT"));
    EXPECT_TRUE(Form().isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// F5 while a batch runs reads nothing: the batch reports on the files by the rows it took them from.
TEST_F(ProgressTest, F5WaitsForTheBatch)
{
    std::atomic<bool> pressed{false};
    HoldAt(TFileOperation::Create, [&](const AnsiString&) { WaitFor([&] { return pressed.load(); }); });
    fs::remove(Path("B.TXT"));
    fs::create_symlink("sub/inner.txt", Path("B.TXT"));
    Select({"A.TXT", "B.TXT"});
    TMessageBoxes boxes;
    ConvertWhile([&] {
        if (pressed)
            return;
        WriteFileBytes(Path("0.TXT"), Original);
        QTest::keyClick(Form().FileNameEdit, Qt::Key_F5);
        pressed = true;
    });
    EXPECT_TRUE(IsConverted("A.TXT"));
    ASSERT_EQ(boxes.Messages().size(), 1);
    EXPECT_EQ(Selection(), QStringList({"B.TXT"}));
}

// Cancel that comes once a file is past turning back (copied, and flushed to disk next): that file
// finishes, and under "For Each" the next file is not asked about; it stays untouched and selected.
TEST_F(ProgressTest, AFileThatFinishesDespiteCancelEndsTheBatchWithoutAnotherQuestion)
{
    Form().OptForEach->SetChecked(true);
    std::atomic<bool> cancelled{false};
    HoldAt(TFileOperation::Flush, [&](const AnsiString&) { WaitFor([&] { return cancelled.load(); }); });
    Select({"A.TXT", "B.TXT"});
    TMessageBoxes boxes({QMessageBox::Yes, QMessageBox::Yes});
    ConvertWhile([&] {
        if (QDialog* window = ProgressWindow()) {
            QTest::keyClick(window, Qt::Key_Escape);
            cancelled = true;
        }
    });

    EXPECT_EQ(boxes.Questions().size(), 1);
    EXPECT_TRUE(IsConverted("A.TXT"));
    EXPECT_TRUE(IsUntouched("B.TXT"));
    EXPECT_EQ(Selection(), QStringList({"B.TXT"}));
}

// The application's loop ended while a file converts (quit() waits for the windows to close, and the main
// window refuses while it is busy; exit() does not ask): that file is left as it was and the batch stops
// there, as on Cancel.
TEST_F(ProgressTest, EndingTheApplicationLoopStopsTheBatchAsCancelDoes)
{
    // The file is held until the loop has ended: the window has told the batch to stop by then.
    std::atomic<bool> ended{false};
    HoldAt(TFileOperation::Create, [&](const AnsiString&) { WaitFor([&] { return ended.load(); }); });
    Select({"A.TXT", "B.TXT", "C.TXT"});
    TMessageBoxes boxes;
    QObject context;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &context, [&] { ended = true; });
    // In the application's own loop, as in the program.
    QTimer::singleShot(0, [&] {
        Click(Form().BtnConvert);
        QTimer::singleShot(50, [] { QCoreApplication::exit(0); });
    });
    QApplication::exec();
    WaitForBatch();

    EXPECT_TRUE(ended);
    EXPECT_THAT(boxes.Shown, IsEmpty());
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"})
        EXPECT_TRUE(IsUntouched(name));
    EXPECT_FALSE(fs::exists(Path("A.TMP")));
    EXPECT_EQ(Selection(), QStringList({"A.TXT", "B.TXT", "C.TXT"}));
}

struct TCancelCase
{
    const char* Name;
    std::function<void(QDialog&)> Cancel;
};

class Cancel : public ProgressTest, public ::testing::WithParamInterface<TCancelCase>
{
};

// Cancel while a large file is half copied: that file stays exactly as it was and leaves no temporary
// file; the file done before it is converted and out of the selection; the files not reached are untouched
// and stay selected; no message, no re-read.
TEST_P(Cancel, StopsTheBatchAndLeavesTheRestSelected)
{
    std::string large;
    while (large.size() < 3 * 1024 * 1024)
        large += Original + "\r\n";
    WriteFileBytes(Path("BIG.TXT"), large);
    Form().LbxFiles->ReadAgain();
    std::atomic<bool> cancelled{false};
    // Its first piece is held until Cancel.
    HoldAt(TFileOperation::Write, [&](const AnsiString& temporaryName) {
        if (temporaryName == Path("BIG.TMP"))
            WaitFor([&] { return cancelled.load(); });
    });
    Select({"A.TXT", "BIG.TXT", "C.TXT"});
    TMessageBoxes boxes;
    ConvertWhile([&] {
        QDialog* window = ProgressWindow();
        if (window && !cancelled) {
            GetParam().Cancel(*window);
            cancelled = true;
        }
    });

    EXPECT_TRUE(cancelled);
    EXPECT_THAT(boxes.Shown, IsEmpty());
    EXPECT_TRUE(IsConverted("A.TXT"));
    // Not EXPECT_EQ: its report of two differing 3 MiB texts would take more memory than the machine has.
    EXPECT_TRUE(ReadFileBytes(Path("BIG.TXT")) == large) << "BIG.TXT changed";
    EXPECT_FALSE(fs::exists(Path("BIG.TMP")));
    EXPECT_FALSE(fs::exists(Path("BIG.~TX")));
    EXPECT_TRUE(IsUntouched("C.TXT"));
    EXPECT_EQ(Selection(), QStringList({"BIG.TXT", "C.TXT"}));
    EXPECT_EQ(Form().FileNameEdit->Text(), "\"BIG.TXT\" \"C.TXT\" ");
    EXPECT_THAT(Form().LbxFiles->Items(), Not(Contains("A.~TX")));
    EXPECT_EQ(ProgressWindow(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Progress, Cancel,
    ::testing::Values(TCancelCase{"Button",
                                  [](QDialog& window) {
                                      for (QPushButton* button : window.findChildren<QPushButton*>())
                                          if (button->text() == "Cancel")
                                              button->click();
                                  }},
                      TCancelCase{"Escape",
                                  [](QDialog& window) { QTest::keyClick(&window, Qt::Key_Escape); }}),
    CaseTables::CaseName());

} // namespace

namespace {

std::vector<TreeCases::TTreeCase> WindowTreeCases()
{
    std::vector<TreeCases::TTreeCase> cases;
    for (const TreeCases::TTreeCase& c : TreeCases::Cases())
        if (c.InWindow)
            cases.push_back(c);
    return cases;
}

class TreeCaseInWindow : public BatchTest, public ::testing::WithParamInterface<TreeCases::TTreeCase>
{
protected:
    const TCodePagePair& Pair() const override { return Russian(); }
};

// The names of the tree selected in the window's list and converted without questions: the message the
// window shows and what stands under every name afterwards, as with the converter.
TEST_P(TreeCaseInWindow, ShowsTheMessageAndLeavesEveryNameAsItMust)
{
    const TreeCases::TTreeCase& c = GetParam();
    const std::string root = FDir.Dir() + "/";
    const TreeCases::TArranged arranged = c.Arrange(root);
    if (!arranged.SkipReason.empty())
        GTEST_SKIP() << arranged.SkipReason;
    Form().OptNo->SetChecked(true);
    Form().LbxFiles->ReadAgain();
    QStringList names;
    for (const std::string& name : c.Files)
        names << QString::fromStdString(name);
    Select(names);
    std::vector<std::string> messages;
    {
        TMessageBoxes boxes;
        Convert();
        for (const TShownBox& box : boxes.Messages())
            messages.push_back(box.Text.toStdString());
    }
    // Each refuses a file, which the batch lists at its end.
    std::vector<std::string> expected;
    for (const std::string& message : TreeCases::ExpectedMessages(c, root))
        expected.push_back(NotConverted({QString::fromStdString(message)}).toStdString());
    EXPECT_EQ(messages, expected);
    TreeCases::ExpectEveryName(c, root);
}

INSTANTIATE_TEST_SUITE_P(Trees, TreeCaseInWindow, ::testing::ValuesIn(WindowTreeCases()),
                         CaseTables::CaseName());

} // namespace
