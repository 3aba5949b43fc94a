/*
 * Checks how a form behaves as a window: tab order, Enter and Esc, modal display, frame, position,
 * title and independence from an owner. Forms are built from short descriptions by the form
 * reader, so the control classes must be registered before a test constructs one. A small button
 * class counts its clicks and hands its modal result to the window it is in, which is the path by
 * which a click ends a modal form. Keyboard tests need an active window, and modal tests arrange
 * their action before the blocking call. The centring arithmetic is tested apart, with plain
 * numbers and no window.
 */
#include "platform/gui/Form.h"

#include "platform/gui/Edit.h"
#include "platform/gui/FormReader.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/RadioButton.h"
#include "platform/runtime/Exceptions.h"
#include "tests/support/CaseTables.h"
#include "tests/support/GuiTestSupport.h"

#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <gtest/gtest.h>

// A push button with the Default, Cancel and ModalResult properties of the class library's button.
class TTestButton : public TWinControl<QPushButton>
{
    Q_OBJECT
    ZQV_CONTROL_PROPERTIES
    ZQV_FOCUS_PROPERTIES
    Q_PROPERTY(bool Default MEMBER Default)
    Q_PROPERTY(bool Cancel MEMBER Cancel)
    Q_PROPERTY(int ModalResult MEMBER ModalResult)

public:
    explicit TTestButton(QWidget* parent = nullptr) : TWinControl<QPushButton>(parent)
    {
        // Keeps Qt's own treatment of Enter for auto-default buttons out of the way, so that the
        // Default and Cancel properties decide which button is clicked.
        setAutoDefault(false);
        connect(this, &QPushButton::clicked, this, [this] {
            // Counted before the result is passed on, so a click is recorded whether or not it
            // closes the form.
            ++Clicks;
            // A button without a result must not touch the form's; writing mrNone would wipe out a
            // value set earlier.
            if (ModalResult != mrNone)
                window()->setProperty("ModalResult", ModalResult);
        });
    }

    bool Default = false;
    bool Cancel = false;
    int ModalResult = mrNone;
    int Clicks = 0;
};

// A form read from the description it is given.
class TTestForm : public TForm
{
    Q_OBJECT

public:
    explicit TTestForm(const QString& description, QWidget* owner = nullptr) : TForm(owner)
    {
        // Called here rather than in a base class so that metaObject() already describes this
        // class while the text is read.
        ReadForm("TTESTFORM", description);
    }

    // Searches nested children too, so options inside group boxes are found. The result is null if
    // the name is absent or the object is not a T, and the tests use it unchecked; names must
    // therefore match the description exactly.
    template <class T = QWidget> T* Get(const char* name) const { return findChild<T*>(name); }
};

namespace {

using CaseTables::operator<<;

class Form : public ::testing::Test
{
protected:
    // Runs once for each suite, and the fixtures derived from this one inherit it, so the same
    // classes are registered several times in one process.
    static void SetUpTestSuite() { RegisterClasses<TEdit, TGroupBox, TRadioButton, TTestButton>(); }

    // Focus and key handling depend on an active window, which the window system grants some time
    // after Show, hence the wait. A failed assertion returns from this helper only; the test that
    // called it goes on.
    static void ShowActive(TForm& form)
    {
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    static QString Focused()
    {
        // Having no focus gives an empty name, which shows up as a mismatch in the compared lists.
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "";
    }
};

// The objects are deliberately out of TabOrder sequence, and the numbers start again within each
// group box. An implementation that followed the order of creation, or treated the numbers as one
// sequence for the whole form, would visit the controls differently.
const char* const TabDescription = R"(object F: TTestForm
  object Edit0: TEdit
    TabOrder = 0
    TabStop = False
  end
  object BtnLast: TTestButton
    TabOrder = 5
  end
  object Grp2: TGroupBox
    TabOrder = 3
    object OptC: TRadioButton
      TabOrder = 1
    end
    object OptB: TRadioButton
      Checked = True
      TabOrder = 0
    end
  end
  object Grp1: TGroupBox
    TabOrder = 2
    object OptA1: TRadioButton
      Checked = True
      TabOrder = 1
    end
    object EditIn: TEdit
      TabOrder = 0
    end
    object OptA2: TRadioButton
      TabOrder = 2
    end
  end
  object Edit1: TEdit
    TabOrder = 1
  end
  object Edit4: TEdit
    TabOrder = 4
  end
end
)";

TEST_F(Form, TabFollowsTabOrderPerParentContainersFirstAndSkipsNonStops)
{
    // From Edit1 (1) the path enters Grp1 (2), where EditIn (0) precedes OptA1 (1) and the
    // unchecked OptA2 is passed over. Then come OptB in Grp2 (3), Edit4 and BtnLast. Edit0 is no
    // stop, so the sixth step wraps round to Edit1.
    TTestForm form(TabDescription);
    ShowActive(form);
    form.Get("Edit1")->setFocus();
    QStringList forward;
    // Six stops exist, so six steps come back to the start and leave the focus on Edit1 for the
    // backward run.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << Focused();
    }
    // Within a group only the checked option is a stop; the read-only box (TabStop False) is skipped.
    EXPECT_EQ(forward, QStringList({"EditIn", "OptA1", "OptB", "Edit4", "BtnLast", "Edit1"}));

    QStringList backward;
    for (int i = 0; i < 6; ++i) {
        // Shift with Tab arrives in Qt as the separate key Backtab, so both the key and the
        // modifier are given.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward << Focused();
    }
    EXPECT_EQ(backward, QStringList({"BtnLast", "Edit4", "OptB", "OptA1", "EditIn", "Edit1"}));
}

// Each button has a different role, so the click counts tell which rule chose it. None has a modal
// result, so a click has no effect beyond its count.
const char* const KeyDescription = R"(object F: TTestForm
  object Edit: TEdit
  end
  object Opt: TRadioButton
    Checked = True
  end
  object BtnOther: TTestButton
  end
  object BtnDefault: TTestButton
    Default = True
  end
  object BtnCancel: TTestButton
    Cancel = True
  end
end
)";

// A key press on a named control and the one button, if any, that it must click.
struct TKeyCase
{
    const char* Focus;
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    const char* Clicked; // empty: none
};

// Kept as a class of its own so that the key table runs under the registrations of Form.
class EnterAndEsc : public Form, public ::testing::WithParamInterface<TKeyCase>
{
};

TEST_P(EnterAndEsc, ClickTheFocusedDefaultOrCancelButton)
{
    const TKeyCase& c = GetParam();
    TTestForm form(KeyDescription);
    ShowActive(form);
    form.Get(c.Focus)->setFocus();
    QTest::keyClick(form.Get(c.Focus), c.Key, c.Modifiers);
    // All three buttons are checked, not just the expected one, so a key that clicks two buttons
    // fails as well.
    for (const char* name : {"BtnOther", "BtnDefault", "BtnCancel"})
        EXPECT_EQ(form.Get<TTestButton>(name)->Clicks,
                  QLatin1String(name) == QLatin1String(c.Clicked) ? 1 : 0)
            << name;
    EXPECT_TRUE(form.isVisible());
}

// A focused button takes Enter ahead of the default button, while Esc goes to the cancel button
// even when another button has the focus. The keypad modifier merely tells where the key sits and
// is accepted; Shift or Ctrl makes the key a different one that clicks nothing.
INSTANTIATE_TEST_SUITE_P(Keys, EnterAndEsc,
                         ::testing::Values(TKeyCase{"Edit", Qt::Key_Return, Qt::NoModifier, "BtnDefault"},
                                           TKeyCase{"Edit", Qt::Key_Enter, Qt::KeypadModifier, "BtnDefault"},
                                           TKeyCase{"Opt", Qt::Key_Return, Qt::NoModifier, "BtnDefault"},
                                           TKeyCase{"BtnOther", Qt::Key_Return, Qt::NoModifier, "BtnOther"},
                                           TKeyCase{"BtnCancel", Qt::Key_Return, Qt::NoModifier, "BtnCancel"},
                                           TKeyCase{"Edit", Qt::Key_Escape, Qt::NoModifier, "BtnCancel"},
                                           TKeyCase{"BtnOther", Qt::Key_Escape, Qt::NoModifier, "BtnCancel"},
                                           TKeyCase{"Edit", Qt::Key_Return, Qt::ShiftModifier, ""},
                                           TKeyCase{"Edit", Qt::Key_Escape, Qt::ControlModifier, ""}),
                         CaseTables::CaseName());

TEST_F(Form, WithoutDefaultOrCancelButtonEnterAndEscDoNothing)
{
    // The form has a button, but one with neither role, so a form that simply picked its first
    // button would be caught.
    TTestForm form("object F: TTestForm\n  object Edit: TEdit\n  end\n  object Btn: TTestButton\n  end\nend");
    ShowActive(form);
    form.Get("Edit")->setFocus();
    QTest::keyClick(form.Get("Edit"), Qt::Key_Return);
    QTest::keyClick(form.Get("Edit"), Qt::Key_Escape);
    EXPECT_EQ(form.Get<TTestButton>("Btn")->Clicks, 0);
    EXPECT_TRUE(form.isVisible());
}

TEST_F(Form, ADisabledDefaultButtonIsNotClicked)
{
    TTestForm form(
        "object F: TTestForm\n  object Edit: TEdit\n  end\n  object Btn: TTestButton\n    Default = True\n"
        "    Enabled = False\n  end\nend");
    ShowActive(form);
    form.Get("Edit")->setFocus();
    QTest::keyClick(form.Get("Edit"), Qt::Key_Return);
    // Being marked as default is not enough; the button must also be enabled for Enter to reach
    // it.
    EXPECT_EQ(form.Get<TTestButton>("Btn")->Clicks, 0);
}

// The About window's button: default and cancel at once, with the OK result.
const char* const ModalDescription = R"(object F: TTestForm
  BorderStyle = bsDialog
  object Edit: TEdit
  end
  object BtnOk: TTestButton
    Default = True
    Cancel = True
    ModalResult = 1
  end
end
)";

// One way of ending a modal form and the value ShowModal must then return.
struct TModalCase
{
    const char* Name;
    // Runs while ShowModal is blocking and must bring the form to a close, or the call would not
    // return.
    std::function<void(TTestForm&)> Act;
    int Result;
};

class ShowModal : public Form, public ::testing::WithParamInterface<TModalCase>
{
};

TEST_P(ShowModal, ReturnsTheModalResultOnceTheFormCloses)
{
    TTestForm form(ModalDescription);
    bool modalWhileShown = false;
    // Has to be set up before ShowModal, which does not return until the form closes. The
    // comparison with the form's address makes sure the action meets this form and no other modal
    // window.
    WhenModal([&](QWidget* modal) {
        modalWhileShown = modal == &form && form.windowModality() == Qt::ApplicationModal;
        GetParam().Act(form);
    });
    EXPECT_EQ(form.ShowModal(), GetParam().Result);
    EXPECT_TRUE(modalWhileShown);
    EXPECT_FALSE(form.isVisible());
    // The result stays readable after the form has closed and agrees with the returned value.
    EXPECT_EQ(form.ModalResult(), GetParam().Result);
}

// The three ways that reach BtnOk give mrOk, Esc among them because the button is also the cancel
// button. Closing without a button gives mrCancel, whether through Qt's close or the form's own
// Close. A result set directly, here 7, ends the form and comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Ends, ShowModal,
    ::testing::Values(
        TModalCase{"ButtonClick", [](TTestForm& f) { QTest::mouseClick(f.Get("BtnOk"), Qt::LeftButton); },
                   mrOk},
        TModalCase{"Enter", [](TTestForm& f) { QTest::keyClick(f.Get("Edit"), Qt::Key_Return); }, mrOk},
        TModalCase{"Esc", [](TTestForm& f) { QTest::keyClick(f.Get("Edit"), Qt::Key_Escape); }, mrOk},
        TModalCase{"CloseBox", [](TTestForm& f) { f.close(); }, mrCancel},
        TModalCase{"Close", [](TTestForm& f) { f.Close(); }, mrCancel},
        TModalCase{"ModalResult", [](TTestForm& f) { f.SetModalResult(7); }, 7}),
    CaseTables::CaseName());

TEST_F(Form, ShowModalAgainStartsFromNoResult)
{
    TTestForm form(ModalDescription);
    WhenModal([&](QWidget*) { form.Close(); });
    // This leaves mrCancel behind on purpose. If the second call did not clear it, the form could
    // end before the key arrives or return the old value.
    EXPECT_EQ(form.ShowModal(), mrCancel);
    WhenModal([&](QWidget*) { QTest::keyClick(form.Get("Edit"), Qt::Key_Return); });
    EXPECT_EQ(form.ShowModal(), mrOk);
}

TEST_F(Form, AVisibleFormCannotBeShownModal)
{
    TTestForm form(ModalDescription);
    form.Show();
    // The form must be hidden first; asking for modal display while it is shown is refused with an
    // exception.
    EXPECT_THROW(form.ShowModal(), EInvalidOperation);
}

TEST_F(Form, ModalResultOutsideShowModalLeavesTheFormOpen)
{
    TTestForm form(ModalDescription);
    ShowActive(form);
    // The same click that ends a modal form only stores its result here, because ShowModal is not
    // running.
    QTest::mouseClick(form.Get("BtnOk"), Qt::LeftButton);
    EXPECT_EQ(form.ModalResult(), mrOk);
    EXPECT_TRUE(form.isVisible());
    // An explicit Close still hides a form shown in the ordinary way, whatever result it holds.
    form.Close();
    EXPECT_FALSE(form.isVisible());
}

// Border settings and the window properties they must lead to.
struct TBorderCase
{
    // Whole property lines, indented to fit, which are inserted into the form's description before
    // its end.
    const char* Settings;
    Qt::WindowType Type;
    bool FixedSize;
    bool Minimize;
    bool Maximize;
    // Stands for the close button and the system menu together, as the test expects both flags to
    // agree.
    bool Close;
};

class Border : public Form, public ::testing::WithParamInterface<TBorderCase>
{
};

TEST_P(Border, SetsTheFrameAndWhetherTheSizeIsFixed)
{
    const TBorderCase& c = GetParam();
    TTestForm form(
        QString("object F: TTestForm\n  ClientWidth = 322\n  ClientHeight = 195\n%1\nend").arg(c.Settings));
    form.Show();
    // The client size has to come out as described whatever the frame, so the border style must
    // not change it.
    EXPECT_EQ(form.size(), QSize(322, 195));
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_EQ(form.windowType(), c.Type);
    // Qt treats a window as fixed in size when its minimum and maximum are equal, so this
    // comparison reads the setting back.
    EXPECT_EQ(form.minimumSize() == form.maximumSize(), c.FixedSize);
    EXPECT_EQ(flags.testFlag(Qt::WindowMinimizeButtonHint), c.Minimize);
    EXPECT_EQ(flags.testFlag(Qt::WindowMaximizeButtonHint), c.Maximize);
    EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), c.Close);
    EXPECT_EQ(flags.testFlag(Qt::WindowSystemMenuHint), c.Close);
}

// The icon set controls the buttons: with biSystemMenu and biMinimize there is no maximise button,
// and with an empty set there are none at all. bsDialog changes the window type as well and keeps
// only the close button.
INSTANTIATE_TEST_SUITE_P(
    Styles, Border,
    ::testing::Values(TBorderCase{"", Qt::Window, false, true, true, true},
                      TBorderCase{"  BorderStyle = bsSingle\n  BorderIcons = [biSystemMenu, biMinimize]",
                                  Qt::Window, true, true, false, true},
                      TBorderCase{"  BorderStyle = bsDialog", Qt::Dialog, true, false, false, true},
                      TBorderCase{"  BorderStyle = bsSingle\n  BorderIcons = []", Qt::Window, true, false,
                                  false, false}),
    CaseTables::CaseName());

// A window system that offers to maximise a form of fixed size all the same gets no maximised form.
TEST_F(Form, AFormOfFixedSizeStaysUnmaximised)
{
    TTestForm form(
        "object F: TTestForm\n  ClientWidth = 322\n  ClientHeight = 195\n  BorderStyle = bsSingle\nend");
    form.Show();
    // Asks for the maximised state directly, as a window system would, without going through a
    // title bar button.
    form.setWindowState(Qt::WindowMaximized);
    EXPECT_FALSE(form.windowState().testFlag(Qt::WindowMaximized));
    // The size is checked besides the state, since clearing the flag alone could leave the form
    // stretched.
    EXPECT_EQ(form.size(), QSize(322, 195));
}

TEST_F(Form, ScreenCenterOverridesTheDesignedPosition)
{
    // Left and Top are given so that the test can tell centring from simply keeping the designed
    // place.
    TTestForm form(
        "object F: TTestForm\n  Left = 242\n  Top = 120\n  ClientWidth = 322\n  ClientHeight = 195\n"
        "  Position = poScreenCenter\nend");
    form.Show();
    // The whole window, its frame included, stands in the middle.
    const QRect screen = form.screen()->geometry();
    const QRect whole = form.frameGeometry();
    EXPECT_EQ(form.size(), QSize(322, 195));
    // One pixel of tolerance covers the rounding when the space left over is an odd number of
    // pixels.
    EXPECT_LE(std::abs(whole.center().x() - screen.center().x()), 1);
    EXPECT_LE(std::abs(whole.center().y() - screen.center().y()), 1);
}

// A screen area, a client size, the frame's widths and the corner the window must be moved to.
struct TCentreCase
{
    QRect Area;
    QSize Client;
    // The margins are in Qt's order: left, top, right, bottom.
    QMargins Frame;
    QPoint Expected;
};

using Centring = ::testing::TestWithParam<TCentreCase>;

// The frame, title bar included, stands centred: its corner is where the window is moved to.
TEST_P(Centring, CentresTheWholeWindowWithItsFrame)
{
    const TCentreCase& c = GetParam();
    const QPoint corner = CentredWindowPosition(c.Area, c.Client, c.Frame);
    EXPECT_EQ(corner, c.Expected);
    // Rebuilds the outer rectangle from the returned corner. With the first row, 477 by 314 grows
    // by 4 + 4 and 22 + 4 to 485 by 340.
    const QRect whole(corner, c.Client.grownBy(c.Frame));
    EXPECT_LE(std::abs((whole.center() - c.Area.center()).y()), 1);
    EXPECT_LE(std::abs((whole.center() - c.Area.center()).x()), 1);
}

// In the first row (1920 - 485) / 2 is 717.5, rounded down to 717, and (1080 - 340) / 2 is 370. In
// the third, the outer size is 324 by 226, so the corner is 1920 + 478 = 2398 and 100 + 399 = 499;
// leaving out the screen's own origin would put the window on the wrong screen.
INSTANTIATE_TEST_SUITE_P(
    Form, Centring,
    ::testing::Values(
        // The main window under a window manager: 4-pixel borders and a 22-pixel title bar.
        TCentreCase{{0, 0, 1920, 1080}, {477, 314}, {4, 22, 4, 4}, {717, 370}},
        TCentreCase{{0, 0, 1920, 1080}, {477, 314}, {}, {721, 383}},
        // A second screen to the right and below.
        TCentreCase{{1920, 100, 1280, 1024}, {322, 195}, {1, 30, 1, 1}, {2398, 499}}),
    CaseTables::CaseName());

TEST_F(Form, DesignedPositionIsKept)
{
    TTestForm form("object F: TTestForm\n  Left = 233\n  Top = 121\nend");
    form.Show();
    // For a window, pos() includes the frame, so Left and Top give the corner of the frame and not
    // of the client area.
    EXPECT_EQ(form.pos(), QPoint(233, 121));
}

TEST_F(Form, CaptionIsTheWindowTitle)
{
    TTestForm form("object F: TTestForm\n  Caption = 'About ZQV Brantel'\nend");
    EXPECT_EQ(form.windowTitle(), "About ZQV Brantel");
}

// An owned form is a window of its own: it does not follow its owner's font or colour.
TEST_F(Form, AnOwnedFormDoesNotFollowItsOwnersFont)
{
    TTestForm owner("object F: TTestForm\n  Font.Height = -10\nend");
    // Declared after its owner and therefore destroyed before it. The order matters for objects on
    // the stack, because a Qt parent deletes the children it still has.
    TTestForm owned("object G: TTestForm\n  object Edit: TEdit\n  end\nend", &owner);
    // Taken before the owner changes, so the later checks compare against the owned form's own
    // font rather than a fixed number.
    const int height = owned.Font()->Height();
    owner.Font()->SetHeight(-20);
    owner.SetColor(clRed);
    EXPECT_EQ(owned.Font()->Height(), height);
    // The edit follows the form it sits on, so it must be as unaffected as that form is.
    EXPECT_EQ(owned.Get<TEdit>("Edit")->Font()->Height(), height);
    EXPECT_EQ(owned.Color(), clBtnFace);
    EXPECT_TRUE(owned.isWindow());
}

} // namespace

#include "FormTest.moc"
