// The 3-D label: the copies it paints for every style, custom effects, layout and offsets, the
// disabled look, the measuring rule, the style transitions and the mouse enter and leave events.
#include "controls/ZQVCtrls.h"
#include "platform/gui/Form.h"
#include "platform/gui/FormReader.h"
#include "tests/support/Pictures.h"

#include <QMetaEnum>
#include <QPainter>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace Pictures;

namespace {

static_assert(sizeof(TLabelStyle) == 1 && sizeof(TDirection) == 1, "one-byte enumerations");

template <class E> std::string Key(E value)
{
    const char* key = QMetaEnum::fromType<E>().valueToKey(value);
    return key ? key : std::to_string(int(value));
}

} // namespace

// Test output names the enumeration values.
namespace ZQVCtrls {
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

std::unique_ptr<TZQVLabel> MakeLabel(int width = 70, int height = 44)
{
    auto label = std::make_unique<TZQVLabel>();
    label->SetAutoSize(false);
    label->SetBounds(0, 0, width, height);
    label->Font()->SetName(QStringLiteral("DejaVu Sans"));
    label->Font()->SetHeight(-20);
    label->Font()->SetStyle(fsBold);
    label->SetColor(clWhite);
    label->SetOffsetX(Margin);
    label->SetOffsetY(Margin);
    label->SetCaption(QStringLiteral("Ab"));
    return label;
}

// The plain text of a label made by MakeLabel, in WindowText.
QImage Reference()
{
    auto label = MakeLabel();
    return Render(*label);
}

using TSetup = std::function<void(TZQVLabel&)>;

TSetup Style(TLabelStyle style)
{
    return [style](TZQVLabel& label) { label.SetLabelStyle(style); };
}

struct TPaintCase
{
    const char* name;
    TSetup setup;
    std::vector<TCopy> copies;
};

void PrintTo(const TPaintCase& c, std::ostream* os)
{
    *os << c.name;
}

class LabelPaint : public ::testing::TestWithParam<TPaintCase>
{
protected:
    TDistinctColors colors;
};

TEST_P(LabelPaint, DrawsEachCopyAtItsOffsetInItsColour)
{
    const QImage reference = Reference();
    ASSERT_GT(CountPixels(reference, WindowText), 50) << "the reference text must show";
    auto label = MakeLabel();
    GetParam().setup(*label);
    EXPECT_TRUE(SameImage(Render(*label), Compose(reference, WindowText, GetParam().copies)));
}

const TCopy T{0, 0, WindowText};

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
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Custom, LabelPaint,
    ::testing::Values(
        TPaintCase{"NegativeShadowDepth",
                   [](TZQVLabel& l) {
                       l.SetShadowDirection(drDownRight);
                       l.SetShadowDepth(-1);
                       l.SetShadowSize(1);
                   },
                   {{-1, -1, Shadow}, {0, 0, Highlight}, T}},
        TPaintCase{"ShadowRunFromDepthTwo",
                   [](TZQVLabel& l) {
                       l.SetShadowDirection(drRight);
                       l.SetShadowDepth(2);
                       l.SetShadowSize(3);
                   },
                   {{2, 0, Shadow}, {3, 0, Shadow}, {4, 0, Shadow}, {0, 0, Highlight}, T}},
        TPaintCase{"OwnColoursOnARaisedLabel",
                   [](TZQVLabel& l) {
                       l.SetLabelStyle(lsRaisedShadow);
                       l.SetHighlightColor(clYellow);
                       l.SetShadowColor(clMaroon);
                       l.Font()->SetColor(clTeal);
                   },
                   {{1, 1, QColor(128, 0, 0)}, {-1, -1, QColor(255, 255, 0)}, {0, 0, QColor(0, 128, 128)}}},
        TPaintCase{"ZeroShadowSizeDrawsNoShadow",
                   [](TZQVLabel& l) {
                       l.SetLabelStyle(lsShadow);
                       l.SetShadowSize(0);
                   },
                   {{0, 0, Highlight}, T}},
        // Offsets move the text and every copy; the background stays where it is.
        TPaintCase{"OffsetXMovesEveryCopy",
                   [](TZQVLabel& l) {
                       l.SetLabelStyle(lsRaisedShadow);
                       l.SetOffsetX(Margin + 5);
                   },
                   {{6, 1, Shadow}, {4, -1, Highlight}, {5, 0, WindowText}}},
        TPaintCase{"NegativeOffsetYMovesUp",
                   [](TZQVLabel& l) {
                       l.SetLabelStyle(lsRaisedShadow);
                       l.SetOffsetY(Margin - 3);
                   },
                   {{1, -2, Shadow}, {-1, -4, Highlight}, {0, -3, WindowText}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every direction, for the shadow (depth 2) and for the highlight (depth -1: against the direction).
struct TDirectionCase
{
    TDirection direction;
    int dx;
    int dy;
};

void PrintTo(const TDirectionCase& c, std::ostream* os)
{
    *os << Key(c.direction);
}

class LabelDirection : public ::testing::TestWithParam<TDirectionCase>
{
protected:
    TDistinctColors colors;
};

TEST_P(LabelDirection, ShiftsCopiesByDepthSteps)
{
    const auto [direction, dx, dy] = GetParam();
    auto label = MakeLabel();
    label->SetShadowDirection(direction);
    label->SetShadowDepth(2);
    label->SetShadowSize(1);
    label->SetHighlightDirection(direction);
    label->SetHighlightDepth(-1);
    EXPECT_TRUE(SameImage(Render(*label), Compose(Reference(), WindowText,
                                                  {{2 * dx, 2 * dy, Shadow}, {-dx, -dy, Highlight}, T})));
}

INSTANTIATE_TEST_SUITE_P(Directions, LabelDirection,
                         ::testing::Values(TDirectionCase{drNone, 0, 0}, TDirectionCase{drUp, 0, -1},
                                           TDirectionCase{drUpRight, 1, -1}, TDirectionCase{drRight, 1, 0},
                                           TDirectionCase{drDownRight, 1, 1}, TDirectionCase{drDown, 0, 1},
                                           TDirectionCase{drDownLeft, -1, 1}, TDirectionCase{drLeft, -1, 0},
                                           TDirectionCase{drUpLeft, -1, -1}),
                         [](const auto& info) { return Key(info.param.direction); });

const auto AllStyles =
    ::testing::Values(lsNormal, lsCustom, lsLowered, lsLoweredColor, lsLoweredShadow, lsRaised, lsRaisedColor,
                      lsRaisedShadow, lsRaisedShadowLarge, lsShadow);

class LabelDisabled : public ::testing::TestWithParam<TLabelStyle>
{
protected:
    TDistinctColors colors;
};

TEST_P(LabelDisabled, IsEmbossedWithoutEffects)
{
    auto label = MakeLabel();
    label->SetLabelStyle(GetParam());
    label->SetShadowSize(3); // effects that would show if they were drawn
    label->SetEnabled(false);
    EXPECT_TRUE(
        SameImage(Render(*label), Compose(Reference(), WindowText, {{1, 1, Highlight}, {0, 0, Shadow}})));
}

INSTANTIATE_TEST_SUITE_P(Styles, LabelDisabled, AllStyles, [](const auto& info) { return Key(info.param); });

// ---- layout

struct TLayoutCase
{
    int height;
    TTextLayout layout;
    TLabelStyle style;
    int shift;
};

void PrintTo(const TLayoutCase& c, std::ostream* os)
{
    *os << "height " << c.height << ", " << Key(c.layout) << ", " << Key(c.style);
}

class LabelLayout : public ::testing::TestWithParam<TLayoutCase>
{
protected:
    TDistinctColors colors;

    // A label whose text measures 13 pixels high.
    static std::unique_ptr<TZQVLabel> Make(int height)
    {
        auto label = MakeLabel(40, height);
        label->Font()->SetHeight(-11);
        label->Font()->SetStyle({});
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
    tall->DrawLabelText(measured, DT_CALCRECT);
    ASSERT_EQ(measured.Height(), 13) << "the test font measures differently";
    const QImage reference = Render(*tall);

    auto label = Make(c.height);
    label->SetLayout(c.layout);
    label->SetLabelStyle(c.style);
    std::vector<TCopy> copies;
    if (c.style == lsRaisedShadow)
        copies = {{1, 1 + c.shift, Shadow}, {-1, -1 + c.shift, Highlight}};
    copies.push_back({0, c.shift, WindowText});
    QImage expected = Compose(reference, WindowText, copies);
    EXPECT_TRUE(SameImage(Render(*label), expected.copy(0, 0, 40, c.height)));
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
    const char* caption;
    bool showAccelChar;
    // The text that shows, measured without prefix processing.
    const char* shown;
};

void PrintTo(const TMeasureCase& c, std::ostream* os)
{
    *os << '"' << c.caption << "\" ShowAccelChar " << c.showAccelChar;
}

class LabelMeasure : public ::testing::TestWithParam<TMeasureCase>
{
};

TEST_P(LabelMeasure, MeasuresThePlainTextWithAtLeastOneCharacter)
{
    const TMeasureCase& c = GetParam();
    auto label = MakeLabel();
    label->SetCaption(QString::fromUtf8(c.caption));
    label->SetShowAccelChar(c.showAccelChar);
    TCanvas canvas;
    canvas.SetFont(*label->Font());
    TRect expected{3, 4, 3, 4};
    DrawText(canvas, QString::fromUtf8(c.shown), expected, DT_CALCRECT | DT_NOPREFIX);
    ASSERT_GT(expected.Width(), 0);

    // The effects and the disabled look draw copies, but the measured rectangle is the plain text's.
    for (TLabelStyle style : {lsNormal, lsRaisedShadowLarge})
        for (bool enabled : {true, false}) {
            label->SetLabelStyle(style);
            label->SetEnabled(enabled);
            TRect rect{3, 4, 60, 40};
            label->DrawLabelText(rect, DT_CALCRECT);
            EXPECT_EQ(rect, expected)
                << "style " << int(style) << ", enabled " << enabled << ": " << rect.Left << "," << rect.Top
                << "," << rect.Right << "," << rect.Bottom;
        }
}

INSTANTIATE_TEST_SUITE_P(Captions, LabelMeasure,
                         ::testing::Values(TMeasureCase{"", true, " "}, TMeasureCase{"", false, " "},
                                           TMeasureCase{"&", true, " "}, TMeasureCase{"&", false, "&"},
                                           TMeasureCase{"&&", true, "&"}, TMeasureCase{"&A", true, "A"},
                                           TMeasureCase{"&A", false, "&A"}, TMeasureCase{"Ab", true, "Ab"}));

TEST(LabelMeasureCall, LeavesTheRectangleAloneWhenDrawing)
{
    TDistinctColors colors;
    auto label = MakeLabel();
    label->SetLabelStyle(lsRaisedShadowLarge);
    QImage image(70, 44, QImage::Format_RGB32);
    QPainter painter(&image);
    label->Canvas().SetHandle(&painter);
    TRect rect{3, 4, 60, 40};
    label->DrawLabelText(rect, 0);
    label->Canvas().SetHandle(nullptr);
    EXPECT_EQ(rect, (TRect{3, 4, 60, 40}));
}

// ---- accelerator character

TEST(LabelAccelerator, ShowsTheAmpersandOnlyWhenAccelCharsAreOff)
{
    TDistinctColors colors;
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
    EXPECT_EQ(BoundingBox(marked, WindowText).left(), BoundingBox(plain, WindowText).left());
}

// ---- style transitions

struct TEffects
{
    TDirection highlightDirection;
    qint32 highlightDepth;
    TColor highlightColor;
    TDirection shadowDirection;
    qint32 shadowDepth;
    quint32 shadowSize;
    TColor shadowColor;

    bool operator==(const TEffects& o) const
    {
        return highlightDirection == o.highlightDirection && highlightDepth == o.highlightDepth &&
               highlightColor == o.highlightColor && shadowDirection == o.shadowDirection &&
               shadowDepth == o.shadowDepth && shadowSize == o.shadowSize && shadowColor == o.shadowColor;
    }
};

void PrintTo(const TEffects& e, std::ostream* os)
{
    *os << "highlight " << int(e.highlightDirection) << "x" << e.highlightDepth << " colour " << std::hex
        << e.highlightColor << ", shadow " << std::dec << int(e.shadowDirection) << "x" << e.shadowDepth
        << " size " << e.shadowSize << " colour " << std::hex << e.shadowColor << std::dec;
}

TEffects EffectsOf(const TZQVCustomLabel& label)
{
    return {label.HighlightDirection(), label.HighlightDepth(), label.HighlightColor(),
            label.ShadowDirection(),    label.ShadowDepth(),    label.ShadowSize(),
            label.ShadowColor()};
}

// Every effect set away from any style's values.
void MakeOddlyCustom(TZQVCustomLabel& label)
{
    label.SetHighlightDirection(drLeft);
    label.SetHighlightDepth(7);
    label.SetHighlightColor(clLime);
    label.SetShadowDirection(drUp);
    label.SetShadowDepth(-3);
    label.SetShadowSize(9);
    label.SetShadowColor(clPurple);
}

struct TStyleRow
{
    TLabelStyle style;
    TEffects effects;
    bool faceText;
};

void PrintTo(const TStyleRow& r, std::ostream* os)
{
    *os << Key(r.style);
}

class LabelStyleTable : public ::testing::TestWithParam<TStyleRow>
{
};

TEST_P(LabelStyleTable, SetsTheSevenEffectsAndTheFontColour)
{
    const TStyleRow& row = GetParam();
    for (bool fromCustom : {false, true}) {
        TZQVLabel label;
        label.Font()->SetColor(clRed);
        if (fromCustom)
            MakeOddlyCustom(label);
        label.SetLabelStyle(row.style);
        EXPECT_EQ(label.LabelStyle(), row.style);
        EXPECT_EQ(EffectsOf(label), row.effects) << "from custom " << fromCustom;
        EXPECT_EQ(label.Font()->Color(), row.faceText ? clBtnFace : clRed);
        EXPECT_FALSE(label.IsEffectStored());
    }
}

constexpr TColor H = clBtnHighlight;
constexpr TColor S = clBtnShadow;

INSTANTIATE_TEST_SUITE_P(
    Styles, LabelStyleTable,
    ::testing::Values(TStyleRow{lsLowered, {drDownRight, 1, H, drNone, 0, 0, S}, false},
                      TStyleRow{lsLoweredColor, {drDownRight, 1, H, drUpLeft, 1, 1, S}, true},
                      TStyleRow{lsLoweredShadow, {drDownRight, 1, H, drUpLeft, 1, 1, S}, false},
                      TStyleRow{lsRaised, {drUpLeft, 1, H, drNone, 0, 0, S}, false},
                      TStyleRow{lsRaisedColor, {drUpLeft, 1, H, drDownRight, 1, 1, S}, true},
                      TStyleRow{lsRaisedShadow, {drUpLeft, 1, H, drDownRight, 1, 1, S}, false},
                      TStyleRow{lsRaisedShadowLarge, {drUpLeft, 1, H, drDownRight, 1, 4, S}, false},
                      TStyleRow{lsShadow, {drNone, 0, H, drDownRight, 2, 1, S}, false}),
    [](const auto& info) { return Key(info.param.style); });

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
    label.SetHighlightColor(clYellow);
    const TEffects custom{drUpLeft, 1, clYellow, drNone, 0, 0, clBtnShadow};
    EXPECT_EQ(label.LabelStyle(), lsCustom);
    EXPECT_EQ(EffectsOf(label), custom);
    EXPECT_TRUE(label.IsEffectStored());

    label.SetLabelStyle(lsCustom);
    EXPECT_EQ(EffectsOf(label), custom);

    label.SetLabelStyle(lsRaised);
    EXPECT_EQ(label.HighlightColor(), clBtnHighlight);
    EXPECT_EQ(label.LabelStyle(), lsRaised);
}

TEST(LabelStyle, ChoosingCustomKeepsTheEffects)
{
    TZQVLabel label;
    label.SetLabelStyle(lsRaisedShadowLarge);
    const TEffects before = EffectsOf(label);
    label.SetLabelStyle(lsCustom);
    EXPECT_EQ(label.LabelStyle(), lsCustom);
    EXPECT_EQ(EffectsOf(label), before);
}

TEST(LabelStyle, ColourStyleSetsTheFontColourAsAnOrdinaryFontChange)
{
    for (TLabelStyle style : {lsLoweredColor, lsRaisedColor}) {
        TZQVLabel parent;
        auto* label = new TZQVLabel(&parent);
        ASSERT_TRUE(label->ParentFont());
        label->SetLabelStyle(style);
        EXPECT_EQ(label->Font()->Color(), clBtnFace);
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

TEST_P(LabelEffectProperty, NewValueMakesTheStyleCustom)
{
    const auto& [name, value] = GetParam();
    TZQVLabel label;
    label.SetLabelStyle(lsRaisedShadow);
    const QVariant old = label.property(name);
    ASSERT_TRUE(old.isValid()) << name;

    ASSERT_TRUE(label.setProperty(name, old));
    EXPECT_EQ(label.LabelStyle(), lsRaisedShadow) << "the same value";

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

INSTANTIATE_TEST_SUITE_P(Effects, LabelEffectProperty,
                         ::testing::Values(std::make_tuple("HighlightDirection", QVariant::fromValue(drDown)),
                                           std::make_tuple("HighlightDepth", QVariant(3)),
                                           std::make_tuple("HighlightColor", QVariant(int(clYellow))),
                                           std::make_tuple("ShadowDirection", QVariant::fromValue(drLeft)),
                                           std::make_tuple("ShadowDepth", QVariant(-2)),
                                           std::make_tuple("ShadowSize", QVariant(5u)),
                                           std::make_tuple("ShadowColor", QVariant(int(clMaroon)))));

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
    const std::pair<const char*, QVariant> stored[] = {
        {"LabelStyle", QStringLiteral("lsCustom")},
        {"HighlightDirection", QStringLiteral("drDownLeft")},
        {"ShadowSize", 3},
        {"ShadowColor", int(clRed)},
    };
    const TEffects expected{drDownLeft, 0, clBtnHighlight, drNone, 0, 3, clRed};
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
    EXPECT_FALSE(label.setProperty("LabelStyle", QStringLiteral("lsEmbossed")));
    EXPECT_EQ(label.LabelStyle(), lsRaisedShadow);

    // Numbers outside the enumerations are not values of them; they change nothing.
    label.setProperty("LabelStyle", 42);
    label.setProperty("ShadowDirection", 100);
    EXPECT_EQ(label.LabelStyle(), lsRaisedShadow);
    EXPECT_EQ(label.ShadowDirection(), drDownRight);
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
    ASSERT_TRUE(QMetaObject::invokeMethod(&label, "IsEffectStored", Q_RETURN_ARG(bool, stored)));
    EXPECT_FALSE(stored);
    label.SetShadowSize(2);
    ASSERT_TRUE(QMetaObject::invokeMethod(&label, "IsEffectStored", Q_RETURN_ARG(bool, stored)));
    EXPECT_TRUE(stored);
}

} // namespace

class TLabelForm : public TForm
{
    Q_OBJECT

public:
    explicit TLabelForm(const QString& description) { ReadForm(QStringLiteral("TLABELFORM"), description); }
};

namespace {

// As a form description holds them: the font before the style, the effects of a custom label in any
// order.
TEST(LabelProperties, ReadFromAFormDescription)
{
    RegisterClass<TZQVLabel>();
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
    EXPECT_EQ(product->BoundsRect(), (TRect{77, 23, 296, 61}));
    EXPECT_EQ(product->LabelStyle(), lsRaisedColor);
    EXPECT_EQ(product->Font()->Color(), clBtnFace) << "the style comes after the font";
    EXPECT_EQ(product->Font()->Height(), -25);
    EXPECT_FALSE(product->ParentFont());

    auto* custom = form.findChild<TZQVLabel*>(QStringLiteral("LblCustom"));
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->LabelStyle(), lsCustom);
    EXPECT_EQ(EffectsOf(*custom), (TEffects{drDownLeft, 0, clBtnHighlight, drNone, 0, 3, clRed}));
    EXPECT_EQ(custom->OffsetY(), -2);
    EXPECT_EQ(custom->Layout(), tlCenter);
    EXPECT_EQ(custom->Alignment(), taRightJustify);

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
    auto* label = new TZQVLabel(&window);
    label->SetAutoSize(false);
    label->SetBounds(50, 30, 60, 20);
    std::vector<std::pair<std::string, QObject*>> events;
    label->SetOnMouseEnter([&](TObject* sender) { events.emplace_back("enter", sender); });
    label->SetOnMouseLeave([&](TObject* sender) { events.emplace_back("leave", sender); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QWindow* handle = window.windowHandle();
    QTest::mouseMove(handle, QPoint(10, 10));
    QTest::mouseMove(handle, QPoint(60, 40));
    QTest::mouseMove(handle, QPoint(70, 42));
    EXPECT_EQ(events, (decltype(events){{"enter", label}}));
    QTest::mouseMove(handle, QPoint(150, 80));
    EXPECT_EQ(events, (decltype(events){{"enter", label}, {"leave", label}}));
}

} // namespace

#include "ZQVCtrlsTest.moc"
