/*
 * Reads textual form descriptions into live forms and checks both the objects that result and the
 * errors that faulty text raises. A form class calls ReadForm in its constructor; the reader
 * creates registered classes by name, sets their Qt properties, fills the form's component fields,
 * binds handlers to slots and resolves references between components. The suite setup must
 * register classes and constants before a form is built, since the descriptions refer to them by
 * name. One large description covers the valid cases, and a table of small ones covers the
 * failures, each with fragments its message must contain.
 */
#include "platform/gui/FormReader.h"

#include "platform/gui/Bevel.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Image.h"
#include "platform/gui/RadioButton.h"
#include "tests/support/CaseTables.h"
#include "tests/support/GuiTestSupport.h"

#include <QTest>
#include <cstdint>
#include <gtest/gtest.h>

namespace Sample {
// Gives the namespace a meta-object of its own, without which Q_ENUM_NS has nowhere to record the
// enumeration's names.
Q_NAMESPACE
enum TLinkStyle : std::uint8_t { lkNone, lkSolid, lkDotted };
// Makes the value names available at run time, so that text such as lkDotted can be turned into a
// value and lkWavy refused.
Q_ENUM_NS(TLinkStyle)
} // namespace Sample
using TLinkStyle = Sample::TLinkStyle;

// A control with component references of two kinds, a one-byte enumeration declared through an alias, a
// list and a read-only value.
class TLinkControl : public TWinControl<QWidget>
{
    Q_OBJECT
    ZQV_CONTROL_PROPERTIES
    Q_PROPERTY(TLinkStyle LinkStyle MEMBER LinkStyle)
    Q_PROPERTY(QWidget* Buddy MEMBER Buddy)
    Q_PROPERTY(TEdit* EditLink MEMBER EditLink)
    Q_PROPERTY(QStringList Lines MEMBER Lines)
    Q_PROPERTY(int Count READ Count)

public:
    // Takes just a parent, which lets the reader create the control from its registered class
    // name.
    explicit TLinkControl(QWidget* parent = nullptr) : TWinControl<QWidget>(parent) {}
    // Has no setter behind it, so a description that assigns Count must fail as read-only.
    int Count() const { return 0; }

    // The property is declared with the alias, while the enumeration itself lives in Sample. The
    // reader has to find the value names in spite of that and store a value that is one byte wide
    // rather than the size of an int.
    TLinkStyle LinkStyle = Sample::lkNone;
    // Accepts any widget, so a reference to a radio button fits here.
    QWidget* Buddy = nullptr;
    // Accepts a TEdit only; naming a TBevel here must be refused with both types in the message.
    TEdit* EditLink = nullptr;
    // A type the reader does not support, kept to check that assigning it is reported with the
    // type's name.
    QStringList Lines;
};

// The form that both the valid description and the faulty ones are read into. Its fields, slots
// and recorded values let a test see what the reader did and when.
class TSampleForm : public TForm
{
    Q_OBJECT

public:
    // Reading has to happen in this constructor's body: the members below have their initial
    // values by then, so what FormCreate records is not overwritten, and metaObject() already
    // answers for this class, which makes its fields and slots visible. The second argument
    // supplies the text directly instead of a resource.
    explicit TSampleForm(const QString& description) { ReadForm("TSAMPLEFORM", description); }

    // The field names must match the object names in the description. An object of a different
    // class under such a name is an error, and so is a field for which no object is given.
    ZQV_COMPONENT(TEdit, FileNameEdit);
    ZQV_COMPONENT(TGroupBox, GrpCharSet);
    ZQV_COMPONENT(TRadioButton, OptAnsiOem);
    ZQV_COMPONENT(TRadioButton, OptOemAnsi);
    ZQV_COMPONENT(TBevel, Bevel);
    ZQV_COMPONENT(TLinkControl, Link);

    // A count rather than a flag, so that a second call of the handler would show.
    int Created = 0;
    QObject* CreateSender = nullptr;
    bool FieldsReadyAtCreate = false;
    // Keeps the senders in order, which shows both who was clicked and how often.
    QList<QObject*> Clicks;

public slots:
    void FormCreate(TObject* Sender)
    {
        // Everything is recorded at the moment of the call, because checks made after construction
        // could not tell whether the handler ran too early.
        ++Created;
        CreateSender = Sender;
        // Comparing EditLink with the field proves that references are resolved before the handler
        // runs, not merely that the components exist.
        FieldsReadyAtCreate = FileNameEdit && OptOemAnsi && Link && Link->EditLink == FileNameEdit;
    }
    void OptClick(TObject* Sender) { Clicks.append(Sender); }
    // A slot that exists by name but takes an int. It makes sure handlers are matched by their
    // parameters as well as their name.
    void WrongSignature(int) {}
};

// Passes no text, so its description has to come from the resource called TRESOURCEFORM.
class TResourceForm : public TForm
{
    Q_OBJECT

public:
    TResourceForm() { ReadForm("TRESOURCEFORM"); }
};

// Names a resource that does not exist, so constructing it must throw.
class TMissingForm : public TForm
{
    Q_OBJECT

public:
    TMissingForm() { ReadForm("TNOSUCHFORM"); }
};

namespace {

using CaseTables::operator<<;

// BadDescription derives from this fixture and therefore runs the same setup for its own suite,
// which means the registrations can be repeated within one process.
class FormReader : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // A class left out here is unknown to the reader even if the test includes its header;
        // TFooBar in the error table shows the result.
        RegisterClasses<TEdit, TGroupBox, TRadioButton, TBevel, TImage, TLinkControl>();
        // Integer and string constants are registered separately. The description uses them as
        // bare identifiers, in Cursor = crTestHand and Hint = TestHint.
        RegisterIntegerConstant("crTestHand", 15000);
        RegisterStringConstant("TestHint", "From a constant");
    }
};

// Link comes first although it refers to OptOemAnsi and FileNameEdit, which appear later, the
// former inside a group box. References can thus be settled only after the whole text is read, and
// by a search of the whole form rather than of siblings. Unlisted has no field in the form class,
// and the form's last three values before its first object have no property to go to.
const char* const SampleDescription = R"(object SampleForm: TSampleForm
  Left = 233
  Top = -5
  Caption = 'It''s a '#13#10'form' +
    ' joined'#$21
  ClientWidth = 477
  ClientHeight = 314
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -10
  Font.Name = 'MS Sans Serif'
  Font.Style = [fsBold, fsUnderline]
  BorderIcons = [biSystemMenu, biMinimize]
  BorderStyle = bsSingle
  Position = poScreenCenter
  ShowHint = True
  OnCreate = FormCreate
  OldCreateOrder = True
  PixelsPerInch = 96
  TextHeight = 13
  object Link: TLinkControl
    Buddy = OptOemAnsi
    EditLink = FileNameEdit
    Cursor = crTestHand
    Hint = TestHint
    Color = $00FF00
    LinkStyle = lkDotted
  end
  object Bevel: TBevel
    Left = 11
    Top = 10
    Width = 455
    Height = 293
    Shape = bsFrame
    Style = bsRaised
  end
  object FileNameEdit: TEdit
    Left = 25
    Top = 39
    Width = 287
    Height = 21
    TabStop = False
    ReadOnly = True
    Color = clBtnFace
    Text = ''
    Hint = 'Files'
  end
  object GrpCharSet: TGroupBox
    Left = 324
    Top = 24
    Width = 127
    Height = 71
    Caption = 'Character set:'
    object OptAnsiOem: TRadioButton
      Left = 15
      Top = 22
      Width = 91
      Height = 13
      Caption = 'Ansi To Oe&m'
      Checked = True
      OnClick = OptClick
    end
    object OptOemAnsi: TRadioButton
      Left = 15
      Top = 44
      Width = 91
      Height = 14
      Caption = 'Oem To &Ansi'
      Font.Color = clRed
      OnClick = OptClick
    end
  end
  object Unlisted: TEdit
    Text = 'no field'
  end
end
)";

TEST_F(FormReader, ReadsAValidFormWithNestedObjectsFieldsHandlersAndReferences)
{
    TSampleForm form(SampleDescription);

    // The form itself.
    EXPECT_EQ(form.objectName(), "SampleForm");
    // A doubled quote stands for one quote, #13#10 adds a carriage return and line feed, the plus
    // sign joins the next line, and #$21 is hexadecimal for 33, an exclamation mark.
    EXPECT_EQ(form.Caption(), "It's a \r\nform joined!");
    EXPECT_EQ(form.Left(), 233);
    EXPECT_EQ(form.Top(), -5);
    EXPECT_EQ(form.ClientWidth(), 477);
    EXPECT_EQ(form.ClientHeight(), 314);
    EXPECT_EQ(form.Color(), clBtnFace);
    EXPECT_EQ(form.Font()->Name(), "MS Sans Serif");
    EXPECT_EQ(form.Font()->Height(), -10);
    // The bracketed list becomes a set in which both named styles are present and no others.
    EXPECT_EQ(form.Font()->Style(), fsBold | fsUnderline);
    EXPECT_EQ(form.Font()->Charset(), DEFAULT_CHARSET);
    EXPECT_EQ(form.BorderIcons(), biSystemMenu | biMinimize);
    EXPECT_EQ(form.BorderStyle(), bsSingle);
    EXPECT_EQ(form.Position(), poScreenCenter);
    EXPECT_TRUE(form.ShowHint());
    // OldCreateOrder, PixelsPerInch and TextHeight are the designer's and were read past.

    // Fields, parents, names and the properties of each component.
    ASSERT_TRUE(form.FileNameEdit && form.GrpCharSet && form.OptAnsiOem && form.OptOemAnsi && form.Bevel &&
                form.Link);
    EXPECT_EQ(form.FileNameEdit->objectName(), "FileNameEdit");
    EXPECT_EQ(form.FileNameEdit->parentWidget(), &form);
    // Nesting in the text decides the parent: the two options belong to the group box, not to the
    // form.
    EXPECT_EQ(form.OptAnsiOem->parentWidget(), form.GrpCharSet);
    EXPECT_EQ(form.OptOemAnsi->parentWidget(), form.GrpCharSet);
    // The four separate values Left, Top, Width and Height end up in one rectangle, relative to
    // the parent.
    EXPECT_EQ(form.FileNameEdit->geometry(), QRect(25, 39, 287, 21));
    EXPECT_TRUE(form.FileNameEdit->ReadOnly());
    EXPECT_FALSE(form.FileNameEdit->TabStop());
    EXPECT_EQ(form.FileNameEdit->Color(), clBtnFace);
    EXPECT_EQ(form.FileNameEdit->toolTip(), "Files");
    EXPECT_EQ(form.GrpCharSet->Caption(), "Character set:");
    EXPECT_EQ(form.OptAnsiOem->Caption(), "Ansi To Oe&m");
    EXPECT_TRUE(form.OptAnsiOem->Checked());
    EXPECT_FALSE(form.OptOemAnsi->Checked());
    EXPECT_EQ(form.Bevel->Shape(), bsFrame);
    EXPECT_EQ(form.Bevel->Style(), bsRaised);
    // The identifier crTestHand was replaced by the integer registered in the setup.
    EXPECT_EQ(form.Link->Cursor(), 15000);
    EXPECT_EQ(form.Link->Hint(), "From a constant");
    // The dollar sign marks a hexadecimal number; $00FF00 has only its middle byte set, which is
    // full green.
    EXPECT_EQ(form.Link->Color(), clLime);
    EXPECT_EQ(form.Link->LinkStyle, Sample::lkDotted);

    // Fonts follow the form unless given.
    EXPECT_EQ(form.FileNameEdit->Font()->Height(), -10);
    // The option gets the form's font although a group box without font settings of its own stands
    // between them.
    EXPECT_EQ(form.OptAnsiOem->Font()->Style(), fsBold | fsUnderline);
    EXPECT_EQ(form.OptOemAnsi->Font()->Color(), clRed);
    // Setting just one part of the font, here its colour, is enough to stop following the parent.
    EXPECT_FALSE(form.OptOemAnsi->ParentFont());

    // References named before their components were read.
    EXPECT_EQ(form.Link->Buddy, form.OptOemAnsi);
    EXPECT_EQ(form.Link->EditLink, form.FileNameEdit);

    // A component without a field is still created.
    auto* unlisted = form.findChild<TEdit*>("Unlisted");
    // Looked up by object name, as the form has no field through which to reach it.
    ASSERT_NE(unlisted, nullptr);
    EXPECT_EQ(unlisted->Text(), "no field");

    // OnCreate ran once, at the end of reading, with everything in place.
    EXPECT_EQ(form.Created, 1);
    EXPECT_EQ(form.CreateSender, &form);
    EXPECT_TRUE(form.FieldsReadyAtCreate);

    // Handlers are the form's slots, called with the control as sender.
    form.Show();
    QTest::mouseClick(form.OptOemAnsi, Qt::LeftButton);
    // Exactly one entry means that neither Checked = True during reading nor the unchecking of
    // OptAnsiOem counts as a click.
    EXPECT_EQ(form.Clicks, QList<QObject*>{form.OptOemAnsi});
    EXPECT_TRUE(form.OptOemAnsi->Checked());
    EXPECT_FALSE(form.OptAnsiOem->Checked());
}

TEST_F(FormReader, ReadsTheDescriptionResourceNamedAfterTheFormClass)
{
    // The text comes from a resource, and the two values below must match what that resource
    // contains.
    TResourceForm form;
    EXPECT_EQ(form.Caption(), "From a resource");
    auto* edit = form.findChild<TEdit*>("Edit");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Text(), "read");
}

TEST_F(FormReader, AMissingDescriptionResourceIsAnError)
{
    try {
        TMissingForm form;
        // FAIL leaves the test at once, so this line is reached only if the constructor threw
        // nothing.
        FAIL() << "no error";
    } catch (const EReadError& e) {
        // The message must name the resource that was looked for, otherwise the cause could not be
        // told from the error.
        EXPECT_NE(e.Message().find("TNOSUCHFORM"), std::string::npos) << e.what();
    }
}

// One faulty description with the pieces of text its error must mention. The pieces are searched
// for separately, so their order and the wording between them are free.
struct TBadCase
{
    const char* Name;
    const char* Description;
    std::vector<const char*> Fragments;
};

class BadDescription : public FormReader, public ::testing::WithParamInterface<TBadCase>
{
};

TEST_P(BadDescription, IsAnErrorNamingTheFormObjectPropertyAndValue)
{
    try {
        TSampleForm form(GetParam().Description);
        FAIL() << "no error";
    } catch (const EReadError& e) {
        // The search respects case: this is the name passed to ReadForm, not the class name
        // TSampleForm that a description contains.
        EXPECT_NE(e.Message().find("TSAMPLEFORM"), std::string::npos) << e.what();
        for (const char* fragment : GetParam().Fragments)
            EXPECT_NE(e.Message().find(fragment), std::string::npos)
                << "'" << fragment << "' not in: " << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, BadDescription,
    ::testing::Values(
        TBadCase{"UnknownClass",
                 "object F: TSampleForm\n  object Foo: TFooBar\n  end\nend",
                 {"line 2", "object Foo", "TFooBar", "not registered"}},
        TBadCase{"OtherRootClass", "object F: TOtherForm\nend", {"object F", "TOtherForm", "TSampleForm"}},
        TBadCase{"UnknownProperty",
                 "object F: TSampleForm\n  Captio = 'x'\nend",
                 {"line 2", "object F", "property Captio = 'x'", "unknown property"}},
        TBadCase{"UnknownSubProperty",
                 "object F: TSampleForm\n  Font.Nme = 'x'\nend",
                 {"property Font.Nme = 'x'", "unknown property"}},
        TBadCase{"SubPropertyOfAValue",
                 "object F: TSampleForm\n  Caption.Name = 'x'\nend",
                 {"property Caption.Name", "unknown property"}},
        TBadCase{"UnknownPropertyOfAComponent",
                 "object F: TSampleForm\n  object Bevel: TBevel\n    Shap = bsBox\n  end\nend",
                 {"line 3", "object Bevel", "property Shap = bsBox", "unknown property"}},
        TBadCase{"UnknownEnumValue",
                 "object F: TSampleForm\n  BorderStyle = bsFancy\nend",
                 {"property BorderStyle = bsFancy", "bsFancy is not a value of TFormBorderStyle"}},
        TBadCase{"EnumValueOfAnotherType",
                 "object F: TSampleForm\n  object Bevel: TBevel\n    Shape = bsLowered\n  end\nend",
                 {"object Bevel", "Shape = bsLowered", "not a value of TBevelShape"}},
        TBadCase{"UnknownSetElement",
                 "object F: TSampleForm\n  Font.Style = [fsBold, fsShiny]\nend",
                 {"Font.Style = [fsBold, fsShiny]", "fsShiny is not a value"}},
        TBadCase{"UnknownValueOfANamespaceEnumeration",
                 "object F: TSampleForm\n  object L: TLinkControl\n    LinkStyle = lkWavy\n  end\nend",
                 {"LinkStyle = lkWavy", "not a value of TLinkStyle"}},
        TBadCase{"SetWithoutBrackets",
                 "object F: TSampleForm\n  Font.Style = fsBold\nend",
                 {"Font.Style = fsBold", "set"}},
        TBadCase{"UnknownHandler",
                 "object F: TSampleForm\n  OnCreate = FormCreat\nend",
                 {"property OnCreate = FormCreat", "no handler"}},
        TBadCase{"HandlerOfTheWrongSignature",
                 "object F: TSampleForm\n  OnCreate = WrongSignature\nend",
                 {"OnCreate = WrongSignature", "no handler"}},
        TBadCase{"UnknownComponent",
                 "object F: TSampleForm\n  object Link: TLinkControl\n    Buddy = Nobody\n "
                 " end\nend",
                 {"line 3", "object Link", "property Buddy = Nobody", "no component"}},
        TBadCase{"ComponentOfTheWrongClass",
                 "object F: TSampleForm\n  object Link: TLinkControl\n    EditLink = Bevel\n  end\n"
                 "  object Bevel: TBevel\n  end\nend",
                 {"object Link", "EditLink = Bevel", "TBevel", "TEdit*"}},
        TBadCase{"FieldOfAnotherClass",
                 "object F: TSampleForm\n  object Bevel: TEdit\n  end\nend",
                 {"object Bevel", "TBevel*", "TEdit"}},
        TBadCase{"DesignTimeValueOfAComponent",
                 "object F: TSampleForm\n  object Bevel: TBevel\n    PixelsPerInch = 96\n  end\nend",
                 {"object Bevel", "PixelsPerInch = 96", "unknown property"}},
        TBadCase{"MisspeltObjectOfAField",
                 "object F: TSampleForm\n  object FileNameEdt: TEdit\n  end\nend",
                 {"line 1", "object F", "no object for the form's field FileNameEdit"}},
        TBadCase{"DuplicateName",
                 "object F: TSampleForm\n  object A: TEdit\n  end\n  object A: TBevel\n  end\nend",
                 {"line 4", "object A", "already exists"}},
        TBadCase{
            "StringForAnInteger", "object F: TSampleForm\n  Left = 'ten'\nend", {"Left = 'ten'", "integer"}},
        TBadCase{"UnknownConstant",
                 "object F: TSampleForm\n  Cursor = crNowhere\nend",
                 {"Cursor = crNowhere", "unknown identifier"}},
        TBadCase{"IntegerOutOfRange",
                 "object F: TSampleForm\n  Left = 99999999999\nend",
                 {"Left = 99999999999", "not a valid integer"}},
        TBadCase{"NotABoolean",
                 "object F: TSampleForm\n  ShowHint = Yes\nend",
                 {"ShowHint = Yes", "True or False"}},
        TBadCase{"UnknownStringConstant",
                 "object F: TSampleForm\n  Caption = NoSuchText\nend",
                 {"Caption = NoSuchText", "unknown identifier"}},
        TBadCase{
            "IntegerForAString", "object F: TSampleForm\n  Caption = 12\nend", {"Caption = 12", "string"}},
        TBadCase{"UnsupportedType",
                 "object F: TSampleForm\n  object L: TLinkControl\n    Lines = 'a'\n  end\nend",
                 {"Lines = 'a'", "QStringList"}},
        TBadCase{"ReadOnlyProperty",
                 "object F: TSampleForm\n  object L: TLinkControl\n    Count = 1\n  end\nend",
                 {"Count = 1", "read-only"}},
        TBadCase{
            "SetterRefusesTheValue",
            "object F: TSampleForm\n  object Img: TImage\n    Picture = '/no/such/picture.png'\n  end\nend",
            {"object Img", "Picture = '/no/such/picture.png'", "Cannot read the picture"}},
        TBadCase{"UnclosedString", "object F: TSampleForm\n  Caption = 'abc\nend", {"line 2", "not closed"}},
        TBadCase{"MissingEnd", "object F: TSampleForm\n  Caption = 'abc'\n", {"line 3", "'end'"}},
        TBadCase{"MissingEquals", "object F: TSampleForm\n  Caption 'abc'\nend", {"line 2", "'='"}},
        TBadCase{"TextAfterTheForm", "object F: TSampleForm\nend\nend", {"line 3", "after the end"}}),
    CaseTables::CaseName());

} // namespace

#include "FormReaderTest.moc"
