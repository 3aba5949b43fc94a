// The Convert action over real files: the three confirmation policies, the question, the direction, the
// re-read at the end, and a failure in the middle of a batch.

#include "ProgramFixture.h"

#include "engine/CharSetMapping.h"

#include <cstdlib>
#include <gmock/gmock.h>
#include <unistd.h>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

QString Question(const QString& subject, const QString& direction = QStringLiteral("Ansi to Oem"))
{
    // The box shows the question's line feed and carriage return as one line break.
    return QStringLiteral("Convert %1 form %2 character set?\nWarning: this mapping may be irreversible!")
        .arg(subject, direction);
}

class BatchTest : public MainWindowTest
{
protected:
    // What a conversion makes of Original: each line mapped by itself and ended with CR LF.
    std::string Converted(bool ansiToOem = true) const
    {
        const auto map = ansiToOem ? AnsiToOemStr : OemToAnsiStr;
        return map(FirstLine, SystemCodePagePair()) + "\r\n" + map(LastLine, SystemCodePagePair()) + "\r\n";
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

    void Convert() { Click(Form().BtnConvert); }
};

// Otherwise a file converted could not be told from one left alone.
TEST_F(BatchTest, TheSampleTextChangesUnderEitherMapping)
{
    for (bool ansiToOem : {true, false})
        EXPECT_NE(Converted(ansiToOem), Original + "\r\n");
}

struct PolicyRow
{
    const char* name;
    TRadioButton* TFrmMain::*option;
    std::deque<QMessageBox::StandardButton> answers;
    QStringList subjects; // of the questions shown, in order; a name stands for its full path
    std::vector<const char*> converted;
};

void PrintTo(const PolicyRow& row, std::ostream* out)
{
    *out << row.name;
}

class Policy : public BatchTest, public ::testing::WithParamInterface<PolicyRow>
{
};

TEST_P(Policy, DecidesWhichSelectedFilesAreConvertedAndRereadsTheList)
{
    const PolicyRow& row = GetParam();
    (Form().*row.option)->SetChecked(true);
    Select({"A.TXT", "B.TXT", "D.TXT"});
    const QString box = Form().FileNameEdit->Text();
    TMessageBoxes boxes(row.answers);
    Convert();

    QStringList expected;
    for (const QString& subject : row.subjects)
        expected << Question(subject == "these files" ? subject : PathOf(subject.toLatin1()));
    QStringList asked;
    for (const TShownBox& question : boxes.Questions()) {
        asked << question.Text;
        EXPECT_EQ(question.Caption, ProgramTitle);
        EXPECT_EQ(question.Icon, QMessageBox::Warning);
        EXPECT_THAT(question.Buttons, ElementsAre(QMessageBox::Yes, QMessageBox::No));
        EXPECT_EQ(question.Default, QMessageBox::No);
        EXPECT_EQ(question.Modality, Qt::ApplicationModal);
    }
    EXPECT_EQ(asked, expected);
    EXPECT_THAT(boxes.Messages(), IsEmpty());

    for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"}) {
        const bool converted =
            std::find_if(row.converted.begin(), row.converted.end(),
                         [name](const char* c) { return std::string(c) == name; }) != row.converted.end();
        EXPECT_TRUE(converted ? IsConverted(name) : IsUntouched(name));
    }
    // Re-read: the backups show, nothing is selected, and the box keeps its text.
    for (const char* name : row.converted)
        EXPECT_THAT(Form().LbxFiles->Items(), Contains(QString::fromStdString(BackupName(name))));
    EXPECT_EQ(Form().LbxFiles->SelCount(), 0);
    EXPECT_EQ(Form().FileNameEdit->Text(), box);
}

INSTANTIATE_TEST_SUITE_P(
    Confirmation, Policy,
    ::testing::Values(PolicyRow{"No", &TFrmMain::OptNo, {}, {}, {"A.TXT", "B.TXT", "D.TXT"}},
                      PolicyRow{"ForEachYesNoYes",
                                &TFrmMain::OptForEach,
                                {QMessageBox::Yes, QMessageBox::No, QMessageBox::Yes},
                                {"A.TXT", "B.TXT", "D.TXT"},
                                {"A.TXT", "D.TXT"}},
                      PolicyRow{"ForAllYes",
                                &TFrmMain::OptForAll,
                                {QMessageBox::Yes},
                                {"these files"},
                                {"A.TXT", "B.TXT", "D.TXT"}},
                      PolicyRow{"ForAllNo", &TFrmMain::OptForAll, {QMessageBox::No}, {"these files"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct DirectionRow
{
    TRadioButton* TFrmMain::*option;
    const char* name;
    bool ansiToOem;
};

void PrintTo(const DirectionRow& row, std::ostream* out)
{
    *out << row.name;
}

class Direction : public BatchTest, public ::testing::WithParamInterface<DirectionRow>
{
};

TEST_P(Direction, FollowsTheCharacterSetOptionInTheQuestionAndTheMapping)
{
    Form().OptForEach->SetChecked(true);
    (Form().*GetParam().option)->SetChecked(true);
    Select({"C.TXT"});
    TMessageBoxes boxes({QMessageBox::Yes});
    Convert();
    ASSERT_EQ(boxes.Questions().size(), 1);
    EXPECT_EQ(boxes.Questions()[0].Text, Question(PathOf("C.TXT"), GetParam().name));
    EXPECT_TRUE(IsConverted("C.TXT", GetParam().ansiToOem));
}

INSTANTIATE_TEST_SUITE_P(CharacterSet, Direction,
                         ::testing::Values(DirectionRow{&TFrmMain::OptAnsiOem, "Ansi to Oem", true},
                                           DirectionRow{&TFrmMain::OptOemAnsi, "Oem to Ansi", false}));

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
    EXPECT_EQ(Form().FileNameEdit->Text(), "\"C.TXT\" ");
    ASSERT_EQ(boxes.Questions().size(), 1);
    EXPECT_EQ(boxes.Questions()[0].Text, Question("these files"));
    EXPECT_TRUE(IsConverted("C.TXT"));
    EXPECT_TRUE(IsUntouched("A.TXT"));
    EXPECT_TRUE(IsUntouched("B.TXT"));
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
        EXPECT_EQ(boxes.Messages()[0].Text, "Cannot open file " + PathOf("B.TXT"));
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
    Form().LbxFiles->Update();
    Select({"table.css", "table.csv"});
    {
        TMessageBoxes boxes;
        Convert();
        ASSERT_EQ(boxes.Messages().size(), 1);
        EXPECT_EQ(boxes.Messages()[0].Text, "Cannot convert file " + PathOf("table.csv") + ": its backup " +
                                                PathOf("table.~cs") + " holds the previous content of " +
                                                PathOf("table.css") + ", converted before in this batch");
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

} // namespace
