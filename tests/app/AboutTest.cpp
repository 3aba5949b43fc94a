// The About window: its description, the Tahoma switch, how it opens from the main window and closes,
// and the targets its links hand to the shell.

#include "tests/app/ProgramFixture.h"
#include "tests/support/CaseTables.h"

#include "app/About.h"
#include "controls/ZQVCursors.h"
#include "platform/gui/DrawText.h"
#include "platform/gui/Screen.h"
#include "zqv_version.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QDesktopServices>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

using CaseTables::operator<<;

// Used both as the mail link's caption and, with "mailto:" put before it, as the target it opens.
const QString MailAddress = QStringLiteral("brantel@example.org");
// The home page link opens its caption, so this one text is expected both on the window and at the
// shell. The comparison is exact, the closing slash included.
const QString HomePage = QStringLiteral("https://www.example.org/");

// Stands in for the desktop: records every target the shell is asked to open.
class TShellRecorder : public QObject
{
    Q_OBJECT

public:
    // From here on QDesktopServices::openUrl calls Open for these schemes instead of starting a
    // program. The slot is looked up by its name, so renaming it means changing the string here
    // too.
    TShellRecorder()
    {
        for (const char* scheme : Schemes)
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    // The handlers are registered for the whole process, so they have to go with the recorder, or
    // they would outlast the test that wanted them.
    ~TShellRecorder() override
    {
        for (const char* scheme : Schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    // In the order of opening, repeats included, so a test can check both the sequence and the
    // count.
    QStringList Opened;

public slots:
    void Open(const QUrl& url) { Opened << url.toString(); }

private:
    // Handlers are set scheme by scheme: a link with any other scheme would go past the recorder
    // to the real desktop.
    static constexpr const char* Schemes[] = {"http", "https", "mailto"};
};

// Whether Tahoma is among the installed fonts, and under which spelling, for the life of the object.
class TTahoma
{
public:
    // The list is saved before the body changes it. A null listedAs leaves Tahoma out; otherwise
    // it is added in the spelling given, such as "TAHOMA". Create this before the window under
    // test, so that the window is built against the changed list.
    explicit TTahoma(const char* listedAs) : FSaved(Screen().Fonts())
    {
        Screen().Fonts().removeAll(QStringLiteral("Tahoma"));
        if (listedAs)
            Screen().Fonts().append(QString::fromLatin1(listedAs));
    }
    // Puts the whole list back, order included, so that the next test sees the fonts of the
    // machine again.
    ~TTahoma() { Screen().Fonts() = FSaved; }
    // A copy would restore the font list when it ended, while the original was still meant to be
    // in force.
    TTahoma(const TTahoma&) = delete;
    TTahoma& operator=(const TTahoma&) = delete;

private:
    QStringList FSaved;
};

using AboutTest = ProgramWindowTest;

struct TControlCase
{
    const char* Name;
    // Compared with the name of the object's own class, so a descendant of the expected class does
    // not pass.
    const char* ClassName;
    // In the window's coordinates. For a control that casts to TLabel only the top left corner is
    // compared; its width and height here are not checked.
    QRect Bounds;
    QString Caption;
};

TEST_F(AboutTest, ControlsStandWhereTheDescriptionPutsThem)
{
    // Without Tahoma the window keeps the fonts of its description, so the result does not depend
    // on what the machine has installed.
    const TTahoma tahoma(nullptr);
    TFrmAbout about(&Form());
    const TControlCase Cases[] = {
        {"BvlFrame", "TBevel", {8, 8, 305, 144}, ""},
        {"LblProductName", "TZQVLabel", {77, 23, 219, 38}, "ZQV Brantel"},
        {"ImgLogoIcon", "TImage", {25, 20, 41, 42}, ""},
        {"LblVersion", "TLabel", {77, 61, 53, 13}, QStringLiteral("Version ") + ZQVVersion::ShortVersion},
        {"LblHomePage", "TLabel", {77, 106, 59, 13}, "Home Page:"},
        {"LblEMail", "TLabel", {77, 121, 31, 13}, "E-mail:"},
        {"BtnOk", "TCorelButton", {122, 162, 78, 23}, "OK"},
    };
    for (const TControlCase& row : Cases) {
        SCOPED_TRACE(row.Name);
        auto* widget = about.findChild<QWidget*>(row.Name);
        // Ends the test here, since the lines below use the pointer.
        ASSERT_NE(widget, nullptr);
        EXPECT_STREQ(widget->metaObject()->className(), row.ClassName);
        // findChild searches all levels, so only this check shows that the control stands directly
        // on the window.
        EXPECT_EQ(widget->parentWidget(), &about);
        // Labels size themselves to their text; their place is fixed.
        if (qobject_cast<TLabel*>(widget))
            EXPECT_EQ(widget->pos(), row.Bounds.topLeft());
        else
            EXPECT_EQ(widget->geometry(), row.Bounds);
        EXPECT_EQ(TControl::From(widget)->Caption(), row.Caption);
    }
    EXPECT_EQ(about.windowTitle(), "About ZQV Brantel");
    EXPECT_EQ(about.size(), QSize(322, 195));
    EXPECT_EQ(about.BorderStyle(), bsDialog);
    EXPECT_EQ(about.Position(), poScreenCenter);
    EXPECT_EQ(about.LblUrlHomePage->pos(), QPoint(145, 106));
    EXPECT_EQ(about.LblUrlEMail->pos(), QPoint(145, 121));
    EXPECT_FALSE(about.LblCopyright->Caption().isEmpty());
    // The icon is drawn: its picture is not one plain colour.
    const QImage logo = about.ImgLogoIcon->grab().toImage();
    EXPECT_NE(logo.pixelColor(logo.rect().center()), logo.pixelColor(0, 0));

    EXPECT_EQ(about.LblProductName->LabelStyle(), lsRaisedShadow);
    EXPECT_FALSE(about.LblProductName->AutoSize());
    for (TZQVUrlLabel* link : {about.LblUrlHomePage, about.LblUrlEMail}) {
        EXPECT_EQ(link->Cursor(), crZQVHandPoint);
        EXPECT_EQ(link->Font()->Color(), TColor(clBlue));
        EXPECT_EQ(link->Font()->Style(), TFontStyles(fsUnderline));
    }
    EXPECT_EQ(about.LblUrlHomePage->Caption(), HomePage);
    // With no URL of its own the link opens its caption. The mail link needs one, because its
    // caption is a bare address without a scheme.
    EXPECT_EQ(about.LblUrlHomePage->URL(), "");
    EXPECT_EQ(about.LblUrlEMail->Caption(), MailAddress);
    EXPECT_EQ(about.LblUrlEMail->URL(), "mailto:" + MailAddress);
    // OK answers both Enter and Esc, which is why closing with Esc gives mrOk and not mrCancel.
    EXPECT_TRUE(about.BtnOk->Default());
    EXPECT_TRUE(about.BtnOk->Cancel());
    EXPECT_EQ(about.BtnOk->ModalResult(), mrOk);
}

// One state of the font list and the fonts expected from it. The form and the links have separate
// columns because they differ where Tahoma is missing: -10 for the form, -11 for the links. Eight
// points at 96 pixels per inch is 8 * 96 / 72 = 10.67, rounded to 11.
struct TFontCase
{
    const char* TahomaListedAs; // null: not installed
    const char* FormFont;
    int FormHeight;
    const char* LinkFont;
    int LinkHeight;
};

class Fonts : public AboutTest, public ::testing::WithParamInterface<TFontCase>
{
};

TEST_P(Fonts, AreTahomaEightWhereItIsInstalledAndTheDescriptionsOtherwise)
{
    const TFontCase& row = GetParam();
    const TTahoma tahoma(row.TahomaListedAs);
    TFrmAbout about(&Form());
    EXPECT_EQ(about.Font()->Name(), row.FormFont);
    EXPECT_EQ(about.Font()->Height(), row.FormHeight);
    // These controls are expected to have the form's font in every row, whether or not it was
    // switched.
    for (TControl* control : std::initializer_list<TControl*>{
             about.LblVersion, about.LblCopyright, about.LblHomePage, about.LblEMail, about.BtnOk}) {
        EXPECT_EQ(control->Font()->Name(), row.FormFont) << control->Name().toStdString();
        EXPECT_EQ(control->Font()->Height(), row.FormHeight) << control->Name().toStdString();
    }
    // The switch may change the name of a link's font, but must leave its colour and underline
    // alone.
    for (TZQVUrlLabel* link : {about.LblUrlHomePage, about.LblUrlEMail}) {
        EXPECT_EQ(link->Font()->Name(), row.LinkFont);
        EXPECT_EQ(link->Font()->Height(), row.LinkHeight);
        EXPECT_EQ(link->Font()->Color(), TColor(clBlue));
        EXPECT_EQ(link->Font()->Style(), TFontStyles(fsUnderline));
        EXPECT_EQ(link->UnvisitedColor(), TColor(clBlue));
    }
    // The product name keeps its own font.
    const TFont& product = *about.LblProductName->Font();
    EXPECT_EQ(product.Name(), "Times New Roman");
    EXPECT_EQ(product.Height(), -25);
    EXPECT_EQ(product.Style(), TFontStyles(fsBold));
    EXPECT_EQ(product.Color(), TColor(clNavy));
}

// The second row shows that the installed name is matched without regard to case, while the font
// is still asked for as "Tahoma". The third row is the window without the switch.
INSTANTIATE_TEST_SUITE_P(About, Fonts,
                         ::testing::Values(TFontCase{"Tahoma", "Tahoma", -11, "Tahoma", -11},
                                           TFontCase{"TAHOMA", "Tahoma", -11, "Tahoma", -11},
                                           TFontCase{nullptr, "MS Sans Serif", -10, "MS Sans Serif", -11}),
                         CaseTables::CaseName());

TEST_F(AboutTest, EachPressOfAboutOpensAFreshModalWindowThatIsFreedWhenItCloses)
{
    const TShellRecorder shell;
    // A QPointer turns null when its object is destroyed, so the test can tell that a window was
    // freed without touching freed memory.
    QList<QPointer<TFrmAbout>> shown;
    QList<TColor> mailColours;
    // Runs while the window is modal, inside the call to Click below. A failed ASSERT leaves only
    // this lambda, not the test.
    const auto visit = [&](QWidget* modal) {
        auto* about = qobject_cast<TFrmAbout*>(modal);
        // Added before the check, so that the count after each press includes this visit even if
        // the cast failed.
        shown << about;
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->parentWidget(), &Form());
        EXPECT_EQ(about->windowModality(), Qt::ApplicationModal);
        // A link opened turns navy and the window stays open.
        mailColours << about->LblUrlEMail->Font()->Color();
        QTest::mouseClick(about->LblUrlEMail, Qt::LeftButton, {}, QPoint(3, 3));
        mailColours << about->LblUrlEMail->Font()->Color();
        EXPECT_TRUE(about->isVisible());
        // Closes the window, which lets Click return to the loop below.
        QTest::keyClick(about, Qt::Key_Escape);
    };
    for (int press = 0; press < 2; ++press) {
        // Has to come before the click, because Click does not return until the modal window has
        // closed.
        WhenModal(visit);
        Click(Form().BtnAbout);
        ASSERT_EQ(shown.size(), press + 1);
        EXPECT_TRUE(shown.last().isNull()) << "the window is freed";
    }
    // The second blue is the proof of a fresh window: one kept from the first press would start
    // out navy.
    EXPECT_THAT(mailColours, ElementsAre(TColor(clBlue), TColor(clNavy), TColor(clBlue), TColor(clNavy)));
    EXPECT_THAT(shell.Opened, ElementsAre("mailto:" + MailAddress, "mailto:" + MailAddress));
}

struct TCloseCase
{
    const char* Name;
    // Is handed the modal window and must close it, or ShowModal would not return.
    std::function<void(QWidget*)> Close;
    int Result;
};

class Closing : public AboutTest, public ::testing::WithParamInterface<TCloseCase>
{
};

TEST_P(Closing, EndsTheModalLoopWithItsResult)
{
    // The test owns this window, so closing it may only hide it; its visibility is still read
    // after ShowModal returns.
    TFrmAbout about(&Form());
    WhenModal(GetParam().Close);
    EXPECT_EQ(about.ShowModal(), GetParam().Result);
    EXPECT_FALSE(about.isVisible());
}

// Enter, Esc and a click all go through BtnOk and give its result. The close box goes round the
// button, hence mrCancel.
INSTANTIATE_TEST_SUITE_P(
    About, Closing,
    ::testing::Values(TCloseCase{"Enter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }, mrOk},
                      TCloseCase{"Esc", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }, mrOk},
                      TCloseCase{"Ok",
                                 [](QWidget* w) {
                                     QTest::mouseClick(w->findChild<QWidget*>("BtnOk"), Qt::LeftButton);
                                 },
                                 mrOk},
                      TCloseCase{"CloseBox", [](QWidget* w) { w->close(); }, mrCancel}),
    CaseTables::CaseName());

TEST_F(AboutTest, TheWebLinkOpensItsCaptionAndTheMailLinkItsUrl)
{
    const TShellRecorder shell;
    TFrmAbout about(&Form());
    // Shown without a modal loop, so the test can click the links directly from its own code.
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    QTest::mouseClick(about.LblUrlHomePage, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseClick(about.LblUrlEMail, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_THAT(shell.Opened, ElementsAre(HomePage, "mailto:" + MailAddress));
}

// Without the mouse, through the press action a screen reader offers: the action returns at once, and the
// link then opens as a click opens it (OnClick first), turns visited and is heard so.
TEST_F(AboutTest, ThePressActionOpensALinkAsAClickDoes)
{
    const TShellRecorder shell;
    TFrmAbout about(&Form());
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    int clicks = 0;
    // Finding nothing opened yet inside the handler is what proves that OnClick comes before the
    // link opens.
    about.LblUrlEMail->SetOnClick([&clicks, &shell](TObject*) {
        EXPECT_TRUE(shell.Opened.isEmpty());
        ++clicks;
    });
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(about.LblUrlEMail);
    ASSERT_NE(link, nullptr);
    // "Traversed" is the accessible state of a visited link; it is read before and after to see it
    // change.
    EXPECT_FALSE(link->state().traversed);
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Still nothing right after the call: the action has only asked for the click, which comes
    // later from the event loop.
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(shell.Opened.isEmpty());

    // Waiting also processes events, and without that the postponed click would not arrive.
    EXPECT_TRUE(QTest::qWaitFor([&shell] { return !shell.Opened.isEmpty(); }));
    EXPECT_EQ(clicks, 1);
    EXPECT_THAT(shell.Opened, ElementsAre("mailto:" + MailAddress));
    EXPECT_TRUE(link->state().traversed);
    EXPECT_EQ(about.LblUrlEMail->Font()->Color(), clNavy);
}

// A message the press action leads to is shown after the action has returned: the assistive tool that
// asked is never held up by a box.
TEST_F(AboutTest, ThePressActionReturnsBeforeAMessageItLeadsTo)
{
    // No shell recorder stands in here, so the address finds no program to open it, and that
    // failure brings the message.
    TFrmAbout about(&Form());
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    // In place before the action, so that the box is caught whenever it appears.
    TMessageBoxes boxes;
    QAccessible::queryAccessibleInterface(about.LblUrlHomePage)
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(boxes.Shown.isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&boxes] { return !boxes.Shown.isEmpty(); }));
    EXPECT_EQ(boxes.Messages().size(), 1);
}

// The window opens with OK focused, so that Enter closes it; Tab then reaches both links, each showing its
// focus rectangle, and Enter and Space open the focused one.
TEST_F(AboutTest, TheLinksTakeTheFocusWithTabAndOpenWithEnterOrSpace)
{
    const TShellRecorder shell;
    // Filled in while the window is open and checked after it has closed, when its controls can no
    // longer be asked.
    QString focusedFirst;
    QStringList reached;
    QImage focused;
    QImage focusedLook;
    WhenModal([&](QWidget* modal) {
        auto& about = *qobject_cast<TFrmAbout*>(modal);
        focusedFirst = about.focusWidget() ? about.focusWidget()->objectName() : QString();
        // Both pictures get the same format, since QImage counts images of different formats as
        // unequal.
        const auto picture = [](QWidget* w) {
            return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        // The dotted focus rectangle around the link, as the library's controls draw theirs.
        focusedLook = picture(about.LblUrlHomePage);
        {
            // The inner block ends the painter before the picture is used again.
            QPainter painter(&focusedLook);
            DrawFocusRect(painter, about.LblUrlHomePage->ClientRect());
        }
        // Three presses go once round: from OK to the home page, to the mail address and back to
        // OK. The picture is taken after the first, when the home page link has the focus.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(about.focusWidget(), Qt::Key_Tab);
            reached << about.focusWidget()->objectName();
            if (i == 0)
                focused = picture(about.LblUrlHomePage);
        }
        // The loop left the focus on OK, so each link is focused by hand before its key is
        // pressed.
        about.LblUrlHomePage->setFocus();
        QTest::keyClick(about.LblUrlHomePage, Qt::Key_Return);
        about.LblUrlEMail->setFocus();
        QTest::keyClick(about.LblUrlEMail, Qt::Key_Space);
        EXPECT_TRUE(about.isVisible()) << "Enter on a link opens it rather than pressing OK";
        QTest::keyClick(&about, Qt::Key_Escape);
    });
    Click(Form().BtnAbout);

    EXPECT_EQ(focusedFirst, "BtnOk");
    EXPECT_THAT(reached, ElementsAre("LblUrlHomePage", "LblUrlEMail", "BtnOk"));
    EXPECT_EQ(focused, focusedLook);
    EXPECT_THAT(shell.Opened, ElementsAre(HomePage, "mailto:" + MailAddress));
}

// A desktop with no program for the address says so, and the link stays visited.
TEST_F(AboutTest, ALinkNoProgramOpensSaysSo)
{
    TFrmAbout about(&Form());
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    TMessageBoxes boxes;
    QTest::mouseClick(about.LblUrlHomePage, Qt::LeftButton, {}, QPoint(3, 3));
    // Gives the message time to appear, and a second one too, which the count below would then
    // reveal.
    QTest::qWait(50);

    ASSERT_EQ(boxes.Messages().size(), 1);
    EXPECT_EQ(boxes.Messages()[0].Text, "Cannot open " + HomePage + ": no program of this desktop opens it.");
    // The link turns visited on the attempt, whether or not anything opened.
    EXPECT_EQ(about.LblUrlHomePage->Font()->Color(), clNavy);
}

} // namespace

#include "AboutTest.moc"
