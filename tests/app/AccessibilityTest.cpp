// Tests app/Main.h and app/About.h through the accessibility interface.
// Both windows as a screen reader hears them: every control's role, name and actions match what a sighted
// user reads, and the main window converts when driven through the accessibility interface alone.

#include "tests/app/ProgramFixture.h"

#include "app/About.h"
#include "engine/CharSetMapping.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <gmock/gmock.h>

namespace {

struct TAccessibleCase
{
    const char* Control;
    QAccessible::Role Role;
    QString Name;
    QString LabelledBy; // the name of the label that the control's relations name, if any
    QStringList Actions;
    QString Description = {}; // the control's hint
    bool Focusable = false;
};

const QString Press = QAccessibleActionInterface::pressAction();
const QString Toggle = QAccessibleActionInterface::toggleAction();
const QString Focus = QAccessibleActionInterface::setFocusAction();

QAccessibleInterface& Heard(QWidget& widget)
{
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(&widget);
    EXPECT_NE(heard, nullptr) << widget.objectName().toStdString();
    return *heard;
}

QStringList Actions(QAccessibleInterface& heard)
{
    return heard.actionInterface() ? heard.actionInterface()->actionNames() : QStringList();
}

QString LabelledBy(QAccessibleInterface& heard)
{
    const auto labels = heard.relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}

void ExpectHeard(QWidget& window, const QList<TAccessibleCase>& cases)
{
    for (const TAccessibleCase& row : cases) {
        SCOPED_TRACE(row.Control);
        auto* control = window.findChild<QWidget*>(QLatin1String(row.Control));
        ASSERT_NE(control, nullptr);
        QAccessibleInterface& heard = Heard(*control);
        EXPECT_EQ(heard.role(), row.Role);
        EXPECT_EQ(heard.text(QAccessible::Name), row.Name);
        EXPECT_EQ(LabelledBy(heard), row.LabelledBy);
        EXPECT_EQ(Actions(heard), row.Actions);
        EXPECT_EQ(heard.text(QAccessible::Description), row.Description);
        EXPECT_EQ(heard.state().focusable, row.Focusable);
    }
}

using AccessibilityTest = ProgramWindowTest;

TEST_F(AccessibilityTest, EveryControlOfTheMainWindowIsHeardAsItReads)
{
    const QStringList radio = {Toggle, Focus};
    const QStringList button = {Press, Focus};
    const QStringList comboBox = {QAccessibleActionInterface::showMenuAction(), Press};
    // A combo box is named by its choice, as Qt does on Linux, and an option by its caption; their labels
    // come as relations. A list is named by its label.
    ExpectHeard(
        Form(),
        {
            {"Bevel", QAccessible::Client, "", "", {}},
            {"LblFileName", QAccessible::StaticText, "Files to convert:", "", {}},
            {"LblDirectories", QAccessible::StaticText, "Directories:", "", {}},
            {"LblFiles", QAccessible::StaticText, "Files:", "", {}},
            {"LblDrives", QAccessible::StaticText, "Drives:", "", {}},
            {"LblFileTypes", QAccessible::StaticText, "File types:", "", {}},
            {"FileNameEdit", QAccessible::EditableText, "Files to convert:", "", {Focus}, "", true},
            {"LbxDirectories", QAccessible::List, "Directories:", "", {}, "Select directory", true},
            {"LbxFiles", QAccessible::List, "Files:", "", {}, "Select several files to convert", true},
            {"CbxDrives", QAccessible::ComboBox, Form().CbxDrives->currentText(), "Drives:", comboBox,
             "Select drive", true},
            {"FilterComboBox", QAccessible::ComboBox, "All files (*.*)", "File types:", comboBox,
             "Select file type", true},
            {"GrpConfirm", QAccessible::Grouping, "Confirmation:", "", {}},
            {"OptForAll", QAccessible::RadioButton, "For All", "Confirmation:", radio, "", true},
            {"OptForEach", QAccessible::RadioButton, "For Each", "Confirmation:", radio, "", true},
            {"OptNo", QAccessible::RadioButton, "No", "Confirmation:", radio, "", true},
            {"GrpCharSet", QAccessible::Grouping, "Character set:", "", {}},
            {"OptAnsiOem", QAccessible::RadioButton, "Ansi To Oem", "Character set:", radio,
             Form().OptAnsiOem->Hint(), true},
            {"OptOemAnsi", QAccessible::RadioButton, "Oem To Ansi", "Character set:", radio,
             Form().OptOemAnsi->Hint(), true},
            {"BtnConvert", QAccessible::Button, "Convert", "", button, "", true},
            {"BtnAbout", QAccessible::Button, "About", "", button, "", true},
            {"BtnClose", QAccessible::Button, "Close", "", button, "", true},
        });
    // Each file is heard by its name.
    QAccessibleInterface& files = Heard(*Form().LbxFiles);
    ASSERT_EQ(files.childCount(), Form().LbxFiles->count());
    for (int i = 0; i < files.childCount(); ++i)
        EXPECT_EQ(files.child(i)->text(QAccessible::Name), Form().LbxFiles->Items()[i]);
}

TEST_F(AccessibilityTest, EveryControlOfTheAboutWindowIsHeardAsItReads)
{
    TFrmAbout about(&Form());
    ExpectHeard(about,
                {
                    {"BvlFrame", QAccessible::Client, "", "", {}},
                    {"LblProductName", QAccessible::StaticText, "ZQV Brantel", "", {}},
                    {"ImgLogoIcon", QAccessible::Client, "", "", {}},
                    {"LblVersion", QAccessible::StaticText, "Version 1.1", "", {}},
                    {"LblCopyright", QAccessible::StaticText, about.LblCopyright->Caption(), "", {}},
                    {"LblHomePage", QAccessible::StaticText, "Home Page:", "", {}},
                    {"LblEMail", QAccessible::StaticText, "E-mail:", "", {}},
                    {"LblUrlHomePage", QAccessible::Link, "https://www.example.org/", "", {Press}, "", true},
                    {"LblUrlEMail", QAccessible::Link, "brantel@example.org", "", {Press}, "", true},
                    {"BtnOk", QAccessible::Button, "OK", "", {Press, Focus}, "", true},
                });
    EXPECT_EQ(Heard(*about.LblUrlEMail).text(QAccessible::Value), "mailto:brantel@example.org");
    // Read as the window opens: the name, the version, the copyright line and both addresses.
    EXPECT_EQ(Heard(about).text(QAccessible::Description),
              "ZQV Brantel\nVersion 1.1\n" + about.LblCopyright->Caption() +
                  "\nHome Page: https://www.example.org/\nE-mail: brantel@example.org");
}

// A user who cannot see the window selects files, picks the options and converts through the
// accessibility interface alone; the box above the lists names the selection as it changes.
TEST_F(AccessibilityTest, TheMainWindowConvertsWhenDrivenThroughIt)
{
    QAccessibleInterface& files = Heard(*Form().LbxFiles);
    for (const QString& name : {QStringLiteral("A.TXT"), QStringLiteral("C.TXT")}) {
        QAccessibleInterface* item = files.child(Row(name));
        ASSERT_NE(item, nullptr);
        item->actionInterface()->doAction(Toggle);
        EXPECT_TRUE(item->state().selected);
    }
    EXPECT_EQ(Heard(*Form().FileNameEdit).text(QAccessible::Value), "\"A.TXT\" \"C.TXT\" ");

    Heard(*Form().OptNo).actionInterface()->doAction(Toggle);
    Heard(*Form().OptOemAnsi).actionInterface()->doAction(Toggle);
    EXPECT_TRUE(Form().OptNo->Checked());
    EXPECT_TRUE(Form().OptOemAnsi->Checked());
    TMessageBoxes boxes;
    // The press comes as a click a moment later, as a button shows it.
    Heard(*Form().BtnConvert).actionInterface()->doAction(Press);
    EXPECT_TRUE(QTest::qWaitFor([this] { return fs::exists(Path("C.~TX")) && !Form().Converting(); }));

    EXPECT_TRUE(boxes.Shown.isEmpty());
    for (const char* name : {"A.TXT", "C.TXT"}) {
        std::string backup = name;
        backup.replace(backup.size() - 4, 4, ".~TX");
        EXPECT_EQ(ReadFileBytes(Path(backup)), Original) << name;
        EXPECT_EQ(ReadFileBytes(Path(name)),
                  OemToAnsiStr(FirstLine, Pair()) + "\r\n" + OemToAnsiStr(LastLine, Pair()) + "\r\n")
            << name;
    }
    EXPECT_EQ(ReadFileBytes(Path("B.TXT")), Original);
}

} // namespace
