// The 3-D label: the copies it paints for every style, custom effects, layout and offsets, the
// disabled look, the measuring rule, the style transitions and the mouse enter and leave events.
#include "controls/ZQVCtrls.h"
#include "controls/ZQVUrl.h"
#include "platform/gui/Form.h"
#include "platform/gui/FormReader.h"
#include "platform/gui/GroupBox.h"
#include "tests/support/Pictures.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMetaEnum>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace Pictures;

namespace {

// Stops the build, not a test, if either enumeration grows beyond a byte.
static_assert(sizeof(TLabelStyle) == 1 && sizeof(TDirection) == 1, "one-byte enumerations");

// Looks the name up in Qt's meta-object data. A value without a name gives a null key and is
// written as its number, so odd values can still be printed.
template <class E> std::string Key(E value)
{
    const char* key = QMetaEnum::fromType<E>().valueToKey(value);
    return key ? key : std::to_string(int(value));
}

} // namespace

// Test output names the enumeration values.
namespace ZQVCtrls {
// Stands in the namespace of the enumerations because googletest finds PrintTo by the namespace of
// its argument; elsewhere it would be passed over and the bare value printed.
void PrintTo(TLabelStyle style, std::ostream* os)
{
    *os << Key(style);
}
void PrintTo(TDirection direction, std::ostream* os)
{
    *os << Key(direction);
}
} // namespace ZQVCtrls

namespace {

// Where the reference text stands, so that copies shifted up or left stay inside the label.
constexpr int Margin = 8;

// Builds a label whose look does not depend on defaults: fixed size, font, background and caption.
// The type can be a subclass, such as TDrawingLabel. The caller owns the label, which has no
// parent.
template <class T = TZQVLabel> std::unique_ptr<T> MakeLabel(int width = 70, int height = 44)
{
    auto label = std::make_unique<T>();
    // Comes before the bounds; an automatic size would follow the caption and font set below.
    label->SetAutoSize(false);
    label->SetBounds(0, 0, width, height);
    label->Font()->SetName(QStringLiteral("DejaVu Sans"));
    label->Font()->SetHeight(-20);
    label->Font()->SetStyle(fsBold);
    label->SetColor(clWhite);
    // Tests that expect copies relative to Reference keep this offset; those that look at layout
    // or alignment set it back to 0.
    label->SetOffsetX(Margin);
    label->SetOffsetY(Margin);
    label->SetCaption(QStringLiteral("Ab"));
    return label;
}

// A label of fixed size at its place in a parent.
TZQVLabel* AddLabel(QWidget& parent, const QRect& bounds)
{
    auto* label = new TZQVLabel(&parent);
    label->SetAutoSize(false);
    label->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    return label;
}

// Paints its background and then its text through DrawLabelText into Rect, and keeps in Rect what the
// call left there.
class TDrawingLabel : public TZQVLabel
{
public:
    // Handed to DrawLabelText by reference, so a test can see after the paint whether the call
    // changed it.
    TRect Rect;
    unsigned Flags = 0;

protected:
    void Paint() override
    {
        PaintBackground();
        DrawLabelText(Rect, Flags);
    }
};

// The plain text of a label made by MakeLabel, in WindowText.
QImage Reference()
{
    // Takes its font, size and offset from the same maker as the tested labels, so a difference
    // between the pictures comes only from the setup under test.
    auto label = MakeLabel();
    return Render(*label);
}

using TSetup = std::function<void(TZQVLabel&)>;

TSetup Style(TLabelStyle style)
{
    // The style is captured by value, since the function outlives this call inside a test case.
    return [style](TZQVLabel& label) { label.SetLabelStyle(style); };
}

// One way to set up a label and the picture it should give.
struct TPaintCase
{
    const char* Name;
    TSetup Setup;
    // In drawing order: a later copy covers an earlier one where they overlap. Offsets are
    // measured from the reference text.
    std::vector<TCopy> Copies;
};

// Gives failures the case's name; without it googletest would print the bytes of the structure.
void PrintTo(const TPaintCase& c, std::ostream* os)
{
    *os << c.Name;
}

class LabelPaint : public ::testing::TestWithParam<TPaintCase>
{
protected:
    // A member, so it is set up before the test body makes a label and outlives the labels made
    // there.
    TDistinctColors colors;
};

TEST_P(LabelPaint, DrawsEachCopyAtItsOffsetInItsColour)
{
    const QImage reference = Reference();
    // Compose finds the text by its colour. If the reference held none, both images could agree
    // without any text having been drawn.
    ASSERT_GT(CountPixels(reference, WindowText), 50) << "the reference text must show";
    auto label = MakeLabel();
    GetParam().Setup(*label);
    // Compose repeats the reference text once per copy, shifted and recoloured, so the expectation
    // uses the same glyphs as the label.
    EXPECT_TRUE(SameImage(Render(*label), Compose(reference, WindowText, GetParam().Copies)));
}

// The text itself, which in most styles is the last copy and lies over the effects.
const TCopy T{0, 0, WindowText};

// The table shows the order of painting: shadow copies, then the highlight, then the text. The two
// Color styles draw that last copy in the face colour. The large shadow is a run of four copies,
// one pixel further each, while lsShadow has its highlight at (0, 0), hidden under the text.
INSTANTIATE_TEST_SUITE_P(
    Styles, LabelPaint,
    ::testing::Values(
        TPaintCase{"lsNormal", Style(lsNormal), {T}},
        // A fresh custom label draws its highlight copy under the text: nothing of it shows.
        TPaintCase{"lsCustom", Style(lsCustom), {{0, 0, Highlight}, T}},
        TPaintCase{"lsLowered", Style(lsLowered), {{1, 1, Highlight}, T}},
        TPaintCase{
            "lsLoweredColor", Style(lsLoweredColor), {{-1, -1, Shadow}, {1, 1, Highlight}, {0, 0, Face}}},
        TPaintCase{"lsLoweredShadow", Style(lsLoweredShadow), {{-1, -1, Shadow}, {1, 1, Highlight}, T}},
        TPaintCase{"lsRaised", Style(lsRaised), {{-1, -1, Highlight}, T}},
        TPaintCase{
            "lsRaisedColor", Style(lsRaisedColor), {{1, 1, Shadow}, {-1, -1, Highlight}, {0, 0, Face}}},
        TPaintCase{"lsRaisedShadow", Style(lsRaisedShadow), {{1, 1, Shadow}, {-1, -1, Highlight}, T}},
        TPaintCase{"lsRaisedShadowLarge",
                   Style(lsRaisedShadowLarge),
                   {{1, 1, Shadow}, {2, 2, Shadow}, {3, 3, Shadow}, {4, 4, Shadow}, {-1, -1, Highlight}, T}},
        TPaintCase{"lsShadow", Style(lsShadow), {{2, 2, Shadow}, {0, 0, Highlight}, T}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A shadow copy stands at direction times (depth + i), with i from 0 to size - 1. These labels
// start as lsNormal unless a style is set, so their highlight has depth 0 and vanishes under the
// text.
INSTANTIATE_TEST_SUITE_P(
    Custom, LabelPaint,
    ::testing::Values(
        TPaintCase{"NegativeShadowDepth",
                   [](TZQVLabel& l) {
                       // Depth -1 turns the direction round: down-right (1, 1) becomes (-1, -1).
                       l.SetShadowDirection(drDownRight);
                       l.SetShadowDepth(-1);
                       l.SetShadowSize(1);
                   },
                   {{-1, -1, Shadow}, {0, 0, Highlight}, T}},
        TPaintCase{"ShadowRunFromDepthTwo",
                   [](TZQVLabel& l) {
                       // Starts at depth 2 and runs for three copies: x is 2, 3 and 4, and y stays
                       // 0.
                       l.SetShadowDirection(drRight);
                       l.SetShadowDepth(2);
                       l.SetShadowSize(3);
                   },
                   {{2, 0, Shadow}, {3, 0, Shadow}, {4, 0, Shadow}, {0, 0, Highlight}, T}},
        TPaintCase{"OwnColoursOnARaisedLabel",
                   [](TZQVLabel& l) {
                       // The style goes first, because choosing it sets the effect colours and
                       // would overwrite the two given next.
                       l.SetLabelStyle(lsRaisedShadow);
                       l.SetHighlightColor(clYellow);
                       l.SetShadowColor(clMaroon);
                       l.Font()->SetColor(clTeal);
                   },
                   {{1, 1, QColor(128, 0, 0)}, {-1, -1, QColor(255, 255, 0)}, {0, 0, QColor(0, 128, 128)}}},
        TPaintCase{"ZeroShadowSizeDrawsNoShadow",
                   [](TZQVLabel& l) {
                       l.SetLabelStyle(lsShadow);
                       // The style's depth of 2 remains, but a run of no copies draws nothing.
                       l.SetShadowSize(0);
                   },
                   {{0, 0, Highlight}, T}},
        // Offsets move the text and every copy; the background stays where it is.
        TPaintCase{"OffsetXMovesEveryCopy",
                   [](TZQVLabel& l) {
                       l.SetLabelStyle(lsRaisedShadow);
                       // Five more than the reference's offset, so the text moves to (5, 0), the
                       // shadow from (1, 1) to (6, 1) and the highlight from (-1, -1) to (4, -1).
                       l.SetOffsetX(Margin + 5);
                   },
                   {{6, 1, Shadow}, {4, -1, Highlight}, {5, 0, WindowText}}},
        TPaintCase{"NegativeOffsetYMovesUp",
                   [](TZQVLabel& l) {
                       l.SetLabelStyle(lsRaisedShadow);
                       // Three less than the reference's offset: the text stands at y -3, the
                       // shadow at -2 and the highlight at -4.
                       l.SetOffsetY(Margin - 3);
                   },
                   {{1, -2, Shadow}, {-1, -4, Highlight}, {0, -3, WindowText}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// At 2, 3 and 1.5 device pixels per logical pixel each copy stands from the text by as many whole device
// lines per pixel of its offset as the scale has whole steps, in its colour: never a half pixel, never
// unevenly.
TEST(LabelPaintAtScale, CopiesStandWholeDeviceLinesApart)
{
    TDistinctColors colors;
    struct TScaleCase
    {
        const char* Name;
        TSetup Setup;
        std::vector<TCopy> Copies;
    };
    const TScaleCase Cases[] = {
        {"lsRaisedShadow", Style(lsRaisedShadow), {{1, 1, Shadow}, {-1, -1, Highlight}, T}},
        {"lsRaisedShadowLarge",
         Style(lsRaisedShadowLarge),
         {{1, 1, Shadow}, {2, 2, Shadow}, {3, 3, Shadow}, {4, 4, Shadow}, {-1, -1, Highlight}, T}},
        {"lsLoweredShadow", Style(lsLoweredShadow), {{-1, -1, Shadow}, {1, 1, Highlight}, T}},
        {"lsShadow", Style(lsShadow), {{2, 2, Shadow}, {0, 0, Highlight}, T}},
        {"disabled", [](TZQVLabel& l) { l.SetEnabled(false); }, {{1, 1, Highlight}, {0, 0, Shadow}}},
    };
    for (const qreal scale : {2.0, 3.0, 1.5}) {
        // Whole device lines per logical pixel: 2 at scale 2, 3 at scale 3, but only 1 at scale
        // 1.5, since the fraction is cut off.
        const int step = int(scale);
        auto plain = MakeLabel();
        // Rendered at the scale itself and not enlarged from 1x, so its glyphs are those the
        // tested label draws.
        const QImage reference = RenderAt(*plain, scale);
        // The least number of pixels grows with the area: 450 at scale 3, 112.5 at scale 1.5.
        ASSERT_GT(CountPixels(reference, WindowText), 50 * scale * scale) << "the reference text must show";
        for (const TScaleCase& c : Cases) {
            SCOPED_TRACE(testing::Message() << c.Name << " at " << scale);
            auto label = MakeLabel();
            c.Setup(*label);
            std::vector<TCopy> copies;
            // The fourth shadow copy at (4, 4) stands 12 device lines off at scale 3, but 4 at
            // scale 1.5, where plain multiplication would give 6.
            for (const TCopy& copy : c.Copies)
                copies.push_back({copy.Dx * step, copy.Dy * step, copy.Color});
            EXPECT_TRUE(SameImage(RenderAt(*label, scale), Compose(reference, WindowText, copies)));
        }
    }
}

// Every direction, for the shadow (depth 2) and for the highlight (depth -1: against the direction).
struct TDirectionCase
{
    // Dx and Dy are one step in this direction, with y growing downwards.
    TDirection Direction;
    int Dx;
    int Dy;
};

void PrintTo(const TDirectionCase& c, std::ostream* os)
{
    *os << Key(c.Direction);
}

class LabelDirection : public ::testing::TestWithParam<TDirectionCase>
{
protected:
    TDistinctColors colors;
};

// Depth counts steps along the direction, and a negative one goes the other way. For drUpRight,
// (1, -1), the shadow stands at (2, -2) and the highlight at (-1, 1).
TEST_P(LabelDirection, ShiftsCopiesByDepthSteps)
{
    const auto [direction, dx, dy] = GetParam();
    auto label = MakeLabel();
    label->SetShadowDirection(direction);
    label->SetShadowDepth(2);
    // A single copy, so that the shadow's place shows the depth and nothing of a run.
    label->SetShadowSize(1);
    label->SetHighlightDirection(direction);
    label->SetHighlightDepth(-1);
    EXPECT_TRUE(SameImage(Render(*label), Compose(Reference(), WindowText,
                                                  {{2 * dx, 2 * dy, Shadow}, {-dx, -dy, Highlight}, T})));
}

// With drNone the depth has no effect: both copies stand at (0, 0), and the text covers them.
INSTANTIATE_TEST_SUITE_P(Directions, LabelDirection,
                         ::testing::Values(TDirectionCase{drNone, 0, 0}, TDirectionCase{drUp, 0, -1},
                                           TDirectionCase{drUpRight, 1, -1}, TDirectionCase{drRight, 1, 0},
                                           TDirectionCase{drDownRight, 1, 1}, TDirectionCase{drDown, 0, 1},
                                           TDirectionCase{drDownLeft, -1, 1}, TDirectionCase{drLeft, -1, 0},
                                           TDirectionCase{drUpLeft, -1, -1}),
                         [](const auto& info) { return Key(info.param.Direction); });

const auto AllStyles =
    ::testing::Values(lsNormal, lsCustom, lsLowered, lsLoweredColor, lsLoweredShadow, lsRaised, lsRaisedColor,
                      lsRaisedShadow, lsRaisedShadowLarge, lsShadow);

// Run once for each style, since the disabled look must not depend on the one chosen before.
class LabelDisabled : public ::testing::TestWithParam<TLabelStyle>
{
protected:
    TDistinctColors colors;
};

TEST_P(LabelDisabled, IsEmbossedWithoutEffects)
{
    auto label = MakeLabel();
    // Has to precede SetShadowSize: a style sets the size itself. The new size then makes the
    // label custom, with the remaining effects of the starting style.
    label->SetLabelStyle(GetParam());
    label->SetShadowSize(3); // effects that would show if they were drawn
    label->SetEnabled(false);
    // The emboss is two copies, the highlight one pixel down and right and the shadow colour in
    // the text's own place; no pixel keeps the font's colour.
    EXPECT_TRUE(
        SameImage(Render(*label), Compose(Reference(), WindowText, {{1, 1, Highlight}, {0, 0, Shadow}})));
}

INSTANTIATE_TEST_SUITE_P(Styles, LabelDisabled, AllStyles, [](const auto& info) { return Key(info.param); });

// ---- layout

struct TLayoutCase
{
    // The height of the label; the text measures 13, so smaller heights make the text stick out.
    int Height;
    TTextLayout Layout;
    TLabelStyle Style;
    // How far the text moves from where the tall label has it. tlCenter at height 30 gives (30 -
    // 13) / 2 = 8 and tlBottom 30 - 13 = 17; tlBottom at height 10 gives -3, which puts the first
    // three text rows above the label.
    int Shift;
};

void PrintTo(const TLayoutCase& c, std::ostream* os)
{
    *os << "height " << c.Height << ", " << Key(c.Layout) << ", " << Key(c.Style);
}

class LabelLayout : public ::testing::TestWithParam<TLayoutCase>
{
protected:
    TDistinctColors colors;

    // A label whose text measures 13 pixels high.
    static std::unique_ptr<TZQVLabel> Make(int height)
    {
        auto label = MakeLabel(40, height);
        // Replaces the large font of MakeLabel after the fact; the shifts in the table are worked
        // out for the height of this one.
        label->Font()->SetHeight(-11);
        label->Font()->SetStyle({});
        // Without offsets the whole movement comes from the layout.
        label->SetOffsetX(0);
        label->SetOffsetY(0);
        return label;
    }
};

TEST_P(LabelLayout, MovesTheTextAndItsCopies)
{
    const TLayoutCase& c = GetParam();
    auto tall = Make(40);
    TRect measured = tall->ClientRect();
    // With DT_CALCRECT the call writes the measured size into the rectangle instead of drawing.
    tall->DrawLabelText(measured, DT_CALCRECT);
    // Another font height would make each shift in the table wrong, so the test ends here with a
    // clear message rather than in picture differences.
    ASSERT_EQ(measured.Height(), 13) << "the test font measures differently";
    // Taken from the tall label, where the text stands at the top and is complete.
    const QImage reference = Render(*tall);

    auto label = Make(c.Height);
    label->SetLayout(c.Layout);
    label->SetLabelStyle(c.Style);
    std::vector<TCopy> copies;
    // Of the styles used in the table only this one has effects, so the others get the text alone.
    // The effect copies move by the same shift as the text.
    if (c.Style == lsRaisedShadow)
        copies = {{1, 1 + c.Shift, Shadow}, {-1, -1 + c.Shift, Highlight}};
    copies.push_back({0, c.Shift, WindowText});
    QImage expected = Compose(reference, WindowText, copies);
    // The expected picture is composed at the reference's height of 40 and then cut to the
    // label's, which cuts off the text at the bottom just as the label does.
    EXPECT_TRUE(SameImage(Render(*label), expected.copy(0, 0, 40, c.Height)));
}

// (height - 13) div 2 truncates toward zero: -1 for 10 and 0 for 12 (flooring would give -2 and -1).
INSTANTIATE_TEST_SUITE_P(
    Layouts, LabelLayout,
    ::testing::Values(TLayoutCase{10, tlTop, lsNormal, 0}, TLayoutCase{10, tlCenter, lsNormal, -1},
                      TLayoutCase{12, tlCenter, lsNormal, 0}, TLayoutCase{9, tlCenter, lsNormal, -2},
                      TLayoutCase{30, tlCenter, lsNormal, 8}, TLayoutCase{10, tlBottom, lsNormal, -3},
                      TLayoutCase{30, tlBottom, lsNormal, 17}, TLayoutCase{30, tlCenter, lsRaisedShadow, 8},
                      TLayoutCase{10, tlBottom, lsRaisedShadow, -3}));

// ---- measuring

struct TMeasureCase
{
    // The caption as it is set, with the ampersands still in it.
    const char* Caption;
    bool ShowAccelChar;
    // The text that shows, measured without prefix processing.
    const char* Shown;
};

void PrintTo(const TMeasureCase& c, std::ostream* os)
{
    *os << '"' << c.Caption << "\" ShowAccelChar " << c.ShowAccelChar;
}

class LabelMeasure : public ::testing::TestWithParam<TMeasureCase>
{
};

// Compares the label's own measuring with that of DrawText for the text that is seen. A caption
// that shows nothing, empty or a single "&" with accelerators on, must measure like one space, so
// that its height is not 0.
TEST_P(LabelMeasure, MeasuresThePlainTextWithAtLeastOneCharacter)
{
    const TMeasureCase& c = GetParam();
    auto label = MakeLabel();
    label->SetCaption(QString::fromUtf8(c.Caption));
    label->SetShowAccelChar(c.ShowAccelChar);
    TCanvas canvas;
    canvas.SetFont(*label->Font());
    // An empty rectangle at (3, 4): measuring keeps that corner and moves right and bottom.
    TRect expected{3, 4, 3, 4};
    // DT_NOPREFIX takes Shown letter for letter; an ampersand in it counts as a character.
    DrawText(canvas, QString::fromUtf8(c.Shown), expected, DT_CALCRECT | DT_NOPREFIX);
    ASSERT_GT(expected.Width(), 0);

    // The effects and the disabled look draw copies, but the measured rectangle is the plain text's.
    for (TLabelStyle style : {lsNormal, lsRaisedShadowLarge})
        for (bool enabled : {true, false}) {
            label->SetLabelStyle(style);
            label->SetEnabled(enabled);
            // Starts with the same corner but another size, so a call that left right and bottom
            // alone would be noticed.
            TRect rect{3, 4, 60, 40};
            label->DrawLabelText(rect, DT_CALCRECT);
            EXPECT_EQ(rect, expected)
                << "style " << int(style) << ", enabled " << enabled << ": " << rect.Left << "," << rect.Top
                << "," << rect.Right << "," << rect.Bottom;
        }
}

// "&&" stands for one visible ampersand with accelerators on, while with them off "&A" is two
// characters.
INSTANTIATE_TEST_SUITE_P(Captions, LabelMeasure,
                         ::testing::Values(TMeasureCase{"", true, " "}, TMeasureCase{"", false, " "},
                                           TMeasureCase{"&", true, " "}, TMeasureCase{"&", false, "&"},
                                           TMeasureCase{"&&", true, "&"}, TMeasureCase{"&A", true, "A"},
                                           TMeasureCase{"&A", false, "&A"}, TMeasureCase{"Ab", true, "Ab"}));

// The counterpart of the measuring test: with Flags at 0 the call draws, and drawing must not
// write a size back.
TEST(LabelMeasureCall, LeavesTheRectangleAloneWhenDrawing)
{
    TDistinctColors colors;
    auto label = MakeLabel<TDrawingLabel>();
    // The style with the most copies; were the rectangle itself shifted for a copy and not put
    // back, it would show afterwards.
    label->SetLabelStyle(lsRaisedShadowLarge);
    label->Rect = {3, 4, 60, 40};
    const QImage image = Render(*label);
    EXPECT_EQ(label->Rect, (TRect{3, 4, 60, 40}));
    EXPECT_GT(CountPixels(image, WindowText), 0) << "the text was drawn";
}

// ---- accelerator character

TEST(LabelAccelerator, ShowsTheAmpersandOnlyWhenAccelCharsAreOff)
{
    TDistinctColors colors;
    // A new label for each picture, so no setting carries over from one caption to the next.
    auto render = [](const char* caption, bool show) {
        auto label = MakeLabel();
        label->SetCaption(QString::fromLatin1(caption));
        label->SetShowAccelChar(show);
        return Render(*label);
    };
    // Off: "&" is an ordinary character, as "&&" shows one with accelerators on.
    EXPECT_TRUE(SameImage(render("&Ab", false), render("&&Ab", true)));
    // On: the "&" is hidden and the next character underlined, below the plain text's lowest row.
    const QImage plain = render("Ab", true);
    const QImage marked = render("&Ab", true);
    EXPECT_GT(BoundingBox(marked, WindowText).bottom(), BoundingBox(plain, WindowText).bottom());
    // The hidden ampersand takes no width, so the text starts in the same column.
    EXPECT_EQ(BoundingBox(marked, WindowText).left(), BoundingBox(plain, WindowText).left());
}

// ---- style transitions

struct TEffects
{
    // The seven values in which the styles differ, held together so that one comparison covers
    // them. The order of the fields matters: the tables and EffectsOf fill them by position.
    TDirection HighlightDirection;
    qint32 HighlightDepth;
    TColor HighlightColor;
    TDirection ShadowDirection;
    qint32 ShadowDepth;
    quint32 ShadowSize;
    TColor ShadowColor;

    bool operator==(const TEffects& o) const
    {
        // Names each field, so a field added here must be added to the comparison too, or a
        // difference in it goes unseen.
        return HighlightDirection == o.HighlightDirection && HighlightDepth == o.HighlightDepth &&
               HighlightColor == o.HighlightColor && ShadowDirection == o.ShadowDirection &&
               ShadowDepth == o.ShadowDepth && ShadowSize == o.ShadowSize && ShadowColor == o.ShadowColor;
    }
};

// Colours are written in hexadecimal, and the stream is set back to decimal after each one, since
// the setting would otherwise stay for whatever is printed next.
void PrintTo(const TEffects& e, std::ostream* os)
{
    *os << "highlight " << int(e.HighlightDirection) << "x" << e.HighlightDepth << " colour " << std::hex
        << e.HighlightColor << ", shadow " << std::dec << int(e.ShadowDirection) << "x" << e.ShadowDepth
        << " size " << e.ShadowSize << " colour " << std::hex << e.ShadowColor << std::dec;
}

// Reads through the base class, so it serves each label derived from it.
TEffects EffectsOf(const TZQVCustomLabel& label)
{
    return {label.HighlightDirection(), label.HighlightDepth(), label.HighlightColor(),
            label.ShadowDirection(),    label.ShadowDepth(),    label.ShadowSize(),
            label.ShadowColor()};
}

// Every effect set away from any style's values.
void MakeOddlyCustom(TZQVCustomLabel& label)
{
    // No value here equals one that a style sets, so an effect that a change of style forgets
    // would keep its odd value and be found.
    label.SetHighlightDirection(drLeft);
    label.SetHighlightDepth(7);
    label.SetHighlightColor(clLime);
    label.SetShadowDirection(drUp);
    label.SetShadowDepth(-3);
    label.SetShadowSize(9);
    label.SetShadowColor(clPurple);
}

struct TStyleCase
{
    TLabelStyle Style;
    TEffects Effects;
    // Whether the style also puts the button face colour on the font; the two Color styles do, the
    // others leave the font as it is.
    bool FaceText;
};

void PrintTo(const TStyleCase& r, std::ostream* os)
{
    *os << Key(r.Style);
}

class LabelStyleTable : public ::testing::TestWithParam<TStyleCase>
{
};

// Each style is reached from a fresh label and from an oddly custom one. The same result both ways
// shows that a style sets all seven effects and not just those that differ from lsNormal.
TEST_P(LabelStyleTable, SetsTheSevenEffectsAndTheFontColour)
{
    const TStyleCase& row = GetParam();
    for (bool fromCustom : {false, true}) {
        TZQVLabel label;
        // A colour of no style, so it tells whether the style touched the font.
        label.Font()->SetColor(clRed);
        if (fromCustom)
            MakeOddlyCustom(label);
        label.SetLabelStyle(row.Style);
        EXPECT_EQ(label.LabelStyle(), row.Style);
        EXPECT_EQ(EffectsOf(label), row.Effects) << "from custom " << fromCustom;
        EXPECT_EQ(label.Font()->Color(), row.FaceText ? clBtnFace : clRed);
        // A named style implies its effects, so they need not be stored apart from it.
        EXPECT_FALSE(label.IsEffectStored());
    }
}

constexpr TColor H = clBtnHighlight;
constexpr TColor S = clBtnShadow;

// lsNormal and lsCustom are not in the table: normal has tests of its own, and custom has no
// values but keeps what is there.
INSTANTIATE_TEST_SUITE_P(
    Styles, LabelStyleTable,
    ::testing::Values(TStyleCase{lsLowered, {drDownRight, 1, H, drNone, 0, 0, S}, false},
                      TStyleCase{lsLoweredColor, {drDownRight, 1, H, drUpLeft, 1, 1, S}, true},
                      TStyleCase{lsLoweredShadow, {drDownRight, 1, H, drUpLeft, 1, 1, S}, false},
                      TStyleCase{lsRaised, {drUpLeft, 1, H, drNone, 0, 0, S}, false},
                      TStyleCase{lsRaisedColor, {drUpLeft, 1, H, drDownRight, 1, 1, S}, true},
                      TStyleCase{lsRaisedShadow, {drUpLeft, 1, H, drDownRight, 1, 1, S}, false},
                      TStyleCase{lsRaisedShadowLarge, {drUpLeft, 1, H, drDownRight, 1, 4, S}, false},
                      TStyleCase{lsShadow, {drNone, 0, H, drDownRight, 2, 1, S}, false}),
    [](const auto& info) { return Key(info.param.Style); });

// These are the values that a form description leaves unsaid, so a change of them would alter
// forms that do not mention the property.
TEST(LabelStyle, NewLabelIsNormalWithSystemColours)
{
    TZQVLabel label;
    EXPECT_EQ(label.LabelStyle(), lsNormal);
    EXPECT_EQ(EffectsOf(label), (TEffects{drNone, 0, clBtnHighlight, drNone, 0, 0, clBtnShadow}));
    EXPECT_EQ(label.OffsetX(), 0);
    EXPECT_EQ(label.OffsetY(), 0);
    EXPECT_TRUE(label.AutoSize());
    EXPECT_TRUE(label.ShowAccelChar());
}

// Normal clears a custom label completely, colours included; nothing of the former effects comes
// back later.
TEST(LabelStyle, NormalResetsACustomLabel)
{
    TZQVLabel label;
    MakeOddlyCustom(label);
    label.SetLabelStyle(lsNormal);
    EXPECT_EQ(EffectsOf(label), (TEffects{drNone, 0, clBtnHighlight, drNone, 0, 0, clBtnShadow}));
}

TEST(LabelStyle, RaisedLabelWithOwnHighlightColourBecomesCustom)
{
    TZQVLabel label;
    label.SetLabelStyle(lsRaised);
    // One changed effect is enough to leave the named style; the remaining values stay as lsRaised
    // set them.
    label.SetHighlightColor(clYellow);
    const TEffects custom{drUpLeft, 1, clYellow, drNone, 0, 0, clBtnShadow};
    EXPECT_EQ(label.LabelStyle(), lsCustom);
    EXPECT_EQ(EffectsOf(label), custom);
    EXPECT_TRUE(label.IsEffectStored());

    // Choosing custom for a label that already is custom changes nothing.
    label.SetLabelStyle(lsCustom);
    EXPECT_EQ(EffectsOf(label), custom);

    // The way back to a named style replaces the label's own colour.
    label.SetLabelStyle(lsRaised);
    EXPECT_EQ(label.HighlightColor(), clBtnHighlight);
    EXPECT_EQ(label.LabelStyle(), lsRaised);
}

TEST(LabelStyle, ChoosingCustomKeepsTheEffects)
{
    TZQVLabel label;
    label.SetLabelStyle(lsRaisedShadowLarge);
    const TEffects before = EffectsOf(label);
    // Only the name of the style changes; the look stays, ready to be altered one effect at a
    // time.
    label.SetLabelStyle(lsCustom);
    EXPECT_EQ(label.LabelStyle(), lsCustom);
    EXPECT_EQ(EffectsOf(label), before);
}

TEST(LabelStyle, ColourStyleSetsTheFontColourAsAnOrdinaryFontChange)
{
    for (TLabelStyle style : {lsLoweredColor, lsRaisedColor}) {
        // A label serves as the parent here, so that the child has a font to take over.
        TZQVLabel parent;
        auto* label = new TZQVLabel(&parent);
        // The check below that ParentFont is off means something only if it was on before.
        ASSERT_TRUE(label->ParentFont());
        label->SetLabelStyle(style);
        EXPECT_EQ(label->Font()->Color(), clBtnFace);
        // Setting the colour is a change of the label's own font and ends its following of the
        // parent, as any font change does.
        EXPECT_FALSE(label->ParentFont());
        // Going back to normal does not bring the old colour back.
        label->SetLabelStyle(lsNormal);
        EXPECT_EQ(label->Font()->Color(), clBtnFace);
    }
}

// An effect property set to a new value makes the style custom and leaves the other six alone; set
// to the value it has, it changes nothing.
class LabelEffectProperty : public ::testing::TestWithParam<std::tuple<const char*, QVariant>>
{
};

// Goes through the property system by name, so that one body serves seven properties of different
// types.
TEST_P(LabelEffectProperty, NewValueMakesTheStyleCustom)
{
    const auto& [name, value] = GetParam();
    TZQVLabel label;
    label.SetLabelStyle(lsRaisedShadow);
    const QVariant old = label.property(name);
    // An unknown name gives an invalid value, so a misspelt property ends the test here.
    ASSERT_TRUE(old.isValid()) << name;

    // Writing back the value just read must not count as a change, or loading a form could turn a
    // named style into lsCustom.
    ASSERT_TRUE(label.setProperty(name, old));
    EXPECT_EQ(label.LabelStyle(), lsRaisedShadow) << "the same value";

    // Holds the untouched style, with which the other six effects are compared.
    TZQVLabel reference;
    reference.SetLabelStyle(lsRaisedShadow);
    ASSERT_TRUE(label.setProperty(name, value));
    EXPECT_EQ(label.property(name), value);
    EXPECT_EQ(label.LabelStyle(), lsCustom);
    for (const char* other : {"HighlightDirection", "HighlightDepth", "HighlightColor", "ShadowDirection",
                              "ShadowDepth", "ShadowSize", "ShadowColor"})
        if (qstrcmp(other, name) != 0) {
            EXPECT_EQ(label.property(other), reference.property(other)) << other;
        }
}

// Each value differs from that of lsRaisedShadow, otherwise the setter would see no change and the
// style would stay. Colours go in as integers, the form in which the property hands them out.
INSTANTIATE_TEST_SUITE_P(Effects, LabelEffectProperty,
                         ::testing::Values(std::make_tuple("HighlightDirection", QVariant::fromValue(drDown)),
                                           std::make_tuple("HighlightDepth", QVariant(3)),
                                           std::make_tuple("HighlightColor", QVariant(int(clYellow))),
                                           std::make_tuple("ShadowDirection", QVariant::fromValue(drLeft)),
                                           std::make_tuple("ShadowDepth", QVariant(-2)),
                                           std::make_tuple("ShadowSize", QVariant(5u)),
                                           std::make_tuple("ShadowColor", QVariant(int(clMaroon)))));

// The offsets move the whole text and belong to no style, so they do not make the label custom.
TEST(LabelStyle, OffsetsLeaveTheStyleAlone)
{
    TZQVLabel label;
    label.SetLabelStyle(lsRaised);
    label.SetOffsetX(3);
    label.SetOffsetY(-2);
    EXPECT_EQ(label.LabelStyle(), lsRaised);
    EXPECT_EQ(label.OffsetX(), 3);
    EXPECT_EQ(label.OffsetY(), -2);
}

// A form description names the values; a custom label reads back the same in whatever order the
// stored properties arrive.
TEST(LabelProperties, CustomLabelReadsBackInAnyOrder)
{
    // The enumerations come as names, sizes and colours as numbers. The style is one of the four,
    // so it also arrives after effects that it must not reset.
    const std::pair<const char*, QVariant> stored[] = {
        {"LabelStyle", QStringLiteral("lsCustom")},
        {"HighlightDirection", QStringLiteral("drDownLeft")},
        {"ShadowSize", 3},
        {"ShadowColor", int(clRed)},
    };
    // The effects not stored keep the values of a new label: no highlight depth, no shadow
    // direction and the system highlight colour.
    const TEffects expected{drDownLeft, 0, clBtnHighlight, drNone, 0, 3, clRed};
    // Starts in ascending order, which next_permutation needs to go through all 24 orders before
    // it returns false.
    int order[] = {0, 1, 2, 3};
    do {
        TZQVLabel label;
        for (int i : order)
            ASSERT_TRUE(label.setProperty(stored[i].first, stored[i].second)) << stored[i].first;
        EXPECT_EQ(label.LabelStyle(), lsCustom);
        EXPECT_EQ(EffectsOf(label), expected);
    } while (std::next_permutation(std::begin(order), std::end(order)));
}

TEST(LabelProperties, StyleByNameAndInvalidValues)
{
    TZQVLabel label;
    EXPECT_TRUE(label.setProperty("LabelStyle", QStringLiteral("lsRaisedShadow")));
    EXPECT_EQ(label.LabelStyle(), lsRaisedShadow);
    EXPECT_EQ(label.property("LabelStyle").value<TLabelStyle>(), lsRaisedShadow);
    // A name that the enumeration lacks makes setProperty answer false, and the old style stays.
    EXPECT_FALSE(label.setProperty("LabelStyle", QStringLiteral("lsEmbossed")));
    EXPECT_EQ(label.LabelStyle(), lsRaisedShadow);

    // Numbers outside the enumerations are not values of them; they change nothing.
    label.setProperty("LabelStyle", 42);
    label.setProperty("ShadowDirection", 100);
    EXPECT_EQ(label.LabelStyle(), lsRaisedShadow);
    // The direction that lsRaisedShadow set; 100 did not get through.
    EXPECT_EQ(label.ShadowDirection(), drDownRight);
    // Paints once after the refused values, since a value outside the enumeration would come to
    // matter in the paint.
    Render(label);

    EXPECT_TRUE(label.setProperty("Layout", QStringLiteral("tlCenter")));
    EXPECT_EQ(label.Layout(), tlCenter);
    EXPECT_TRUE(label.setProperty("Alignment", QStringLiteral("taRightJustify")));
    EXPECT_EQ(label.Alignment(), taRightJustify);
}

TEST(LabelProperties, EffectsAreStoredOnlyForACustomLabel)
{
    TZQVLabel label;
    EXPECT_FALSE(label.IsEffectStored());
    bool stored = false;
    // Calls by name, which works only while the method stays known to the meta-object system. A
    // method taken out of it would still compile in the direct call above but fail here.
    ASSERT_TRUE(QMetaObject::invokeMethod(&label, "IsEffectStored", Q_RETURN_ARG(bool, stored)));
    EXPECT_FALSE(stored);
    // One effect of its own makes the label custom, and from then on the effects have to be
    // stored.
    label.SetShadowSize(2);
    ASSERT_TRUE(QMetaObject::invokeMethod(&label, "IsEffectStored", Q_RETURN_ARG(bool, stored)));
    EXPECT_TRUE(stored);
}

} // namespace

class TLabelForm : public TForm
{
    Q_OBJECT

public:
    // Reads the description while the form is constructed, so a faulty one shows as an exception
    // from the constructor.
    explicit TLabelForm(const QString& description) { ReadForm(QStringLiteral("TLABELFORM"), description); }
};

namespace {

// As a form description holds them: the font before the style, the effects of a custom label in any
// order.
TEST(LabelProperties, ReadFromAFormDescription)
{
    RegisterClass<TZQVLabel>();
    // The first label has its font before its style: clNavy is set and then replaced by the face
    // colour of lsRaisedColor. The second gives two effects before LabelStyle and one after it, so
    // lsCustom must neither clear the earlier ones nor refuse the later one.
    TLabelForm form(QStringLiteral(R"(object F: TLabelForm
  object LblProductName: TZQVLabel
    Left = 77
    Top = 23
    Width = 219
    Height = 38
    AutoSize = False
    Caption = 'ZQV Brantel'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clNavy
    Font.Height = -25
    Font.Name = 'Times New Roman'
    Font.Style = [fsBold]
    LabelStyle = lsRaisedColor
    ParentFont = False
  end
  object LblCustom: TZQVLabel
    Alignment = taRightJustify
    ShadowColor = clRed
    HighlightDirection = drDownLeft
    LabelStyle = lsCustom
    Layout = tlCenter
    OffsetY = -2
    ShadowSize = 3
  end
end)"));
    auto* product = form.findChild<TZQVLabel*>(QStringLiteral("LblProductName"));
    ASSERT_TRUE(product);
    EXPECT_EQ(product->geometry(), QRect(77, 23, 219, 38));
    EXPECT_EQ(product->LabelStyle(), lsRaisedColor);
    EXPECT_EQ(product->Font()->Color(), clBtnFace) << "the style comes after the font";
    EXPECT_EQ(product->Font()->Height(), -25);
    // The font has its own settings here, so it must not be replaced by the form's.
    EXPECT_FALSE(product->ParentFont());

    auto* custom = form.findChild<TZQVLabel*>(QStringLiteral("LblCustom"));
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->LabelStyle(), lsCustom);
    EXPECT_EQ(EffectsOf(*custom), (TEffects{drDownLeft, 0, clBtnHighlight, drNone, 0, 3, clRed}));
    EXPECT_EQ(custom->OffsetY(), -2);
    EXPECT_EQ(custom->Layout(), tlCenter);
    EXPECT_EQ(custom->Alignment(), taRightJustify);

    // The size has no sign, so -1 is an error in the description and must not turn into a very
    // large number of copies.
    const QString negativeSize =
        QStringLiteral("object F: TLabelForm\n  object L: TZQVLabel\n    ShadowSize = -1\n"
                       "  end\nend");
    EXPECT_THROW(TLabelForm{negativeSize}, EReadError);
}

// ---- mouse enter and leave

TEST(LabelMouse, ReportsThePointerEnteringAndLeaving)
{
    QWidget window;
    window.resize(200, 100);
    // Covers columns 50 to 109 and rows 30 to 49 of the window; the points below are inside or
    // outside by these numbers.
    auto* label = AddLabel(window, {50, 30, 60, 20});
    std::vector<std::pair<std::string, QObject*>> events;
    label->SetOnMouseEnter([&](TObject* sender) { events.emplace_back("enter", sender); });
    label->SetOnMouseLeave([&](TObject* sender) { events.emplace_back("leave", sender); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // The moves go to the window and not to the label, so Qt finds the widget under the pointer
    // and produces the enter and leave events itself.
    QWindow* handle = window.windowHandle();
    // Begins outside, so that the next move is an entry.
    QTest::mouseMove(handle, QPoint(10, 10));
    QTest::mouseMove(handle, QPoint(60, 40));
    // A second move within the label must not report another entry.
    QTest::mouseMove(handle, QPoint(70, 42));
    EXPECT_EQ(events, (decltype(events){{"enter", label}}));
    QTest::mouseMove(handle, QPoint(150, 80));
    EXPECT_EQ(events, (decltype(events){{"enter", label}, {"leave", label}}));
}

// ---- the published list

QStringList OwnProperties(const QMetaObject& meta)
{
    // From the offset onwards a meta-object lists what the class itself declares, in the order of
    // declaration; inherited properties come before it and are left out.
    QStringList names;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        names << QLatin1String(meta.property(i).name());
    return names;
}

// After what every control publishes, the classic label's list in its order; the hyperlink label adds
// its four after them.
TEST(LabelProperties, PublishesTheLabelListInItsOrder)
{
    const QStringList base = {"Left", "Top", "Width", "Height", "Hint", "Cursor", "Tag"};
    // The order is part of the check. A property that is added, dropped or moved makes the
    // comparison fail, so the list changes together with the class.
    const QStringList list = {"Align",
                              "Alignment",
                              "AutoSize",
                              "Caption",
                              "Color",
                              "DragCursor",
                              "DragMode",
                              "Enabled",
                              "FocusControl",
                              "Font",
                              "HighlightDirection",
                              "HighlightDepth",
                              "HighlightColor",
                              "LabelStyle",
                              "Layout",
                              "OffsetX",
                              "OffsetY",
                              "ParentColor",
                              "ParentFont",
                              "ParentShowHint",
                              "PopupMenu",
                              "ShadowDirection",
                              "ShadowDepth",
                              "ShadowSize",
                              "ShadowColor",
                              "ShowAccelChar",
                              "ShowHint",
                              "Transparent",
                              "Visible",
                              "WordWrap",
                              "OnClick",
                              "OnDblClick",
                              "OnDragDrop",
                              "OnDragOver",
                              "OnEndDrag",
                              "OnMouseDown",
                              "OnMouseEnter",
                              "OnMouseLeave",
                              "OnMouseMove",
                              "OnMouseUp",
                              "OnStartDrag",
                              "Anchors",
                              "BiDiMode",
                              "Constraints",
                              "DragKind",
                              "ParentBiDiMode",
                              "OnEndDock",
                              "OnStartDock"};
    EXPECT_EQ(OwnProperties(TZQVLabel::staticMetaObject), base + list);
    // The hyperlink label inherits the long list, and only its four additions count as its own.
    EXPECT_EQ(OwnProperties(TZQVUrlLabel::staticMetaObject),
              (QStringList{"URL", "UnvisitedColor", "ActivatedColor", "VisitedColor"}));
}

// A label takes no focus and is no form: neither the tab settings nor a client size are published.
TEST(LabelProperties, PublishNoTabSettingsAndNoClientSize)
{
    for (const QMetaObject* meta :
         {&TLabel::staticMetaObject, &TZQVLabel::staticMetaObject, &TZQVUrlLabel::staticMetaObject}) {
        SCOPED_TRACE(meta->className());
        // Shows that the lookup by name works for this class; without it the misses below would
        // prove little.
        EXPECT_GE(meta->indexOfProperty("Caption"), 0);
        for (const char* name : {"TabOrder", "TabStop", "ClientWidth", "ClientHeight"})
            EXPECT_LT(meta->indexOfProperty(name), 0) << name;
    }
}

TEST(LabelProperties, ControlPropertiesStartAtTheClassicDefaults)
{
    TZQVLabel label;
    EXPECT_EQ(label.Align(), alNone);
    EXPECT_EQ(label.Anchors(), TAnchors(akLeft | akTop));
    // The number that a form description writes as crDrag.
    EXPECT_EQ(label.DragCursor(), -12);
    EXPECT_EQ(label.DragMode(), dmManual);
    EXPECT_EQ(label.DragKind(), dkDrag);
    EXPECT_EQ(label.BiDiMode(), bdLeftToRight);
    EXPECT_TRUE(label.ParentBiDiMode());
    EXPECT_EQ(label.PopupMenu(), nullptr);
    // 0 in each of the four means that there is no limit.
    const TSizeConstraints& c = *label.Constraints();
    EXPECT_EQ((std::vector<int>{c.MinWidth(), c.MinHeight(), c.MaxWidth(), c.MaxHeight()}),
              (std::vector<int>{0, 0, 0, 0}));
    // Handlers that are not set are empty and count as false, so a single one assigned by default
    // would make the whole expression true.
    EXPECT_FALSE(label.OnMouseDown() || label.OnMouseMove() || label.OnMouseUp() || label.OnDragDrop() ||
                 label.OnDragOver() || label.OnEndDrag() || label.OnStartDrag() || label.OnEndDock() ||
                 label.OnStartDock());
}

TEST(LabelProperties, BiDiModeFollowsTheParentUntilSet)
{
    TZQVLabel parent;
    auto* label = new TZQVLabel(&parent);
    parent.SetBiDiMode(bdRightToLeft);
    EXPECT_EQ(label->BiDiMode(), bdRightToLeft);
    // Stops the following without changing the mode in force, so right to left stays when the
    // parent goes back.
    label->SetParentBiDiMode(false);
    parent.SetBiDiMode(bdLeftToRight);
    EXPECT_EQ(label->BiDiMode(), bdRightToLeft) << "keeps the mode it had from its parent";
    // Takes the parent's present mode at once, not only at its next change.
    label->SetParentBiDiMode(true);
    EXPECT_EQ(label->BiDiMode(), bdLeftToRight);
    // A mode of its own ends the following by itself.
    label->SetBiDiMode(bdRightToLeftNoAlign);
    EXPECT_FALSE(label->ParentBiDiMode());
    EXPECT_EQ(label->BiDiMode(), bdRightToLeftNoAlign);
}

// ---- place in the parent

TEST(LabelPlace, ConstraintsLimitTheSize)
{
    TZQVLabel label;
    label.SetAutoSize(false);
    label.Constraints()->SetMaxWidth(50);
    label.Constraints()->SetMinHeight(12);
    // Both limits take hold in one call: width 80 is cut to 50 and height 5 raised to 12.
    label.SetBounds(0, 0, 80, 5);
    EXPECT_EQ(QSize(label.Width(), label.Height()), QSize(50, 12));
    label.Constraints()->SetMaxWidth(0);
    label.SetWidth(80);
    EXPECT_EQ(label.Width(), 80) << "0 is no limit";

    label.Constraints()->SetMaxWidth(30);
    EXPECT_EQ(label.Width(), 30) << "a new limit applies to the present size";
    label.SetCaption(QStringLiteral("A caption far wider than thirty pixels"));
    // The caption would ask for much more than 30 pixels, so the limit has the last word over the
    // automatic size.
    label.SetAutoSize(true);
    EXPECT_EQ(label.Width(), 30) << "also to the size of AutoSize";
}

struct TAlignCase
{
    TAlign Align;
    // Aligned sides take the parent's length and keep the label's own thickness: for alBottom the
    // 200 wide label is 20 high and starts at 100 - 20 = 80.
    QRect Placed;   // in a parent of 200 x 100
    QRect Followed; // once the parent is 300 x 150
};

void PrintTo(const TAlignCase& c, std::ostream* os)
{
    *os << Key(c.Align);
}

class LabelAlign : public ::testing::TestWithParam<TAlignCase>
{
};

TEST_P(LabelAlign, PlacesTheLabelInItsParentAndFollowsItsResizes)
{
    const TAlignCase& c = GetParam();
    TGroupBox parent;
    parent.SetBounds(0, 0, 200, 100);
    auto* label = AddLabel(parent, {10, 10, 30, 20});
    // Takes effect at once; the next line reads the place without showing the parent or running
    // events.
    label->SetAlign(c.Align);
    EXPECT_EQ(label->geometry(), c.Placed);
    parent.SetBounds(0, 0, 300, 150);
    EXPECT_EQ(label->geometry(), c.Followed);
}

// The far sides move with the parent: alRight goes from 200 - 30 = 170 to 300 - 30 = 270, alBottom
// from 80 to 130. alNone keeps both place and size.
INSTANTIATE_TEST_SUITE_P(Sides, LabelAlign,
                         ::testing::Values(TAlignCase{alNone, {10, 10, 30, 20}, {10, 10, 30, 20}},
                                           TAlignCase{alTop, {0, 0, 200, 20}, {0, 0, 300, 20}},
                                           TAlignCase{alBottom, {0, 80, 200, 20}, {0, 130, 300, 20}},
                                           TAlignCase{alLeft, {0, 0, 30, 100}, {0, 0, 30, 150}},
                                           TAlignCase{alRight, {170, 0, 30, 100}, {270, 0, 30, 150}},
                                           TAlignCase{alClient, {0, 0, 200, 100}, {0, 0, 300, 150}}),
                         [](const auto& info) { return Key(info.param.Align); });

// The sides are taken in turn, top, bottom, left, right, and the client control gets what is left.
TEST(LabelPlace, AlignedLabelsShareTheClientArea)
{
    TGroupBox parent;
    parent.SetBounds(0, 0, 200, 100);
    // The size given matters only across the side: a top label keeps its height, a right one its
    // width, and the client label neither.
    const auto make = [&](TAlign align, int width, int height) {
        auto* label = AddLabel(parent, {0, 0, width, height});
        label->SetAlign(align);
        return label;
    };
    // Created in another order than the sides are taken in, so the places below depend on the
    // alignment and not on the order of creation.
    TZQVLabel* client = make(alClient, 5, 5);
    TZQVLabel* right = make(alRight, 40, 5);
    TZQVLabel* top = make(alTop, 5, 20);
    TZQVLabel* bottom = make(alBottom, 5, 10);
    EXPECT_EQ(top->geometry(), QRect(0, 0, 200, 20));
    EXPECT_EQ(bottom->geometry(), QRect(0, 90, 200, 10));
    // Top and bottom have taken their 20 and 10 rows, so the right label is 100 - 20 - 10 = 70
    // high; the client label then gets the 200 - 40 = 160 columns left over.
    EXPECT_EQ(right->geometry(), QRect(160, 20, 40, 70));
    EXPECT_EQ(client->geometry(), QRect(0, 20, 160, 70));
    top->SetHeight(30);
    EXPECT_EQ(client->geometry(), QRect(0, 30, 160, 60)) << "an aligned label's new size aligns again";
    top->SetVisible(false);
    // The top's 30 rows return to the client label, which grows from 60 to 90.
    EXPECT_EQ(client->geometry(), QRect(0, 0, 160, 90)) << "a hidden label gives up its place";
    top->SetVisible(true);
    EXPECT_EQ(client->geometry(), QRect(0, 30, 160, 60)) << "and takes it again when it shows";
}

struct TAnchorCase
{
    const char* Name;
    TAnchors Anchors;
    // The parent grows by 60 across and 30 down, which is what the expected places differ by.
    QRect Followed; // of a label at (10, 20, 30 x 40) once its parent goes from 200 x 100 to 260 x 130
};

void PrintTo(const TAnchorCase& c, std::ostream* os)
{
    *os << c.Name;
}

class LabelAnchors : public ::testing::TestWithParam<TAnchorCase>
{
};

TEST_P(LabelAnchors, KeepTheChosenEdgesDistancesOnAParentResize)
{
    const TAnchorCase& c = GetParam();
    QWidget window;
    window.resize(400, 300);
    auto* parent = new TGroupBox(&window);
    parent->SetBounds(0, 0, 200, 100);
    auto* label = AddLabel(*parent, {10, 20, 30, 40});
    // Set while the parent has its first size; the distances to its edges are those of this
    // moment.
    label->SetAnchors(c.Anchors);
    // Qt holds back the resize event of a hidden widget until it is shown, so the window must be
    // visible for the label to follow at once.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    parent->resize(260, 130);
    EXPECT_EQ(label->geometry(), c.Followed);
    // Must give the first place exactly; rounding that added up from one resize to the next would
    // show here.
    parent->resize(200, 100);
    EXPECT_EQ(label->geometry(), QRect(10, 20, 30, 40)) << "and back";
}

// An anchor on one side alone moves the label, on two opposite sides it stretches it: with all
// four the 30 x 40 label grows to 90 x 70. Without anchors the centre is scaled, 25 * 260 / 200 =
// 32.5, cut to 32, and the label starts half its width before it, at 17.
INSTANTIATE_TEST_SUITE_P(
    Edges, LabelAnchors,
    ::testing::Values(TAnchorCase{"LeftTop", akLeft | akTop, {10, 20, 30, 40}},
                      TAnchorCase{"RightBottom", akRight | akBottom, {70, 50, 30, 40}},
                      TAnchorCase{"TopRight", akTop | akRight, {70, 20, 30, 40}},
                      TAnchorCase{"AllFour", akLeft | akTop | akRight | akBottom, {10, 20, 90, 70}},
                      // The centre (25, 40) keeps its place in proportion: (32, 52).
                      TAnchorCase{"None", {}, {17, 32, 30, 40}}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- own Enabled

// A label inside a disabled control is still Enabled and draws as an enabled label.
TEST(LabelEnabled, InsideADisabledParentDrawsNormally)
{
    TDistinctColors colors;
    TGroupBox box;
    auto label = MakeLabel();
    label->setParent(&box);
    box.SetEnabled(false);
    // Qt reports the label as disabled because of the box, while its own flag stays set. The paint
    // has to go by the latter.
    EXPECT_FALSE(label->isEnabled());
    EXPECT_TRUE(label->Enabled());
    EXPECT_TRUE(SameImage(Render(*label), Reference()));
    // The opposite case: the box is enabled again, and now the label's own flag alone brings the
    // embossed look.
    label->SetEnabled(false);
    box.SetEnabled(true);
    EXPECT_FALSE(label->Enabled());
    EXPECT_TRUE(
        SameImage(Render(*label), Compose(Reference(), WindowText, {{1, 1, Highlight}, {0, 0, Shadow}})));
    // The label belongs to its unique_ptr, so it leaves the box before the two are destroyed.
    label->setParent(nullptr);
}

// ---- where the text goes, from the font's own metrics

// The ink box of a line drawn with its advance centred in r and its height centred in r.
TEST(LabelText, CentredTextHasItsInkCentred)
{
    TDistinctColors colors;
    auto label = MakeLabel(120, 50);
    // An offset would move the text away from the centre that is expected below.
    label->SetOffsetX(0);
    label->SetOffsetY(0);
    label->SetAlignment(taCenter);
    label->SetLayout(tlCenter);
    const QImage image = Render(*label);
    // The ink need only be nearly the same: one box is found by colour in the picture, the other
    // worked out from font metrics.
    EXPECT_TRUE(
        NearlySame(BoundingBox(image, WindowText),
                   CentredText(label->Font()->ToQFont(), QStringLiteral("Ab"), QRect(0, 0, 120, 50)).Ink));
}

TEST(LabelText, TextWiderThanItsRectangleLeavesNoInkOutside)
{
    TDistinctColors colors;
    auto label = MakeLabel<TDrawingLabel>(200, 60);
    label->SetCaption(QStringLiteral("WWWWWWWWWWWW"));
    // Lies well inside the 200 x 60 label, so ink outside the rectangle would still be in the
    // picture and not be cut off by its border.
    const TRect rect{20, 10, 90, 50};
    label->Rect = rect;
    label->Flags = DT_EXPANDTABS;
    const QImage image = Render(*label);
    const QRect ink = BoundingBox(image, WindowText);
    EXPECT_TRUE(rect.ToQRect().contains(ink)) << ink.left() << ".." << ink.right();
    // Right is one past the rectangle, so the last inked column is 89. Together with the check
    // above this tells clipping from a caption that just ends early.
    EXPECT_EQ(ink.right(), rect.Right - 1) << "the text runs on to the clipping edge";
}

// The underline lies below the baseline, under exactly the advance of the accelerated character.
TEST(LabelText, AcceleratorUnderlinesTheAdvanceOfItsCharacter)
{
    TDistinctColors colors;
    auto label = MakeLabel(120, 50);
    label->SetCaption(QStringLiteral("A&bc"));
    const QImage image = Render(*label);
    const QFontMetrics metrics(label->Font()->ToQFont());
    // The text starts at the offset, for the label is left aligned and MakeLabel sets the offset
    // to Margin.
    const int start = Margin + metrics.horizontalAdvance(QStringLiteral("A"));
    const int end = Margin + metrics.horizontalAdvance(QStringLiteral("Ab"));
    // The first line starts at Margin, and the ascent leads from its top to the baseline.
    const int baseline = Margin + metrics.ascent();
    // "Abc" has no descender: what lies below the baseline is the underline.
    const QImage below = image.copy(0, baseline + 1, image.width(), image.height() - baseline - 1);
    // The copy starts in column 0, so its columns are those of the label and compare with start
    // and end directly; only its rows are counted from below the baseline.
    const QRect underline = BoundingBox(below, WindowText);
    ASSERT_FALSE(underline.isEmpty());
    EXPECT_LE(std::abs(underline.left() - start), 1) << underline.left() << " for " << start;
    EXPECT_LE(std::abs(underline.right() + 1 - end), 1) << underline.right() + 1 << " for " << end;
    // The measured line width may be 0 for a small font, and one pixel is allowed even then.
    EXPECT_LE(underline.height(), std::max(1, metrics.lineWidth()));
}

// ---- mouse down, move and up

std::string MouseText(const char* what, int button, TShiftState shift, int x, int y)
{
    // Button and shift state are written as numbers. A move has no button, so its callers pass -1,
    // both when recording and when expecting.
    return std::string(what) + " " + std::to_string(button) + " " + std::to_string(int(shift)) + " " +
           std::to_string(x) + "," + std::to_string(y);
}

TEST(LabelMouse, DownMoveAndUpCarryButtonShiftAndClientPoint)
{
    QWidget window;
    window.resize(200, 100);
    auto* label = AddLabel(window, {50, 30, 60, 20});
    std::vector<std::string> events;
    label->SetOnMouseDown([&](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
        // Checked in each handler, as the text that is recorded does not name the sender.
        EXPECT_EQ(sender, label);
        events.push_back(MouseText("down", button, shift, x, y));
    });
    label->SetOnMouseMove([&](TObject* sender, TShiftState shift, int x, int y) {
        EXPECT_EQ(sender, label);
        events.push_back(MouseText("move", -1, shift, x, y));
    });
    label->SetOnMouseUp([&](TObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
        EXPECT_EQ(sender, label);
        events.push_back(MouseText("up", button, shift, x, y));
    });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::mouseMove(label, QPoint(5, 6));
    QTest::mousePress(label, Qt::MiddleButton, Qt::ShiftModifier, QPoint(7, 8));
    // Lies to the right of the label, which is 60 wide; the point must arrive as it is, measured
    // from the label's corner and not limited to its area. The shift state is that of the release,
    // with Ctrl added since the press.
    QTest::mouseRelease(label, Qt::MiddleButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(70, 9));
    // Gives a press and a release without a move before them, although the point differs from the
    // last one.
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(1, 2));
    // TShiftState is compared here by Qt's modifier flags, so the expected numbers are built from
    // the same flags.
    const int shift = Qt::ShiftModifier, shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    EXPECT_EQ(events, (std::vector<std::string>{
                          MouseText("move", -1, {}, 5, 6),
                          MouseText("down", mbMiddle, TShiftState(shift), 7, 8),
                          MouseText("up", mbMiddle, TShiftState(shiftCtrl), 70, 9),
                          MouseText("down", mbLeft, {}, 1, 2),
                          MouseText("up", mbLeft, {}, 1, 2),
                      }));
}

TEST(LabelMouse, RightClickShowsThePopupMenu)
{
    QWidget window;
    window.resize(200, 100);
    auto* menu = new TPopupMenu(&window);
    menu->addAction(QStringLiteral("Copy"));
    auto* label = AddLabel(window, {50, 30, 60, 20});
    // The second label stays without a menu and shows that the menu comes from the label's
    // property and not from the window, which owns it.
    auto* plain = AddLabel(window, {50, 60, 60, 20});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Setting no menu must be allowed and have the same effect as leaving the property alone.
    plain->SetPopupMenu(nullptr);
    // What a right click gives the control under the pointer.
    const auto rightClick = [](QWidget* control) {
        // QTest's mouse functions send a widget mouse events only; the request for a menu is an
        // event of its own, so it is made by hand, with the point both in the control and on the
        // screen.
        QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), control->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(control, &request);
    };
    rightClick(plain);
    EXPECT_FALSE(menu->isVisible()) << "a label without a menu shows none";

    label->SetPopupMenu(menu);
    QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(menu->isVisible()) << "only the right button";
    rightClick(label);
    // The event has returned by now, so the menu must be shown without waiting for a choice.
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->pos(), label->mapToGlobal(QPoint(5, 5)));
    // An open popup takes the application's mouse input, so it is closed before another test needs
    // the mouse.
    menu->close();
}

} // namespace

// A form whose handlers record what they were called with.
class TLabelEventsForm : public TForm
{
    Q_OBJECT

public:
    explicit TLabelEventsForm(const QString& description)
    {
        ReadForm(QStringLiteral("TLABELEVENTSFORM"), description);
    }

    // One line per call, in the order of the calls: what happened, the sender's name, then the
    // arguments. Enumerations and flags appear as numbers.
    QStringList Calls;
    TObject* DragObject = nullptr;

public slots:
    // The handlers are slots because a description names them as text; their parameter lists must
    // match the event they are bound to.
    void LabelMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
    {
        Calls << QStringLiteral("down %1 %2 %3 %4 %5")
                     .arg(Sender->objectName())
                     .arg(Button)
                     .arg(Shift)
                     .arg(X)
                     .arg(Y);
    }
    void LabelMouseMove(TObject* Sender, TShiftState Shift, int X, int Y)
    {
        Calls << QStringLiteral("move %1 %2 %3 %4").arg(Sender->objectName()).arg(Shift).arg(X).arg(Y);
    }
    void LabelMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
    {
        Calls << QStringLiteral("up %1 %2 %3 %4 %5")
                     .arg(Sender->objectName())
                     .arg(Button)
                     .arg(Shift)
                     .arg(X)
                     .arg(Y);
    }
    void LabelDragDrop(TObject* Sender, TObject* Source, int X, int Y)
    {
        // Source must not be null here, as its name is read; the same holds for the source in
        // LabelDragOver and the target in LabelEndDrag.
        Calls << QStringLiteral("drop %1 %2 %3 %4")
                     .arg(Sender->objectName(), Source->objectName())
                     .arg(X)
                     .arg(Y);
    }
    void LabelDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)
    {
        Calls << QStringLiteral("over %1 %2 %3 %4 %5")
                     .arg(Sender->objectName(), Source->objectName())
                     .arg(X)
                     .arg(Y)
                     .arg(State);
        // The test calls with false, so a true coming back proves that the argument travels by
        // reference.
        Accept = true;
    }
    void LabelEndDrag(TObject* Sender, TObject* Target, int X, int Y)
    {
        Calls << QStringLiteral("end %1 %2 %3 %4")
                     .arg(Sender->objectName(), Target->objectName())
                     .arg(X)
                     .arg(Y);
    }
    void LabelStartDrag(TObject* Sender, TObject*& DragObject)
    {
        Calls << QStringLiteral("start %1").arg(Sender->objectName());
        // Assigns to the reference parameter, so the caller's own pointer ends up pointing to the
        // form.
        DragObject = this;
    }
};

namespace {

// The parameter is the class name put into the description, so both label classes have to accept
// the same properties and events.
class LabelDescription : public ::testing::TestWithParam<const char*>
{
protected:
    // Registered once before the suite; the reader could not create the objects named in the
    // descriptions otherwise.
    static void SetUpTestSuite() { RegisterClasses<TZQVLabel, TZQVUrlLabel, TPopupMenu>(); }
};

// Every control property of the label's list that a description may set, read back; the events reach
// the form's handlers with their arguments.
TEST_P(LabelDescription, SetsEveryControlPropertyOfTheList)
{
    // The form is 400 x 300 and has slots for the handlers named here. One handler serves two
    // events where the signatures agree, as with OnEndDrag and OnEndDock.
    TLabelEventsForm form(QStringLiteral(R"(object F: TLabelEventsForm
  Width = 400
  Height = 300
  object PmnLabel: TPopupMenu
  end
  object Lbl: %1
    Left = 10
    Top = 20
    Width = 60
    Height = 17
    Align = alBottom
    AutoSize = False
    DragCursor = crHandPoint
    DragMode = dmAutomatic
    PopupMenu = PmnLabel
    OnDragDrop = LabelDragDrop
    OnDragOver = LabelDragOver
    OnEndDrag = LabelEndDrag
    OnMouseDown = LabelMouseDown
    OnMouseMove = LabelMouseMove
    OnMouseUp = LabelMouseUp
    OnStartDrag = LabelStartDrag
    Anchors = [akLeft, akRight, akBottom]
    BiDiMode = bdRightToLeft
    Constraints.MaxHeight = 40
    Constraints.MaxWidth = 500
    Constraints.MinHeight = 10
    Constraints.MinWidth = 20
    DragKind = dkDock
    ParentBiDiMode = False
    OnEndDock = LabelEndDrag
    OnStartDock = LabelStartDrag
  end
  object Other: TZQVLabel
    DragCursor = crDrag
  end
end)")
                              .arg(QLatin1String(GetParam())));
    // findChild also matches subclasses, so it finds the hyperlink label as well; the class name
    // below tells which one was created.
    auto* label = form.findChild<TZQVLabel*>(QStringLiteral("Lbl"));
    ASSERT_TRUE(label);
    EXPECT_STREQ(label->metaObject()->className(), GetParam());
    EXPECT_EQ(label->Align(), alBottom);
    // alBottom overrules Left, Top and Width: the label spans the form's 400 and starts at 300 -
    // 17 = 283. Its height of 17 lies within the constraints of 10 to 40.
    EXPECT_EQ(label->geometry(), QRect(0, 283, 400, 17));
    EXPECT_EQ(label->DragCursor(), crHandPoint);
    EXPECT_EQ(form.findChild<TZQVLabel*>(QStringLiteral("Other"))->DragCursor(), -12);
    EXPECT_EQ(label->DragMode(), dmAutomatic);
    EXPECT_EQ(label->PopupMenu(), form.findChild<TPopupMenu*>(QStringLiteral("PmnLabel")));
    EXPECT_EQ(label->Anchors(), akLeft | akRight | akBottom);
    EXPECT_EQ(label->BiDiMode(), bdRightToLeft);
    const TSizeConstraints& c = *label->Constraints();
    EXPECT_EQ((std::vector<int>{c.MinWidth(), c.MinHeight(), c.MaxWidth(), c.MaxHeight()}),
              (std::vector<int>{20, 10, 500, 40}));
    EXPECT_EQ(label->DragKind(), dkDock);
    EXPECT_FALSE(label->ParentBiDiMode());

    QLabel source;
    source.setObjectName(QStringLiteral("Src"));
    bool accept = false;
    TObject* dragObject = nullptr;
    // The handlers are taken from the properties and called directly, so the arguments are known
    // and no mouse or drag has to be played out.
    label->OnMouseDown()(label, mbRight, Qt::ShiftModifier, 1, 2);
    label->OnMouseMove()(label, Qt::ControlModifier, 3, 4);
    label->OnMouseUp()(label, mbMiddle, {}, 5, 6);
    label->OnDragDrop()(label, &source, 7, 8);
    label->OnDragOver()(label, &source, 9, 10, dsDragMove, accept);
    label->OnEndDrag()(label, &source, 11, 12);
    label->OnStartDrag()(label, dragObject);
    EXPECT_TRUE(accept) << "the handler's answer comes back";
    EXPECT_EQ(dragObject, &form);
    // Cleared again, so that the second check can succeed only if OnStartDock really called the
    // handler.
    dragObject = nullptr;
    label->OnEndDock()(label, &source, 13, 14);
    label->OnStartDock()(label, dragObject);
    EXPECT_EQ(dragObject, &form);
    // Sender and arguments must arrive in their places, which is why each call uses numbers of its
    // own. An empty shift state shows as 0, and the two docking events leave the same words as the
    // dragging ones.
    EXPECT_EQ(form.Calls, (QStringList{
                              QStringLiteral("down Lbl %1 %2 1 2").arg(mbRight).arg(int(Qt::ShiftModifier)),
                              QStringLiteral("move Lbl %1 3 4").arg(int(Qt::ControlModifier)),
                              QStringLiteral("up Lbl %1 0 5 6").arg(mbMiddle),
                              QStringLiteral("drop Lbl Src 7 8"),
                              QStringLiteral("over Lbl Src 9 10 %1").arg(dsDragMove),
                              QStringLiteral("end Lbl Src 11 12"),
                              QStringLiteral("start Lbl"),
                              QStringLiteral("end Lbl Src 13 14"),
                              QStringLiteral("start Lbl"),
                          }));
}

TEST_P(LabelDescription, AHandlerOfAnotherSignatureIsRefused)
{
    // Each binding names a slot that exists but takes other parameters, so the refusal comes from
    // the signature and not from an unknown name.
    for (const char* binding : {"OnMouseDown = LabelMouseMove", "OnMouseMove = LabelMouseDown",
                                "OnDragOver = LabelDragDrop", "OnStartDrag = LabelEndDrag"}) {
        const QString description =
            QStringLiteral("object F: TLabelEventsForm\n  object L: %1\n    %2\n  end\nend")
                .arg(QLatin1String(GetParam()), QLatin1String(binding));
        // The error comes while the form is read, before any event could call a handler with
        // arguments that do not fit.
        EXPECT_THROW(TLabelEventsForm{description}, EReadError) << binding;
    }
}

// The class names serve as test names too, which works because they consist of letters only.
INSTANTIATE_TEST_SUITE_P(Classes, LabelDescription, ::testing::Values("TZQVLabel", "TZQVUrlLabel"),
                         [](const auto& info) { return std::string(info.param); });

} // namespace

#include "ZQVCtrlsTest.moc"
