// The hyperlink label: its colours through press, leave, re-entry and release driven by real mouse
// events, the targets it hands to the shell, the colour invariant both ways, and a label without a
// parent form.
#include "controls/ZQVUrl.h"
#include "controls/ZQVCursors.h"
#include "platform/gui/Form.h"
#include "platform/gui/FormReader.h"
#include "platform/runtime/Exceptions.h"
#include "tests/support/CaseTables.h"

#include <QDesktopServices>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace {

using CaseTables::operator<<;

// Stands in for the desktop: records every target the shell is asked to open.
class TShellRecorder : public QObject
{
    Q_OBJECT

public:
    // setUrlHandler calls Open by name through the meta-object, so Open has to stay a slot with
    // that exact name. Schemes is declared last but is still initialised before this body runs. A
    // target with a scheme outside the list would not be recorded here.
    TShellRecorder()
    {
        for (const QString& scheme : Schemes)
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    // URL handlers belong to the whole process, one for each scheme, so they are taken back before
    // the recorder goes. Two recorders alive at once would compete: the later one takes over the
    // schemes.
    ~TShellRecorder() override
    {
        for (const QString& scheme : Schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }

    // Targets in the order they were opened, repeats included, so a test can check the count as
    // well as the text.
    QStringList opened;

public slots:
    void Open(const QUrl& url) { opened << url.toString(); }

private:
    const QStringList Schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                              QStringLiteral("file")};
};

// The colours a new label starts with: Blue until it is visited, Red while it is pressed, Navy
// once visited. The sequence table below is written in them.
const TColor Blue = clBlue, Red = clRed, Navy = clNavy;

// A link in a shown form, pressed and released through the window as the pointer would.
class UrlLabel : public ::testing::Test
{
protected:
    // The window is exposed before any pointer event because windowHandle() is null until the
    // native window exists. URL stays unset, so a click opens the caption. A failed wait ends
    // SetUp with a fatal failure, and the test body is then not run.
    void SetUp() override
    {
        window.resize(300, 80);
        label = new TZQVUrlLabel(&window);
        label->SetName(QStringLiteral("LblUrlHomePage"));
        label->SetCaption(QStringLiteral("https://example.org/"));
        label->move(40, 20);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The point is relative to the label at (40, 20), so it is (10, 50) in the window.
        // Starting outside makes the first move onto the label a real entry.
        Move({-30, 30}); // the pointer starts outside the label
    }

    // Tests give points in label coordinates while the events go to the window. With the label at
    // (40, 20), Inside {3, 3} becomes (43, 23) and Off {-20, 3} becomes (20, 23), which is still
    // within the window.
    QPoint InWindow(QPoint p) const { return label->mapTo(&window, p); }
    // The event goes to the native window, not to the label, so Qt itself finds the widget under
    // the pointer and keeps sending it the mouse until the release. That is how a release outside
    // still reaches the label.
    void Press(Qt::MouseButton button, QPoint p = Inside)
    {
        QTest::mousePress(window.windowHandle(), button, {}, InWindow(p));
    }
    void Release(Qt::MouseButton button, QPoint p = Inside)
    {
        QTest::mouseRelease(window.windowHandle(), button, {}, InWindow(p));
    }
    void Move(QPoint p) { QTest::mouseMove(window.windowHandle(), InWindow(p)); }
    void Click(Qt::MouseButton button = Qt::LeftButton)
    {
        Press(button);
        Release(button);
    }

    static constexpr QPoint Inside{3, 3};
    static constexpr QPoint Off{-20, 3};

    // Members are destroyed in reverse order, so the window and its label go first and the
    // recorder outlives them. The window owns the label as its Qt child; the pointer only refers
    // to it.
    TShellRecorder shell;
    TForm window;
    TZQVUrlLabel* label = nullptr;
};

TEST_F(UrlLabel, NewLabelIsABlueUnderlinedLinkWithTheHandCursor)
{
    EXPECT_EQ(label->Font()->Color(), clBlue);
    EXPECT_EQ(label->Font()->Style(), TFontStyles(fsUnderline));
    EXPECT_FALSE(label->ParentFont());
    EXPECT_EQ(label->UnvisitedColor(), clBlue);
    EXPECT_EQ(label->ActivatedColor(), clRed);
    EXPECT_EQ(label->VisitedColor(), clNavy);
    EXPECT_EQ(label->Cursor(), crZQVHandPoint);
    EXPECT_TRUE(label->URL().isEmpty());
}

// Registration comes first, so the second label is built when the number already has its picture.
// Being a local child of the window, it is destroyed before the window and takes itself off the
// list of children.
TEST_F(UrlLabel, ShowsTheRegisteredHandCursor)
{
    RegisterZQVCursors();
    TZQVUrlLabel link(&window);
    EXPECT_EQ(link.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(link.cursor().hotSpot(), QPoint(6, 0));
}

// ---- the state machine

enum TAction { Down, MoveOff, MoveOn, Up };
enum TWhere { In, Outside, AtWidth, AtHeight, BeforeLeft, AboveTop, PastWidth };

// Where and Button count only for Down and Up; the two moves go to fixed points. Their defaults
// let a plain left press or release inside be written as {Down, Red}.
struct TStep
{
    TAction Action;
    TColor Shown; // the font colour afterwards
    TWhere Where = In;
    Qt::MouseButton Button = Qt::LeftButton;
};

struct TSequenceCase
{
    const char* Name;
    std::vector<TStep> Steps;
    int Openings;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one UrlLabel already has.
class UrlLabelSequence : public UrlLabel, public ::testing::WithParamInterface<TSequenceCase>
{
protected:
    // The edge points are taken from the label's size at the time of the step, so they hold
    // whatever size the font gives it. For a width of 100, AtWidth is x = 100 and PastWidth is x =
    // 101.
    QPoint PointAt(TWhere where) const
    {
        switch (where) {
        case In:
            return Inside;
        case Outside:
            return Off;
        case AtWidth:
            return {label->Width(), 3};
        case AtHeight:
            return {3, label->Height()};
        case BeforeLeft:
            return {-1, 3};
        case AboveTop:
            return {3, -1};
        case PastWidth:
            return {label->Width() + 1, 3};
        }
        return {};
    }
};

// The colour is checked after each step, with steps counted from 0 in the failure message. The
// opened targets are compared once at the end with a list of Openings copies of the caption, so 0
// means an empty list.
TEST_P(UrlLabelSequence, ShowsTheStateColourAndOpensOnAReleaseInside)
{
    int step = 0;
    for (const TStep& s : GetParam().Steps) {
        switch (s.Action) {
        case Down:
            Press(s.Button, PointAt(s.Where));
            break;
        case MoveOff:
            Move(Off);
            break;
        case MoveOn:
            Move(Inside);
            break;
        case Up:
            Release(s.Button, PointAt(s.Where));
            break;
        }
        EXPECT_EQ(label->Font()->Color(), s.Shown) << "after step " << step;
        ++step;
    }
    EXPECT_EQ(shell.opened, QStringList(GetParam().Openings, QStringLiteral("https://example.org/")));
}

// Leaving during a press brings back the colour of the current state, Blue before a visit and Navy
// after one, and coming back gives Red again. The edge rows have no move between press and
// release, so the release point decides. In a label 100 wide the pixels run from 0 to 99, yet a
// release at 100 still opens and one at 101 does not. Right and middle buttons act like the left.
INSTANTIATE_TEST_SUITE_P(
    Sequences, UrlLabelSequence,
    ::testing::Values(
        TSequenceCase{"Click", {{Down, Red}, {Up, Navy}}, 1},
        TSequenceCase{"MoveOffAndReleaseOff", {{Down, Red}, {MoveOff, Blue}, {Up, Blue, Outside}}, 0},
        TSequenceCase{"MoveOffAndBackOn", {{Down, Red}, {MoveOff, Blue}, {MoveOn, Red}, {Up, Navy}}, 1},
        TSequenceCase{"SecondClickOpensAgain", {{Down, Red}, {Up, Navy}, {Down, Red}, {Up, Navy}}, 2},
        TSequenceCase{"VisitedMoveOffAndReleaseOff",
                      {{Down, Red}, {Up, Navy}, {Down, Red}, {MoveOff, Navy}, {Up, Navy, Outside}},
                      1},
        TSequenceCase{"RightButton", {{Down, Red, In, Qt::RightButton}, {Up, Navy, In, Qt::RightButton}}, 1},
        TSequenceCase{
            "MiddleButton", {{Down, Red, In, Qt::MiddleButton}, {Up, Navy, In, Qt::MiddleButton}}, 1},
        // Both far edges count as inside.
        TSequenceCase{"ReleaseAtWidth", {{Down, Red}, {Up, Navy, AtWidth}}, 1},
        TSequenceCase{"ReleaseAtHeight", {{Down, Red}, {Up, Navy, AtHeight}}, 1},
        TSequenceCase{"ReleasePastWidth", {{Down, Red}, {Up, Blue, PastWidth}}, 0},
        TSequenceCase{"ReleaseBeforeLeft", {{Down, Red}, {Up, Blue, BeforeLeft}}, 0},
        TSequenceCase{"ReleaseAboveTop", {{Down, Red}, {Up, Blue, AboveTop}}, 0}),
    CaseTables::CaseName());

// The state has no getter used here, so it is read through the font: a colour set on the font
// lands in the colour of the current state. Green arriving in UnvisitedColor shows that the
// release outside did not count as a visit.
TEST_F(UrlLabel, StaysUnvisitedAfterAReleaseOutside)
{
    Press(Qt::LeftButton);
    Release(Qt::LeftButton, Off);
    label->Font()->SetColor(clGreen);
    EXPECT_EQ(label->UnvisitedColor(), clGreen);
    EXPECT_EQ(label->VisitedColor(), clNavy);
}

// Each handler checks the colour the label had before the event: leave still sees Red, enter sees
// Blue because leaving restored it, and up sees Red again. The click handler runs before the up
// handler, and the target is opened after both.
TEST_F(UrlLabel, HandlersRunBeforeTheLabelReacts)
{
    std::vector<std::string> calls;
    label->SetOnMouseDown([&](TObject*, TMouseButton, TShiftState, int, int) {
        EXPECT_EQ(label->Font()->Color(), clBlue);
        calls.push_back("down");
    });
    label->SetOnMouseLeave([&](TObject*) {
        EXPECT_EQ(label->Font()->Color(), clRed);
        calls.push_back("leave");
    });
    label->SetOnMouseEnter([&](TObject*) {
        EXPECT_EQ(label->Font()->Color(), clBlue);
        calls.push_back("enter");
    });
    label->SetOnClick([&](TObject*) {
        EXPECT_TRUE(shell.opened.isEmpty());
        calls.push_back("click");
    });
    label->SetOnMouseUp([&](TObject*, TMouseButton, TShiftState, int, int) {
        EXPECT_EQ(label->Font()->Color(), clRed);
        EXPECT_TRUE(shell.opened.isEmpty());
        calls.push_back("up");
    });
    Move(Inside);
    // The first move onto the label has already recorded an "enter", which is not part of the
    // sequence under test.
    calls.clear();
    Press(Qt::LeftButton);
    Move(Off);
    Move(Inside);
    Release(Qt::LeftButton);
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "leave", "enter", "click", "up"}));
    EXPECT_EQ(shell.opened.size(), 1);
}

// ---- targets

struct TTargetCase
{
    const char* Url;
    const char* Caption;
    const char* Opened;
};

class UrlLabelTarget : public UrlLabel, public ::testing::WithParamInterface<TTargetCase>
{
};

// With a URL set the caption plays no part, as in the row with "Write to us". A caption used as
// the target goes out whole, with the ampersand of "a&b" still in it.
TEST_P(UrlLabelTarget, OpensTheUrlOrElseTheCaptionAsStored)
{
    label->SetURL(QString::fromLatin1(GetParam().Url));
    label->SetCaption(QString::fromLatin1(GetParam().Caption));
    Click();
    EXPECT_EQ(shell.opened, QStringList{QString::fromLatin1(GetParam().Opened)});
}

INSTANTIATE_TEST_SUITE_P(
    Targets, UrlLabelTarget,
    ::testing::Values(TTargetCase{"", "https://example.org/home", "https://example.org/home"},
                      TTargetCase{"mailto:someone@example.org", "someone@example.org",
                                  "mailto:someone@example.org"},
                      TTargetCase{"https://example.org/", "Write to us", "https://example.org/"},
                      TTargetCase{"", "https://example.org/a&b", "https://example.org/a&b"}),
    CaseTables::CaseName());

// ---- the colour invariant

TEST_F(UrlLabel, FontColourGoesIntoTheColourOfTheState)
{
    label->Font()->SetColor(clGreen);
    EXPECT_EQ(label->UnvisitedColor(), clGreen);
    EXPECT_EQ(label->VisitedColor(), clNavy);

    // The click makes the label visited, so the same call on the font now changes VisitedColor and
    // leaves the green in UnvisitedColor alone.
    Click();
    EXPECT_EQ(label->Font()->Color(), clNavy);
    label->Font()->SetColor(clOlive);
    EXPECT_EQ(label->VisitedColor(), clOlive);
    EXPECT_EQ(label->UnvisitedColor(), clGreen);
}

// The opposite direction to the test above: setting the colour of the current state changes the
// font without waiting for a mouse event.
TEST_F(UrlLabel, ColourOfTheStateShowsAtOnce)
{
    label->SetUnvisitedColor(clMaroon);
    EXPECT_EQ(label->Font()->Color(), clMaroon);
    EXPECT_EQ(label->UnvisitedColor(), clMaroon);

    Click();
    label->SetVisitedColor(clTeal);
    EXPECT_EQ(label->Font()->Color(), clTeal);
    EXPECT_EQ(label->VisitedColor(), clTeal);
}

// A colour set for the state the label is not in is stored without touching the font. Purple
// appears only once the click makes the label visited, and Maroon, set after that, stays hidden.
TEST_F(UrlLabel, ColourOfTheOtherStateWaitsForIt)
{
    label->SetVisitedColor(clPurple);
    EXPECT_EQ(label->Font()->Color(), clBlue);
    EXPECT_EQ(label->VisitedColor(), clPurple);
    Click();
    EXPECT_EQ(label->Font()->Color(), clPurple);

    label->SetUnvisitedColor(clMaroon);
    EXPECT_EQ(label->Font()->Color(), clPurple);
    EXPECT_EQ(label->UnvisitedColor(), clMaroon);
}

TEST_F(UrlLabel, ActivatedColourShowsFromTheNextPress)
{
    label->SetActivatedColor(clLime);
    EXPECT_EQ(label->Font()->Color(), clBlue);
    Press(Qt::LeftButton);
    EXPECT_EQ(label->Font()->Color(), clLime);
    // Ends the press without opening anything.
    Release(Qt::LeftButton, Off);
}

// While a press is under way the font shows the activated colour, which is no state's colour.
TEST_F(UrlLabel, PressedColourIsNotStored)
{
    // Green reaches the font but no stored colour, so the release outside brings back the Blue
    // kept in UnvisitedColor.
    Press(Qt::LeftButton);
    label->Font()->SetColor(clGreen);
    EXPECT_EQ(label->UnvisitedColor(), clBlue);
    Release(Qt::LeftButton, Off);
    EXPECT_EQ(label->Font()->Color(), clBlue);
}

// Here the state's own setter is used, not the font, so Maroon is stored while Red stays on show.
// Leaving the label then shows the stored colour, even before the button is released.
TEST_F(UrlLabel, StateColourSetDuringAPressIsKeptAndShownAfterIt)
{
    Press(Qt::LeftButton);
    label->SetUnvisitedColor(clMaroon);
    EXPECT_EQ(label->UnvisitedColor(), clMaroon);
    EXPECT_EQ(label->Font()->Color(), clRed);
    Move(Off);
    EXPECT_EQ(label->Font()->Color(), clMaroon);
    Release(Qt::LeftButton, Off);
    EXPECT_EQ(label->Font()->Color(), clMaroon);
}

// setProperty returns true only for a property the class declares; an unknown name would become a
// dynamic property and return false. The style is given by its enumerator's name. Green shows in
// the font at once because a new label is unvisited.
TEST(UrlLabelProperties, ByName)
{
    TZQVUrlLabel label;
    EXPECT_TRUE(label.setProperty("URL", QStringLiteral("mailto:someone@example.org")));
    EXPECT_TRUE(label.setProperty("UnvisitedColor", int(clGreen)));
    EXPECT_TRUE(label.setProperty("ActivatedColor", int(clYellow)));
    EXPECT_TRUE(label.setProperty("VisitedColor", int(clPurple)));
    EXPECT_TRUE(label.setProperty("LabelStyle", QStringLiteral("lsShadow")));
    EXPECT_EQ(label.URL(), QStringLiteral("mailto:someone@example.org"));
    EXPECT_EQ(label.Font()->Color(), clGreen);
    EXPECT_EQ(label.ActivatedColor(), clYellow);
    EXPECT_EQ(label.VisitedColor(), clPurple);
    EXPECT_EQ(label.LabelStyle(), lsShadow);
}

} // namespace

class TLinkForm : public TForm
{
    Q_OBJECT

public:
    // The description is read during construction, so the child controls can be found as soon as
    // the form exists, and an exception from reading leaves through the constructor.
    explicit TLinkForm(const QString& description) { ReadForm(QStringLiteral("TLINKFORM"), description); }
};

namespace {

// The mail link of the About window, with a colour of its own in the description.
TEST(UrlLabelProperties, ReadFromAFormDescriptionAndOpenedByAClick)
{
    // Both registrations have to come before the form is built, since its constructor already
    // reads the class name and the cursor name from the description.
    RegisterZQVCursors();
    RegisterClass<TZQVUrlLabel>();
    TShellRecorder shell;
    TLinkForm form(QStringLiteral(R"(object F: TLinkForm
  ClientWidth = 322
  ClientHeight = 195
  object LblUrlEMail: TZQVUrlLabel
    Left = 145
    Top = 121
    Width = 100
    Height = 13
    Cursor = crZQVHandPoint
    Caption = 'someone@example.org'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clGreen
    Font.Height = -11
    Font.Name = 'MS Sans Serif'
    Font.Style = [fsUnderline]
    ParentFont = False
    URL = 'mailto:someone@example.org'
    VisitedColor = clPurple
  end
end)"));
    auto* link = form.findChild<TZQVUrlLabel*>(QStringLiteral("LblUrlEMail"));
    ASSERT_TRUE(link);
    // The description sets only Font.Color, not UnvisitedColor; the label is unvisited, so the
    // green goes into that state's colour.
    EXPECT_EQ(link->UnvisitedColor(), clGreen);
    EXPECT_EQ(link->VisitedColor(), clPurple);
    EXPECT_EQ(link->Cursor(), crZQVHandPoint);
    EXPECT_EQ(link->URL(), QStringLiteral("mailto:someone@example.org"));

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QPoint inside = link->mapTo(&form, QPoint(3, 3));
    QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, inside);
    QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, inside);
    // The caption is the bare address, so the mailto: prefix shows that the target came from URL.
    EXPECT_EQ(shell.opened, QStringList{QStringLiteral("mailto:someone@example.org")});
    EXPECT_EQ(link->Font()->Color(), clPurple);
}

// ---- a label without a window

class TExposedUrlLabel : public TZQVUrlLabel
{
public:
    using TZQVUrlLabel::MouseDown;
    using TZQVUrlLabel::MouseUp;
};

// Opening needs the parent form: a label standing alone, or in a widget that is no form, has none.
TEST(UrlLabelWithoutForm, RaisesAndOpensNothing)
{
    QWidget plainWindow;
    // The cast gives both list elements the type QWidget*; with a bare nullptr the list's type
    // could not be deduced.
    for (QWidget* parent : {static_cast<QWidget*>(nullptr), &plainWindow}) {
        SCOPED_TRACE(parent ? "in a plain widget" : "standing alone");
        TShellRecorder shell;
        // The unique_ptr deletes the label at the end of each round, which also removes it from
        // plainWindow, so the parent never deletes it a second time.
        const auto label = std::make_unique<TExposedUrlLabel>();
        label->setParent(parent);
        label->SetName(QStringLiteral("LblLink"));
        label->SetCaption(QStringLiteral("https://example.org/"));
        // The handlers are called directly, because no window is shown here that could deliver
        // pointer events.
        label->MouseDown(mbLeft, {}, 2, 2);
        try {
            label->MouseUp(mbLeft, {}, 2, 2);
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidOperation& e) {
            EXPECT_STREQ(e.what(), "Control 'LblLink' has no parent window");
        }
        EXPECT_TRUE(shell.opened.isEmpty());
        // The press is over all the same: a font change is a state colour again.
        label->Font()->SetColor(clGreen);
        // A font colour set during a press would not be stored, so Green arriving in VisitedColor
        // shows two things: the press has ended, and the label became visited although opening
        // raised an exception.
        EXPECT_EQ(label->VisitedColor(), clGreen);
    }
}

} // namespace

#include "ZQVUrlTest.moc"
