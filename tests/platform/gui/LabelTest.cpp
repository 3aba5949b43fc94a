// The classic label: accelerator and focus control, sizing to the caption, alignment, layout,
// background and transparency, the disabled look and clicks.
#include "platform/gui/Label.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/FormReader.h"
#include "tests/support/Pictures.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <memory>
#include <set>
#include <utility>

using namespace Pictures;

namespace {

// With DT_CALCRECT, DrawText draws nothing: it sizes the rectangle passed to it, whose Width and
// Height the tests take as expected values. The width given matters as the limit for wrapping with
// DT_WORDBREAK; a single line starts from 0 and is widened to its text.
TRect Measure(const TFont& font, const QString& text, unsigned flags, int width = 0)
{
    TCanvas canvas;
    canvas.SetFont(font);
    TRect rect{0, 0, width, 0};
    DrawText(canvas, text, rect, DT_CALCRECT | flags);
    return rect;
}

// AutoSize goes off before the bounds and the caption are set, so the label keeps the given size
// whatever the text. The fixed font and the white fill keep text metrics and background pixels the
// same for every test that compares pictures.
std::unique_ptr<TLabel> MakeLabel(const QString& caption, int width = 80, int height = 20)
{
    auto label = std::make_unique<TLabel>();
    label->SetAutoSize(false);
    label->SetBounds(0, 0, width, height);
    label->Font()->SetName(QStringLiteral("DejaVu Sans"));
    label->SetColor(clWhite);
    label->SetCaption(caption);
    return label;
}

// ---- accelerator and focus control

struct TAccelCase
{
    const char* Caption;
    bool ShowAccelChar;
    Qt::Key Key;
    // Whether Alt with Key must reach the focus control; false cases check that the focus stays
    // where it was.
    bool FocusMoves;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TAccelCase. The cast works because Qt's letter keys have the codes of the capital letters,
// Qt::Key_D being 'D'.
void PrintTo(const TAccelCase& c, std::ostream* os)
{
    *os << '"' << c.Caption << "\" ShowAccelChar " << c.ShowAccelChar << " key " << char(c.Key);
}

class LabelAccelerator : public ::testing::TestWithParam<TAccelCase>
{
};

TEST_P(LabelAccelerator, MovesTheFocusToTheFocusControl)
{
    const TAccelCase& c = GetParam();
    // The caption both before and after the focus control is set: QLabel follows either way.
    for (bool captionFirst : {true, false}) {
        // A new window for each pass, so nothing of the first order of calls carries over to the
        // second. It owns the three widgets and deletes them at the end of the pass.
        QWidget window;
        window.resize(200, 80);
        auto* first = new QLineEdit(&window);
        auto* label = new TLabel(&window);
        auto* target = new QLineEdit(&window);
        target->move(0, 40);
        label->move(100, 0);
        label->SetShowAccelChar(c.ShowAccelChar);
        if (captionFirst)
            label->SetCaption(QString::fromLatin1(c.Caption));
        // setProperty returns false for a name the class does not declare, so this also proves
        // that FocusControl is a declared Qt property that accepts a QWidget pointer.
        ASSERT_TRUE(label->setProperty("FocusControl", QVariant::fromValue<QWidget*>(target)));
        EXPECT_EQ(label->FocusControl(), target);
        if (!captionFirst)
            label->SetCaption(QString::fromLatin1(c.Caption));
        window.show();
        QApplication::setActiveWindow(&window);
        // Qt delivers shortcuts and reports hasFocus only in the active window, so the test cannot
        // go on before activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        ASSERT_TRUE(first->hasFocus());

        // The key goes to the focused edit, not to the label: the window's shortcut handling has
        // to find the label and pass the focus on.
        QTest::keyClick(first, c.Key, Qt::AltModifier);
        EXPECT_EQ(target->hasFocus(), c.FocusMoves) << "caption first " << captionFirst;
    }
}

// Alt+F on "File &types:" fails because only the letter after the ampersand counts, not the first
// one. With ShowAccelChar off the ampersand is plain text and gives no accelerator. In "Fish &&
// &Chips" the doubled ampersand stands for one literal sign, so C is the accelerator.
INSTANTIATE_TEST_SUITE_P(Captions, LabelAccelerator,
                         ::testing::Values(TAccelCase{"&Directories:", true, Qt::Key_D, true},
                                           TAccelCase{"File &types:", true, Qt::Key_T, true},
                                           TAccelCase{"File &types:", true, Qt::Key_F, false},
                                           TAccelCase{"&Directories:", false, Qt::Key_D, false},
                                           TAccelCase{"Fish && &Chips", true, Qt::Key_C, true}));

} // namespace

class TAccelForm : public TForm
{
    Q_OBJECT

public:
    explicit TAccelForm(const QString& description) { ReadForm(QStringLiteral("TACCELFORM"), description); }
};

namespace {

// The focus control named in a form description before the control itself is read.
TEST(LabelAccelerators, WorkAsAFormDescriptionSetsThemUp)
{
    // The description names its child classes only as text, so they are registered before the form
    // is built and reads it.
    RegisterClasses<TLabel, TEdit>();
    TAccelForm form(QStringLiteral(R"(object F: TAccelForm
  ClientWidth = 300
  ClientHeight = 100
  object LblDirectories: TLabel
    Left = 25
    Top = 66
    Width = 133
    Height = 13
    AutoSize = False
    Caption = '&Directories:'
    FocusControl = EdtTarget
  end
  object EdtFirst: TEdit
    Left = 8
  end
  object EdtTarget: TEdit
    Left = 8
    Top = 30
  end
end)"));
    auto* label = form.findChild<TLabel*>(QStringLiteral("LblDirectories"));
    auto* first = form.findChild<TEdit*>(QStringLiteral("EdtFirst"));
    auto* target = form.findChild<TEdit*>(QStringLiteral("EdtTarget"));
    ASSERT_TRUE(label && first && target);
    EXPECT_EQ(label->FocusControl(), target);
    // The caption must not resize the label, since the description turns AutoSize off: its own 133
    // x 13 stays.
    EXPECT_EQ(label->geometry(), QRect(25, 66, 133, 13));
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    first->setFocus();
    QTest::keyClick(first, Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(target->hasFocus());
}

// ---- sizing

struct TSizeCase
{
    const char* Caption;
    bool ShowAccelChar;
    bool WordWrap;
    // The text that shows, and the flags it is measured with.
    const char* Shown;
    unsigned Flags;
    // Right-justified, the label keeps its right edge instead of its left.
    TAlignment Alignment = taLeftJustify;
};

void PrintTo(const TSizeCase& c, std::ostream* os)
{
    *os << '"' << c.Caption << "\" ShowAccelChar " << c.ShowAccelChar << " WordWrap " << c.WordWrap
        << " Alignment " << c.Alignment;
}

class LabelAutoSize : public ::testing::TestWithParam<TSizeCase>
{
};

TEST_P(LabelAutoSize, FitsThePlainCaptionKeepingTheTopAndTheAlignedEdge)
{
    const TSizeCase& c = GetParam();
    TLabel label;
    label.Font()->SetName(QStringLiteral("DejaVu Sans"));
    label.SetAlignment(c.Alignment);
    // Everything is set with AutoSize off, which must leave the bounds alone; turning it on later
    // has to apply all the settings at once.
    label.SetAutoSize(false);
    label.SetBounds(30, 40, 60, 17);
    label.SetWordWrap(c.WordWrap);
    label.SetShowAccelChar(c.ShowAccelChar);
    label.SetCaption(QString::fromLatin1(c.Caption));
    EXPECT_EQ(label.geometry(), QRect(30, 40, 60, 17)) << "AutoSize off";

    label.SetAutoSize(true);
    // Shown already has its ampersands resolved, so DT_NOPREFIX measures each one left in it as a
    // visible character. The 60 is the label's width before it sizes itself, the limit for the
    // wrapped case.
    const TRect expected = Measure(*label.Font(), QString::fromLatin1(c.Shown), c.Flags | DT_NOPREFIX, 60);
    ASSERT_GT(expected.Width(), 0);
    // The right edge stands at 30 + 60 = 90. A right-justified text 100 pixels wide would thus
    // start at -10, while the other alignments keep the left edge at 30.
    const int left = c.Alignment == taRightJustify ? 90 - expected.Width() : 30;
    EXPECT_EQ(label.geometry(), QRect(left, 40, expected.Width(), expected.Height()));
}

// A lone ampersand has no letter to mark and shows nothing, so its label is expected to be as
// large as one holding a space. The centred case keeps its left edge like a left-justified one.
INSTANTIATE_TEST_SUITE_P(
    Captions, LabelAutoSize,
    ::testing::Values(TSizeCase{"Files to convert:", true, false, "Files to convert:", 0},
                      TSizeCase{"&Directories:", true, false, "Directories:", 0},
                      TSizeCase{"&Directories:", false, false, "&Directories:", 0},
                      TSizeCase{"two\nlines", true, false, "two\nlines", 0},
                      // An empty caption keeps the label one line high.
                      TSizeCase{"", true, false, " ", 0}, TSizeCase{"&", true, false, " ", 0},
                      // Word wrap keeps to the label's width and grows its height.
                      TSizeCase{"one two three four five six", true, true, "one two three four five six",
                                DT_WORDBREAK},
                      TSizeCase{"Files to convert:", true, false, "Files to convert:", 0, taRightJustify},
                      TSizeCase{"Files to convert:", true, false, "Files to convert:", 0, taCenter},
                      TSizeCase{"&Directories:", true, false, "Directories:", 0, taRightJustify}));

TEST(LabelAutoSize, FollowsFontAndAccelCharChanges)
{
    // Nothing here turns AutoSize on: the test relies on a new label having it.
    TLabel label;
    label.SetCaption(QStringLiteral("A&&B"));
    const int narrow = label.Width();
    label.SetShowAccelChar(false); // both ampersands show now
    EXPECT_GT(label.Width(), narrow);
    const QSize before = label.size();
    // A negative height gives the size of the characters in pixels, so -20 and later -30 are
    // growing fonts.
    label.Font()->SetHeight(-20);
    EXPECT_GT(label.Width(), before.width());
    EXPECT_GT(label.Height(), before.height());

    label.SetAlignment(taRightJustify);
    label.SetLeft(100);
    // Taken once alignment and position are settled, as the edge that must not move. A label at
    // 100 and 40 wide ends at 140; grown to 60 wide, it has to start at 80.
    const int right = label.Left() + label.Width();
    label.Font()->SetHeight(-30);
    EXPECT_LT(label.Left(), 100) << "a right-justified label grows to the left";
    EXPECT_EQ(label.Left() + label.Width(), right);
}

// ---- painting

class LabelPaint : public ::testing::Test
{
protected:
    // As a member it is set up before each test body and lasts until the test ends, so every
    // render of a test happens within its lifetime.
    TDistinctColors colors;
};

TEST_F(LabelPaint, AlignsTheTextInTheLabel)
{
    auto render = [](TAlignment alignment) {
        auto label = MakeLabel(QStringLiteral("Ab"));
        label->SetAlignment(alignment);
        return BoundingBox(Render(*label), WindowText);
    };
    // Glyphs stand at fractions of a pixel, so a moved text may round one pixel either way.
    const QRect left = render(taLeftJustify);
    // The free space beside the text: a text 20 pixels wide leaves 60, so right alignment shifts
    // the ink by 60 and centring by 30. The temporary label lives until the whole expression is
    // done, so its font stays valid while Measure uses it.
    const int room = 80 - Measure(*MakeLabel(QString())->Font(), QStringLiteral("Ab"), 0).Width();
    const QRect right = render(taRightJustify);
    EXPECT_NEAR(right.left() - left.left(), room, 1);
    EXPECT_NEAR(right.right() - left.right(), room, 1);
    const QRect center = render(taCenter);
    EXPECT_NEAR(center.left() - left.left(), room / 2, 1);
    EXPECT_NEAR(center.right() - left.right(), room / 2, 1);
}

TEST_F(LabelPaint, LaysTheTextOutVertically)
{
    auto render = [](TTextLayout layout, int height) {
        auto label = MakeLabel(QStringLiteral("Ab"), 80, height);
        label->SetLayout(layout);
        return BoundingBox(Render(*label), WindowText);
    };
    const QRect top = render(tlTop, 40);
    // The offsets below count on a text height of 13, so a different font metric stops the test
    // here instead of showing up as a wrong layout.
    ASSERT_EQ(Measure(*MakeLabel(QString())->Font(), QStringLiteral("Ab"), 0).Height(), 13);
    // Lines move by whole pixels vertically, so the boxes must match exactly: (40 - 13) / 2 = 13
    // down for the centre and 27 for the bottom.
    EXPECT_EQ(render(tlCenter, 40), top.translated(0, (40 - 13) / 2));
    EXPECT_EQ(render(tlBottom, 40), top.translated(0, 40 - 13));
    // Too low for the text: centring moves it up by (10 - 13) div 2 = -1.
    EXPECT_EQ(render(tlCenter, 10).top(), top.top() - 1);
}

// The label on a parent of another colour, so that what the label fills shows.
QImage RenderOnParent(TLabel& label)
{
    QWidget parent;
    parent.resize(100, 30);
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::magenta);
    parent.setPalette(palette);
    label.setParent(&parent);
    label.move(10, 5);
    const QImage image = Render(parent);
    // The label belongs to the caller. Left as a child, it would be deleted with the local parent
    // and then again by its unique_ptr.
    label.setParent(nullptr);
    return image;
}

TEST_F(LabelPaint, FillsItsBackgroundUnlessTransparent)
{
    auto label = MakeLabel(QStringLiteral("Ab"));
    const QImage opaque = RenderOnParent(*label);
    // The label stands at (10, 5) and is 80 x 20, so its last pixel is (89, 24), and (9, 4) lies
    // just outside its top-left corner.
    EXPECT_EQ(opaque.pixelColor(10 + 79, 5 + 19), Background);
    EXPECT_EQ(opaque.pixelColor(9, 4), QColor(Qt::magenta));
    // Together the two colours must make up all 1600 pixels of the label, which leaves no room for
    // blended edges around the letters or for gaps in the fill.
    EXPECT_EQ(CountPixels(opaque, Background) + CountPixels(opaque, WindowText), 80 * 20);

    label->SetTransparent(true);
    const QImage transparent = RenderOnParent(*label);
    EXPECT_EQ(transparent.pixelColor(10 + 79, 5 + 19), QColor(Qt::magenta));
    EXPECT_EQ(CountPixels(transparent, Background), 0);
    EXPECT_EQ(BoundingBox(transparent, WindowText), BoundingBox(opaque, WindowText));
}

TEST_F(LabelPaint, DisabledTextIsEmbossed)
{
    auto label = MakeLabel(QStringLiteral("Ab"));
    const QImage reference = Render(*label);
    label->SetEnabled(false);
    // The expected picture is built from the enabled label's ink: a copy in Highlight one pixel
    // right and down, then one in Shadow at the original place. The reference therefore has to be
    // rendered before the label is disabled.
    EXPECT_TRUE(
        SameImage(Render(*label), Compose(reference, WindowText, {{1, 1, Highlight}, {0, 0, Shadow}})));
}

// "T" and "M" side by side stay two letters, never the one sign "™" that Wine's MS Sans Serif makes of them,
// at every scale: the ink of "TM" is that of "T" beside that of "M".
TEST_F(LabelPaint, TAndMStayTwoLetters)
{
    using TInk = std::set<std::pair<int, int>>;
    for (const qreal scale : {1.0, 2.0, 1.5}) {
        SCOPED_TRACE(testing::Message() << "at " << scale);
        const auto ink = [scale](const QString& caption) {
            auto label = MakeLabel(caption, 40, 20);
            // Replaces the font MakeLabel chose, because the joined sign is a matter of this font
            // name.
            label->Font()->SetName(QStringLiteral("MS Sans Serif"));
            label->Font()->SetHeight(-10);
            const QImage image = RenderAt(*label, scale);
            TInk pixels;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    if (image.pixelColor(x, y) == WindowText)
                        pixels.insert({x, y});
            return pixels;
        };
        const TInk both = ink(QStringLiteral("TM"));
        const TInk t = ink(QStringLiteral("T"));
        const TInk m = ink(QStringLiteral("M"));
        // With no ink for a letter, the search below could succeed without showing anything about
        // the pair.
        ASSERT_FALSE(t.empty());
        ASSERT_FALSE(m.empty());
        bool beside = false;
        // The distance between the letters is not assumed: "M" is tried at each shift up to the
        // label's width in device pixels, 1 to 59 at scale 1.5, until one gives the ink of "TM"
        // exactly. One pixel missing or too many rules a shift out.
        for (int dx = 1; dx < 40 * scale && !beside; ++dx) {
            TInk joined = t;
            for (const auto& [x, y] : m)
                joined.insert({x + dx, y});
            beside = joined == both;
        }
        EXPECT_TRUE(beside) << both.size() << " pixels of ink for " << t.size() << " + " << m.size();
    }
}

// ---- mouse

TEST(LabelMouse, ClicksWithTheLeftButtonAndKeepsItsMouseEvents)
{
    // Qt hands a mouse press that a widget ignores to its parent, so this counter shows whether
    // the label let one through.
    struct TParent : QWidget
    {
        int presses = 0;
        void mousePressEvent(QMouseEvent*) override { ++presses; }
    } parent;
    parent.resize(200, 100);
    auto* label = new TLabel(&parent);
    label->SetCaption(QStringLiteral("Click"));
    int clicks = 0;
    label->SetOnClick([&](TObject* sender) {
        EXPECT_EQ(sender, label);
        ++clicks;
    });
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(clicks, 1);
    QTest::mouseClick(label, Qt::RightButton, {}, QPoint(2, 2));
    EXPECT_EQ(clicks, 1);
    // Pressed inside but released three pixels left of the label, which must not count as a click.
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(-3, 2));
    EXPECT_EQ(clicks, 1);
    // Three presses were made by now, one of them with the right button, and the label has to keep
    // them all.
    EXPECT_EQ(parent.presses, 0);
}

} // namespace

#include "LabelTest.moc"
