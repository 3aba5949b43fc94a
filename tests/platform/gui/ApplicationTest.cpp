#include "platform/gui/Application.h"

#include "platform/gui/Button.h"
#include "platform/gui/ClassicStyle.h"
#include "platform/gui/Form.h"
#include "platform/gui/GroupBox.h"
#include "platform/runtime/Exceptions.h"
#include "tests/support/CaseTables.h"
#include "tests/support/GuiTestSupport.h"

#include <QEventLoop>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using CaseTables::operator<<;

using SB = QMessageBox::StandardButton;

struct TFlagsCase
{
    unsigned Flags;
    QMessageBox::Icon Icon;
    QList<SB> Buttons;
    SB Default;
    SB Answer;
    int Result;
};

using MessageBoxFlags = ::testing::TestWithParam<TFlagsCase>;

TEST_P(MessageBoxFlags, ShowIconButtonsAndDefaultAndReturnTheAnswer)
{
    const TFlagsCase& c = GetParam();
    TMessageBoxes boxes({c.Answer});
    const int result = Application().MessageBox("Convert?", "Caption as given", c.Flags);
    ASSERT_EQ(boxes.Shown.size(), 1);
    const TShownBox& shown = boxes.Shown[0];
    EXPECT_EQ(shown.Caption, "Caption as given");
    EXPECT_EQ(shown.Icon, c.Icon);
    QList<SB> buttons = c.Buttons;
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(shown.Buttons, buttons);
    EXPECT_EQ(shown.Default, c.Default);
    EXPECT_EQ(shown.Modality, Qt::ApplicationModal);
    EXPECT_EQ(result, c.Result);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, MessageBoxFlags,
    ::testing::Values(
        // The confirmation question: 308 = 0x134.
        TFlagsCase{MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2,
                   QMessageBox::Warning,
                   {SB::Yes, SB::No},
                   SB::No,
                   SB::Yes,
                   IDYES},
        TFlagsCase{0x134, QMessageBox::Warning, {SB::Yes, SB::No}, SB::No, SB::No, IDNO},
        TFlagsCase{MB_YESNO, QMessageBox::NoIcon, {SB::Yes, SB::No}, SB::Yes, SB::No, IDNO},
        TFlagsCase{MB_OK, QMessageBox::NoIcon, {SB::Ok}, SB::Ok, SB::Ok, IDOK},
        TFlagsCase{MB_OK | MB_ICONERROR, QMessageBox::Critical, {SB::Ok}, SB::Ok, SB::Ok, IDOK},
        // A default beyond the buttons falls back to the first.
        TFlagsCase{MB_OK | MB_DEFBUTTON2, QMessageBox::NoIcon, {SB::Ok}, SB::Ok, SB::Ok, IDOK}),
    CaseTables::CaseName());

TEST(MessageBox, ClosingAYesNoBoxAnswersNo)
{
    TMessageBoxes boxes({SB::NoButton}); // closes the box
    EXPECT_EQ(Application().MessageBox("Convert?", "Title", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2), IDNO);
    EXPECT_EQ(boxes.Shown.size(), 1);
}

struct TTextCase
{
    QString Given;
    QString Shown;
};

using MessageBoxText = ::testing::TestWithParam<TTextCase>;

// The box keeps the text exactly as given, and shows it with one line break for each break of the text.
TEST_P(MessageBoxText, ShowsEachLineBreakOnceAndTheRestAsItStands)
{
    TMessageBoxes boxes;
    Application().MessageBox(GetParam().Given, "Title", MB_OK);
    ASSERT_EQ(boxes.Shown.size(), 1);
    EXPECT_EQ(boxes.Shown[0].Text, GetParam().Given);
    EXPECT_EQ(boxes.Shown[0].ShownText, GetParam().Shown);
    EXPECT_EQ(boxes.Shown[0].Format, Qt::PlainText);
}

INSTANTIATE_TEST_SUITE_P(
    LineBreaks, MessageBoxText,
    ::testing::Values(TTextCase{"one\rtwo", "one\ntwo"}, TTextCase{"one\ntwo", "one\ntwo"},
                      TTextCase{"one\r\ntwo", "one\ntwo"}, TTextCase{"one\n\rtwo", "one\ntwo"},
                      TTextCase{"one\r\n\r\ntwo", "one\n\ntwo"}, TTextCase{"one\n\ntwo", "one\n\ntwo"},
                      TTextCase{"one\r\rtwo", "one\n\ntwo"}, TTextCase{"one\n\r\ntwo", "one\n\ntwo"},
                      TTextCase{"end\r\n", "end\n"},
                      // Markup and percent signs in a path are shown, not interpreted.
                      TTextCase{"/tmp/<b>100%</b> &amp;.txt", "/tmp/<b>100%</b> &amp;.txt"}),
    CaseTables::CaseName());

TEST(Application, TitleLeavesOtherWindowTitlesAlone)
{
    Application().SetTitle("Title of the program");
    EXPECT_EQ(Application().Title(), "Title of the program");
    // A display name set in Qt would be appended to the title of every other window.
    EXPECT_NE(QApplication::applicationDisplayName(), "Title of the program");
}

// An exception that escapes an event handler is shown captioned with the title, and the loop goes on.
TEST(Application, ShowsAnExceptionFromAnEventHandlerAndTheLoopGoesOn)
{
    Application().SetTitle("Title of the program");
    TForm form;
    auto* button = new QPushButton("Go", &form);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] {
        ++clicks;
        throw EInvalidOperation("Cannot open file /tmp/a.txt");
    });
    form.Show();

    TMessageBoxes boxes;
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(boxes.Shown.size(), 1);
    const TShownBox& shown = boxes.Shown[0];
    EXPECT_EQ(shown.Caption, "Title of the program");
    EXPECT_EQ(shown.Text, "Cannot open file /tmp/a.txt");
    EXPECT_EQ(shown.Icon, QMessageBox::Critical);
    EXPECT_EQ(shown.Buttons, QList<SB>{SB::Ok});

    // From a queued call inside a running loop, twice: the loop survives each one.
    QEventLoop loop;
    QTimer::singleShot(0, button, &QPushButton::click);
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(clicks, 2);
    ASSERT_EQ(boxes.Shown.size(), 2);
    EXPECT_EQ(boxes.Shown[1].Text, "Cannot open file /tmp/a.txt");
}

// The exception stops where Qt hands the click to the control: none unwinds through Qt's signal delivery
// (a direct click() has no event loop around it to catch one) or its event delivery, and each failure is
// shown once.
TEST(Application, AnExceptionFromAHandlerStopsWhereTheHandlerIsCalled)
{
    TForm form;
    auto* button = new TButton(&form);
    int clicks = 0;
    button->SetOnClick([&clicks](TObject*) {
        ++clicks;
        throw EInvalidOperation("Cannot open file /tmp/b.txt");
    });
    form.Show();
    // Answers every box, so that a second display of one failure would be counted, not left open.
    TMessageBoxes boxes;

    EXPECT_NO_THROW(button->click());
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(clicks, 2);
    QList<QString> shown;
    for (const TShownBox& box : boxes.Shown)
        shown << box.Text;
    EXPECT_EQ(shown, QList<QString>({"Cannot open file /tmp/b.txt", "Cannot open file /tmp/b.txt"}));
}

// The system's reason follows the message, as the command line gives it; a message without one stands as it
// is.
TEST(Application, ShowsTheSystemsReasonAfterTheMessage)
{
    TMessageBoxes boxes;
    for (const auto& raise : std::initializer_list<std::function<void()>>{
             [] { throw EFCreateError("/tmp/x.TMP", TSystemReason{"File exists"}); },
             [] { throw EFOpenError("/tmp/a.txt", TSystemReason{}); }}) {
        try {
            raise();
        } catch (...) {
            Application().HandleException();
        }
    }
    ASSERT_EQ(boxes.Shown.size(), 2);
    EXPECT_EQ(boxes.Shown[0].Text, "Cannot create file /tmp/x.TMP: File exists");
    EXPECT_EQ(boxes.Shown[1].Text, "Cannot open file /tmp/a.txt");
}

TEST(Application, ShowsSomethingForAnExceptionThatIsNoStdException)
{
    QObject target;
    TMessageBoxes boxes;
    QEventLoop loop;
    QTimer::singleShot(0, &target, [] { throw 42; });
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_EQ(boxes.Shown.size(), 1);
    EXPECT_EQ(boxes.Shown[0].Text, "Unknown exception");
    EXPECT_EQ(boxes.Shown[0].Caption, Application().Title());
}

TEST(Application, ShowsNothingForAnAbortedOperation)
{
    QObject target;
    TMessageBoxes boxes;
    QEventLoop loop;
    QTimer::singleShot(0, &target, [] { throw EAbort(); });
    QTimer::singleShot(10, &target, [] { throw EInvalidOperation("after the abort"); });
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    // The one box is the second exception's.
    ASSERT_EQ(boxes.Shown.size(), 1);
    EXPECT_EQ(boxes.Shown[0].Text, "after the abort");
}

// Where no one can close a box, the messages go to the handler instead; the user's own stop still says
// nothing.
TEST(Application, AnExceptionHandlerTakesTheMessagesInsteadOfABox)
{
    QStringList taken;
    Application().SetOnException([&taken](const QString& message) { taken << message; });
    const auto restore = qScopeGuard([] { Application().SetOnException({}); });
    QObject target;
    TMessageBoxes boxes;
    QEventLoop loop;
    QTimer::singleShot(0, &target, [] { throw EInvalidOperation("Control '' has no parent window"); });
    QTimer::singleShot(5, &target, [] { throw EAbort(); });
    QTimer::singleShot(10, &target, [] { throw 42; });
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(taken, QStringList({"Control '' has no parent window", "Unknown exception"}));
    EXPECT_TRUE(boxes.Shown.isEmpty());
}

TEST(Application, FirstCreatedFormIsTheMainFormAndRunEndsWhenItCloses)
{
    ASSERT_EQ(Application().MainForm(), nullptr);
    TForm* main = Application().CreateForm<TForm>();
    TForm* other = Application().CreateForm<TForm>();
    EXPECT_EQ(Application().MainForm(), main);

    bool shownWhileRunning = false;
    QTimer::singleShot(0, [&] {
        shownWhileRunning = main->isVisible();
        main->Close();
    });
    Application().Run();
    EXPECT_TRUE(shownWhileRunning);
    EXPECT_FALSE(main->isVisible());

    delete other;
    delete main;
    EXPECT_EQ(Application().MainForm(), nullptr);
}

TEST(Application, StandardControlsHaveTheClassicLook)
{
    const auto* style = qobject_cast<TClassicStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name().toLower(), "windows");
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(palette.color(QPalette::Button), QColor(0xd4, 0xd0, 0xc8));
    EXPECT_EQ(palette.color(QPalette::Light), QColor(Qt::white));
    EXPECT_EQ(palette.color(QPalette::Dark), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(palette.color(QPalette::Shadow), QColor(Qt::black));
    EXPECT_EQ(palette.color(QPalette::Base), QColor(Qt::white));
    EXPECT_EQ(palette.color(QPalette::WindowText), QColor(Qt::black));
    EXPECT_EQ(ColorToQColor(clBtnFace), QColor(0xd4, 0xd0, 0xc8));
}

TEST(Application, GroupBoxTitleSitsOnItsFrame)
{
    TGroupBox box;
    box.SetCaption("Confirmation:");
    box.resize(127, 86);
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.lineWidth = 1;
    option.textAlignment = Qt::AlignLeft;
    const QRect frame =
        box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, &box);
    const QRect label =
        box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    EXPECT_GT(frame.top(), label.top());
    EXPECT_LT(frame.top(), label.bottom());
}

} // namespace
