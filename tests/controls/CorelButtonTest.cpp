/*
 * Checks how TCorelButton looks, repaints, clicks and publishes its properties. Pictures arise in
 * two ways: Render calls DrawItem on an off-screen image with a state the test chooses, while grab
 * on a shown button goes through paintEvent, where the widget supplies the state. They are
 * compared with ExpectedFace, built from line tables, and ExpectedCaption, drawn by the text
 * routine; distinct system colours tell the parts apart. The screen's cursor is shared state that
 * decides the hot look, so the fixture moves it away first. After moving the pointer, shown-button
 * tests Pump before they look or count.
 */
#include "controls/CorelButton.h"
#include "platform/gui/DrawText.h"
#include "platform/gui/Form.h"
#include "platform/gui/FormReader.h"
#include "tests/support/Pictures.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Delivers pending events, and what they post in turn: a pointer move brings an enter event, whose
// update request brings the paint.
void Pump()
{
    // One pass may leave behind what its own events posted, so a single call could stop short of
    // the paint.
    for (int round = 0; round < 3; ++round)
        QApplication::processEvents();
}

// The distinct system colours as pixel values.
const QRgb Face = Pictures::Face.rgb();
const QRgb Light = Pictures::Highlight.rgb();
const QRgb Dark = Pictures::Shadow.rgb();
// Must differ from WinText: the frame and the hot edge are drawn in WinText, and PixelsOf finds
// the caption by looking for Text over the whole image.
const QRgb Text = Pictures::ButtonText.rgb();
const QRgb WinText = Pictures::WindowText.rgb();
// Shows pixels that nothing painted.
const QRgb Unpainted = qRgb(0xFF, 0x00, 0xFF);

// The using-declarations make the base's notifications, DrawItem and SetButtonStyle callable from
// the tests, so a test can send one notification or draw one state without a real event.
class TTestButton : public TCorelButton
{
public:
    using TCorelButton::CMMouseEnter;
    using TCorelButton::CMMouseLeave;
    using TCorelButton::DrawItem;
    using TCorelButton::SetButtonStyle;
    using TCorelButton::TCorelButton;

    // Counts calls of paintEvent, whether they come from the event loop, a synchronous repaint or
    // grab. Render leaves it alone, because it calls DrawItem directly.
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++Paints;
        TCorelButton::paintEvent(event);
    }
};

// The suite of ShownButtonTest inherits these two static functions, so the colours are set up and
// dropped once more for it; the suites run one after the other and can share the one static
// member.
class CorelButtonTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Colors.emplace(); }
    static void TearDownTestSuite() { Colors.reset(); }

    // A pointer left over a button's place by the test before would turn a flat expectation into a
    // hot one.
    void SetUp() override { PointAway(); }

    // The pointer somewhere no test puts a button.
    static void PointAway()
    {
        QCursor::setPos(700, 550);
        // Delivers what the move caused before the test makes its own button, so that nothing of
        // it is counted there.
        Pump();
    }

    // Draws the button as it would look in the given state, without showing it. The hot look is
    // not part of the state: it follows the cursor's position at the time of the call.
    static QImage Render(TTestButton& button, const TButtonDrawState& state)
    {
        // RGB32 pixels read back with full alpha, as QColor::rgb and qRgb give them, so colours
        // compare as plain numbers.
        QImage image(button.size(), QImage::Format_RGB32);
        // A pixel that DrawItem leaves out keeps this colour and so differs from the expected
        // face.
        image.fill(Unpainted);
        QPainter painter(&image);
        button.DrawItem(painter, state);
        return image;
    }

    // Optional, so that the object is built when a suite starts and destroyed when it ends,
    // instead of living from program start to exit.
    static inline std::optional<Pictures::TDistinctColors> Colors;
};

// The pixels the edge tables give, the caption left out.
enum class TEdge { Flat, Hot, Pressed };

// Builds the expected picture from lines alone. left and top are the first column and row inside
// the frame, right and bottom one past the last. For 75 x 23 with a frame they are 1, 1, 74 and
// 22, so the edges run over columns 1 to 73 and rows 1 to 21.
QImage ExpectedFace(QSize size, bool framed, bool focusRect, TEdge edge)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Face);
    // Both ends are included, here and in column; a range whose end lies before its start draws
    // nothing.
    const auto row = [&](int y, int x0, int x1, QRgb c) {
        for (int x = x0; x <= x1; ++x)
            image.setPixel(x, y, c);
    };
    const auto column = [&](int x, int y0, int y1, QRgb c) {
        for (int y = y0; y <= y1; ++y)
            image.setPixel(x, y, c);
    };
    const int w = size.width(), h = size.height();
    int left = 0, top = 0, right = w, bottom = h;
    // The frame takes one pixel on each side and pushes the edges inwards, so a framed button has
    // the same edges on a face two pixels smaller each way.
    if (framed) {
        row(0, 0, w - 1, WinText);
        row(h - 1, 0, w - 1, WinText);
        column(0, 0, h - 1, WinText);
        column(w - 1, 0, h - 1, WinText);
        left = top = 1;
        right = w - 1;
        bottom = h - 1;
    }
    // Stops one pixel short at both far ends. Without a frame on 75 x 23 the row covers columns 0
    // to 73 and the column rows 1 to 21, which leaves the top-right and bottom-left corners to
    // bottomRight.
    const auto topLeft = [&](QRgb c) {
        row(top, left, right - 2, c);
        column(left, top + 1, bottom - 2, c);
    };
    // Owns three corners: the column starts in the top-right one, and the row takes both bottom
    // ones.
    const auto bottomRight = [&](QRgb c) {
        column(right - 1, top, bottom - 2, c);
        row(bottom - 1, left, right - 1, c);
    };
    switch (edge) {
    case TEdge::Flat:
        topLeft(Light);
        bottomRight(Dark);
        break;
    // Two lines deep at the bottom right: WinText outside and Dark just inside it. Unframed at 75
    // x 23 the Dark lines are column 73, rows 1 to 20, and row 21, columns 1 to 73.
    case TEdge::Hot:
        topLeft(Light);
        bottomRight(WinText);
        column(right - 2, top + 1, bottom - 3, Dark);
        row(bottom - 2, left + 1, right - 2, Dark);
        break;
    // The flat edges with their two colours exchanged.
    case TEdge::Pressed:
        topLeft(Dark);
        bottomRight(Light);
        break;
    }
    // The platform routine draws the rectangle, so the table settles its place, (4, 4, 71, 19) for
    // 75 x 23, and takes its pattern as given. The distance is counted from the button's outer
    // edge, frame included.
    if (focusRect) {
        QPainter painter(&image);
        DrawFocusRect(painter, {4, 4, w - 4, h - 4});
    }
    return image;
}

using TPixels = std::set<std::pair<int, int>>;

// Gathers coordinates rather than a picture, so that sets can be compared, shifted or boxed. The
// borders of within are included and must lie inside the image; a rectangle without rows or
// columns gives an empty set.
TPixels PixelsOf(const QImage& image, QRgb colour, const QRect& within)
{
    TPixels pixels;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (image.pixel(x, y) == colour)
                pixels.insert({x, y});
    return pixels;
}

TPixels PixelsOf(const QImage& image, QRgb colour)
{
    return PixelsOf(image, colour, image.rect());
}

// Where the classic text routine puts the caption in the button text colour for a rectangle.
TPixels ExpectedCaption(const TCorelButton& button, const QString& caption, TRect rect)
{
    QImage image(button.size(), QImage::Format_RGB32);
    image.fill(Face);
    QPainter painter(&image);
    TCanvas canvas;
    canvas.SetHandle(&painter);
    canvas.SetFont(*button.Font());
    // Comes after SetFont, which brings the button's own font colour along; the caption is
    // expected in the button text colour whatever that is.
    canvas.Font().SetColor(clBtnText);
    // A clear brush keeps the text from filling its background.
    canvas.Brush().SetStyle(bsClear);
    DrawText(canvas, caption, rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    // Lets go of the painter while both objects still exist.
    canvas.SetHandle(nullptr);
    return PixelsOf(image, Text);
}

// May yield points outside the image, which does no harm because the result is only looked up as a
// set.
TPixels Shifted(const TPixels& pixels, int dx, int dy)
{
    TPixels shifted;
    for (const auto& [x, y] : pixels)
        shifted.insert({x + dx, y + dy});
    return shifted;
}

// The size hint is the present size and not one worked out from the caption: after SetBounds it is
// 100 x 31, although the caption is still empty.
TEST_F(CorelButtonTest, NewButtonIs75By23AndMeasuresAsItsCurrentSize)
{
    TCorelButton button;
    EXPECT_EQ(button.Width(), 75);
    EXPECT_EQ(button.Height(), 23);
    EXPECT_EQ(button.sizeHint(), QSize(75, 23));
    button.SetBounds(5, 6, 100, 31);
    EXPECT_EQ(button.sizeHint(), QSize(100, 31));
}

// Every pixel of an empty-caption button, against the edge tables and the rectangle rules.
TEST_F(CorelButtonTest, FaceFrameEdgesAndFocusRectangleMatchTheTables)
{
    // Keeps apart what reaches the button by different ways: the style through SetButtonStyle, the
    // state as the argument of DrawItem, hot through the cursor and disabled also through the
    // control's own flag.
    struct TFaceCase
    {
        const char* Name;
        QSize Size;
        bool DefaultStyle;
        // The three flags stand in the order pressed, focused, disabled.
        TButtonDrawState State;
        bool Hot;
        bool ControlDisabled;
        TEdge Edge;
    };
    // On 12 x 9 the focus rectangle shrinks to (4, 4, 8, 5), four pixels by one, so the small
    // cases show that the rules do not depend on the usual size.
    const QSize normal(75, 23), small(12, 9);
    // The pairs tell the rules apart: pressed wins over hot, a disabled button still gets the hot
    // edge, and a frame needs only one of active and focused.
    const TFaceCase Cases[] = {
        {"flat", normal, false, {}, false, false, TEdge::Flat},
        {"hot", normal, false, {}, true, false, TEdge::Hot},
        {"pressed", normal, false, {true, false, false}, false, false, TEdge::Pressed},
        {"pressed under the pointer", normal, false, {true, false, false}, true, false, TEdge::Pressed},
        {"active button, not focused", normal, true, {}, false, false, TEdge::Flat},
        {"focused, not the active button", normal, false, {false, true, false}, false, false, TEdge::Flat},
        {"active and focused", normal, true, {false, true, false}, false, false, TEdge::Flat},
        {"active and focused, hot", normal, true, {false, true, false}, true, false, TEdge::Hot},
        {"active and focused, pressed", normal, true, {true, true, false}, true, false, TEdge::Pressed},
        {"disabled, hot", normal, false, {false, false, true}, true, true, TEdge::Hot},
        {"small, flat", small, false, {}, false, false, TEdge::Flat},
        {"small, active and focused, hot", small, true, {false, true, false}, true, false, TEdge::Hot},
    };
    for (const TFaceCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        TTestButton button;
        // The button has no parent, so its bounds are screen coordinates: (305, 305) lies inside
        // even the 12 x 9 button, which ends at (311, 308).
        button.SetBounds(300, 300, c.Size.width(), c.Size.height());
        button.SetEnabled(!c.ControlDisabled);
        button.SetButtonStyle(c.DefaultStyle);
        // No event is delivered between this line and Render, so the expected edge follows from
        // where the cursor stands and not from an enter notification.
        QCursor::setPos(c.Hot ? QPoint(305, 305) : QPoint(10, 10));

        const QImage image = Render(button, c.State);

        // Either flag brings the frame, but the focus rectangle needs both.
        const bool framed = c.DefaultStyle || c.State.Focused;
        const bool focusRect = c.DefaultStyle && c.State.Focused;
        // Difference answers with an empty string when the images agree, and otherwise its text
        // explains the failure.
        EXPECT_EQ(Pictures::Difference(image, ExpectedFace(c.Size, framed, focusRect, c.Edge)), "");
    }
}

// The caption is centred in, and clipped to, the rectangle of the state, moved by (1, 1) when pressed.
TEST_F(CorelButtonTest, CaptionRectangleFollowsTheState)
{
    struct TCaptionRectCase
    {
        const char* Name;
        bool DefaultStyle;
        TButtonDrawState State;
        // Right and bottom lie one past the last pixel. Pressing moves the rectangle without
        // shrinking it: (0, 0, 75, 23) becomes (1, 1, 76, 24), and (4, 4, 71, 19) becomes (5, 5,
        // 72, 20).
        TRect Rect;
    };
    const int w = 75, h = 23;
    const TCaptionRectCase Cases[] = {
        {"plain", false, {}, {0, 0, w, h}},
        {"focused", false, {false, true, false}, {1, 1, w - 1, h - 1}},
        {"active", true, {}, {1, 1, w - 1, h - 1}},
        {"active and focused", true, {false, true, false}, {4, 4, w - 4, h - 4}},
        {"pressed", false, {true, false, false}, {1, 1, w + 1, h + 1}},
        {"active, focused and pressed", true, {true, true, false}, {5, 5, w - 3, h - 3}},
    };
    // The first caption covers the accelerator underline, the second is too wide for the button
    // and covers the clipping.
    for (const QString& caption : {QStringLiteral("Con&vert"), QStringLiteral("WWWWWWWWWWWWWWWWWWWW")}) {
        for (const TCaptionRectCase& c : Cases) {
            SCOPED_TRACE(std::string(c.Name) + ", " + caption.toStdString());
            TTestButton button;
            button.SetCaption(caption);
            button.SetButtonStyle(c.DefaultStyle);

            const TPixels text = PixelsOf(Render(button, c.State), Text);

            // Two empty sets would be equal, so the comparison below proves something only if text
            // was drawn.
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text, ExpectedCaption(button, caption, c.Rect));
        }
    }
}

// The smallest rectangle around the pixels. Uniting with the null rectangle gives the other one,
// so the first pixel starts the box; without pixels it stays null and isEmpty tells so.
QRect Box(const TPixels& pixels)
{
    QRect box;
    for (const auto& [x, y] : pixels)
        box |= QRect(x, y, 1, 1);
    return box;
}

// Checked against the font's metrics rather than the text routine: the caption's ink is centred in the
// rectangle of the state, and a caption wider than that rectangle leaves no ink outside it.
TEST_F(CorelButtonTest, CaptionInkIsCentredInAndClippedToTheStateRectangle)
{
    struct TCaptionInkCase
    {
        const char* Name;
        bool DefaultStyle;
        TButtonDrawState State;
        // A QRect, whose corner points are both inside: (4, 4) to (70, 18) is the same area as the
        // TRect (4, 4, 71, 19) of the test above. The four-number form gives width and height
        // instead.
        QRect Rect;
    };
    const TCaptionInkCase Cases[] = {
        {"plain", false, {}, {0, 0, 75, 23}},
        {"active and focused", true, {false, true, false}, QRect(QPoint(4, 4), QPoint(70, 18))},
        {"pressed", false, {true, false, false}, {1, 1, 75, 23}},
        {"active, focused and pressed", true, {true, true, false}, QRect(QPoint(5, 5), QPoint(71, 19))},
    };
    for (const TCaptionInkCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        TTestButton button;
        button.SetButtonStyle(c.DefaultStyle);
        button.SetCaption(QStringLiteral("Close"));
        const QFont font = button.Font()->ToQFont();
        EXPECT_TRUE(Pictures::NearlySame(Box(PixelsOf(Render(button, c.State), Text)),
                                         Pictures::CentredText(font, QStringLiteral("Close"), c.Rect).Ink));

        button.SetCaption(QStringLiteral("WWWWWWWWWWWWWWWWWWWW"));
        // The checks that follow say something about clipping only if the caption really is wider
        // than its rectangle.
        ASSERT_GT(QFontMetrics(font).horizontalAdvance(button.Caption()), c.Rect.width());
        const QRect wide = Box(PixelsOf(Render(button, c.State), Text));
        EXPECT_TRUE(c.Rect.contains(wide));
        EXPECT_LE(wide.left(), c.Rect.left() + 1) << "the caption runs to both edges";
        // The tolerance is needed when pressed: that rectangle ends at column 75, but the image
        // ends at 74, which is right() - 1.
        EXPECT_GE(wide.right(), c.Rect.right() - 1);
    }
}

// The underline lies below the baseline, under exactly the advance of the accelerated character.
TEST_F(CorelButtonTest, AcceleratorUnderlinesTheAdvanceOfItsCharacter)
{
    TTestButton button;
    button.SetCaption(QStringLiteral("Con&vert"));
    const QFont font = button.Font()->ToQFont();
    const QFontMetrics metrics(font);
    const Pictures::TCentredText place =
        Pictures::CentredText(font, QStringLiteral("Convert"), {0, 0, 75, 23});
    // Measures the whole text before the character, and with it for the end, so that spacing
    // between letters is included. The end is one past the last column, hence the + 1 in the
    // comparison below.
    const int start = place.OriginX + metrics.horizontalAdvance(QStringLiteral("Con"));
    const int end = place.OriginX + metrics.horizontalAdvance(QStringLiteral("Conv"));
    // "Convert" has no descender: what lies below the baseline is the underline.
    const QRect underline =
        Box(PixelsOf(Render(button, {}), Text, QRect(0, place.Baseline + 1, 75, 23 - place.Baseline - 1)));
    ASSERT_FALSE(underline.isEmpty());
    EXPECT_LE(std::abs(underline.left() - start), 1) << underline.left() << " for " << start;
    EXPECT_LE(std::abs(underline.right() + 1 - end), 1) << underline.right() + 1 << " for " << end;
    // A font may state a line width of 0; the underline is still allowed one pixel.
    EXPECT_LE(underline.height(), std::max(1, metrics.lineWidth()));
}

// At 2, 3 and 1.5 device pixels per logical pixel: the face, frame, edges and focus rectangle keep whole
// device lines, one per whole step of the scale on their own edge; the caption stands where the 1x caption
// stands, scaled, at its scaled size, in the stand-in of the bitmap face.
TEST_F(CorelButtonTest, EveryStateKeepsWholeDeviceLinesAtHighScales)
{
    struct TScaleCase
    {
        const char* Name;
        bool DefaultStyle;
        TButtonDrawState State;
        bool Hot;
        TEdge Edge;
    };
    const TScaleCase Cases[] = {
        {"flat", false, {}, false, TEdge::Flat},
        {"hot", false, {}, true, TEdge::Hot},
        {"pressed", false, {true, false, false}, false, TEdge::Pressed},
        {"active and focused", true, {false, true, false}, false, TEdge::Flat},
        {"active and focused, hot", true, {false, true, false}, true, TEdge::Hot},
    };
    const QString caption = QStringLiteral("Close");
    for (const qreal scale : {2.0, 3.0, 1.5})
        for (const TScaleCase& c : Cases) {
            SCOPED_TRACE(testing::Message() << c.Name << " at " << scale);
            TTestButton button;
            button.SetBounds(300, 300, 75, 23);
            button.SetButtonStyle(c.DefaultStyle);
            QCursor::setPos(c.Hot ? QPoint(305, 305) : QPoint(10, 10));
            // At 1.5 the sizes 112.5 and 34.5 round up to 113 x 35, so the last device column and
            // row are only half covered by the button.
            QImage image(qRound(75 * scale), qRound(23 * scale), QImage::Format_RGB32);
            // Makes the painter take logical coordinates, so DrawItem draws the same 75 x 23
            // button at each scale.
            image.setDevicePixelRatio(scale);
            // Refills the image each time, so the second paint, with a caption, shows nothing of
            // the first. The painter ends with the lambda, before the image is read.
            const auto paint = [&] {
                image.fill(Unpainted);
                QPainter painter(&image);
                button.DrawItem(painter, c.State);
            };

            paint();
            const bool framed = c.DefaultStyle || c.State.Focused;
            const bool focusRect = c.DefaultStyle && c.State.Focused;
            // The focus rectangle is left out here and drawn after the scaling with its 1x
            // numbers, so that its pattern is made at the device's resolution instead of being
            // enlarged.
            QImage expected = Pictures::AtScale(ExpectedFace({75, 23}, framed, false, c.Edge), scale);
            if (focusRect) {
                QPainter painter(&expected);
                DrawFocusRect(painter, {4, 4, 71, 19});
            }
            EXPECT_EQ(Pictures::Difference(image, expected), "");

            button.SetCaption(caption);
            paint();
            // Pixels are read by device position, so ink is in device pixels while plain, below,
            // is in logical ones; the comparisons multiply plain by the scale.
            const QRect ink = Box(PixelsOf(image, Text));
            const QRect plain = Box(PixelsOf(Render(button, c.State), Text));
            ASSERT_FALSE(plain.isEmpty());
            // One logical pixel and one device pixel of play, 3 device pixels at scale 2.
            EXPECT_LE(std::abs(ink.center().x() - plain.center().x() * scale), scale + 1);
            EXPECT_LE(std::abs(ink.center().y() - plain.center().y() * scale), scale + 1);
            // The stand-in's letters are the bitmap's within half a logical pixel each.
            EXPECT_LE(std::abs(ink.width() - plain.width() * scale),
                      caption.size() * std::max(1.0, scale / 2));
            // Height does not add up over the letters as width does: at scale 3 the five letters
            // may be off by 7.5 device pixels in width, but the height only by 4.
            EXPECT_LE(std::abs(ink.height() - plain.height() * scale), scale + 1);
        }
}

// Enabled is the button's own flag: inside a disabled parent the request says disabled, but the caption
// is not embossed.
TEST_F(CorelButtonTest, ButtonInsideADisabledParentKeepsAPlainCaption)
{
    QWidget parent;
    auto* button = new TTestButton(&parent);
    button->SetCaption(QStringLiteral("Con&vert"));
    parent.setEnabled(false);
    // Qt's isEnabled includes the parent's state, Enabled does not; the test needs the two to
    // disagree.
    ASSERT_FALSE(button->isEnabled());
    EXPECT_TRUE(button->Enabled());
    const QImage image = Render(*button, {false, false, true});
    EXPECT_EQ(PixelsOf(image, Text), ExpectedCaption(*button, button->Caption(), {0, 0, 75, 23}));
}

TEST_F(CorelButtonTest, PublishesExactlyThePushButtonsProperties)
{
    const QMetaObject& meta = TCorelButton::staticMetaObject;
    // An offset equal to the count means that the class adds no property; the names below are
    // found because indexOfProperty also searches the base classes.
    EXPECT_EQ(meta.propertyOffset(), meta.propertyCount()) << "no property of its own";
    EXPECT_EQ(meta.superClass(), &TButton::staticMetaObject);
    for (const char* name :
         {"Caption", "Default", "Cancel", "ModalResult", "Enabled", "Font", "OnClick", "TabOrder", "TabStop"})
        EXPECT_GE(meta.indexOfProperty(name), 0) << name;
    // A form's client size and a label's double-click are not a push button's.
    for (const char* name : {"OnDblClick", "ClientWidth", "ClientHeight"})
        EXPECT_LT(meta.indexOfProperty(name), 0) << name;
}

// The face tests compare buttons without a caption with tables that know no text, and so rest on
// this.
TEST_F(CorelButtonTest, EmptyCaptionDrawsNoText)
{
    TTestButton button;
    EXPECT_TRUE(PixelsOf(Render(button, {}), Text).empty());
}

// Embossed needs both the control and the request disabled; otherwise one copy in the button text colour.
TEST_F(CorelButtonTest, CaptionIsEmbossedOnlyWhenControlAndRequestAreDisabled)
{
    struct TEmbossCase
    {
        bool Enabled;
        bool RequestDisabled;
        bool Embossed;
    };
    // All four combinations, so that neither flag alone can bring the embossed look.
    const TEmbossCase Cases[] = {
        {true, false, false},
        {true, true, false},
        {false, false, false},
        {false, true, true},
    };
    const QString caption = QStringLiteral("Con&vert");
    for (const TEmbossCase& c : Cases) {
        SCOPED_TRACE(testing::Message()
                     << "enabled " << c.Enabled << ", request disabled " << c.RequestDisabled);
        TTestButton button;
        button.SetCaption(caption);
        button.SetEnabled(c.Enabled);

        const QImage image = Render(button, {false, false, c.RequestDisabled});

        // Inside the edges only the caption draws.
        const QRect inside = QRect(0, 0, 75, 23).adjusted(1, 1, -2, -2);
        const TPixels expected = ExpectedCaption(button, caption, {0, 0, 75, 23});
        if (c.Embossed) {
            EXPECT_TRUE(PixelsOf(image, Text).empty());
            // inside covers columns 1 to 72 and rows 1 to 20. The edge lines use the same two
            // colours and would otherwise be counted as caption.
            EXPECT_EQ(PixelsOf(image, Dark, inside), expected);
            // The highlight copy lies one pixel down and right, under the shadow copy.
            const TPixels highlight = PixelsOf(image, Light, inside);
            EXPECT_FALSE(highlight.empty());
            const TPixels below = Shifted(expected, 1, 1);
            // The two loops belong together: no highlight pixel lies off the shifted caption, and
            // each pixel of the shifted caption shows either the highlight or the shadow copy
            // drawn over it.
            for (const auto& p : highlight)
                EXPECT_TRUE(below.count(p)) << p.first << ", " << p.second;
            for (const auto& p : below)
                EXPECT_TRUE(highlight.count(p) || expected.count(p)) << p.first << ", " << p.second;
        } else {
            EXPECT_EQ(PixelsOf(image, Text), expected);
            EXPECT_TRUE(PixelsOf(image, Dark, inside).empty());
            EXPECT_TRUE(PixelsOf(image, Light, inside).empty());
        }
    }
}

TEST_F(CorelButtonTest, CaptionColourIgnoresTheFontColour)
{
    TTestButton button;
    button.SetCaption(QStringLiteral("Close"));
    // Red occurs nowhere else in the picture, so a single pixel of it would show that the font's
    // colour was used.
    button.Font()->SetColor(clRed);

    const QImage image = Render(button, {});

    EXPECT_TRUE(PixelsOf(image, qRgb(0xFF, 0, 0)).empty());
    EXPECT_EQ(PixelsOf(image, Text), ExpectedCaption(button, QStringLiteral("Close"), {0, 0, 75, 23}));
}

// A shown button on a panel, away from the screen's origin.
class ShownButtonTest : public CorelButtonTest
{
protected:
    void SetUp() override
    {
        // The base moves the pointer away before the panel appears, so the button's first paint is
        // flat.
        CorelButtonTest::SetUp();
        Panel.setGeometry(200, 150, 200, 100);
        // The panel owns the button and deletes it at the end of the test.
        Button = new TTestButton(&Panel);
        Button->SetBounds(10, 20, 75, 23);
        // The shown panel becomes the active window; without the focus the button has no frame.
        Button->setFocusPolicy(Qt::NoFocus);
        Panel.show();
        // A failure here ends SetUp, and the test body is then not run.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Panel));
        Settle();
    }

    // Lets pending events and repaints run, then forgets the paints so far.
    void Settle()
    {
        // Has to come before the reset: a paint still pending would otherwise be counted in the
        // next step.
        Pump();
        Button->Paints = 0;
    }

    // A point of the panel in screen coordinates.
    QPoint OnScreen(int x, int y) const { return Panel.mapToGlobal(QPoint(x, y)); }

    // Paints the button anew through grab and so raises Paints; read the counter first or call
    // Settle afterwards. Column 74 is WinText when hot and Dark when flat. A frame would colour it
    // WinText too, so the answer holds only for a button without one.
    bool LooksHot()
    {
        const QImage image = Button->grab().toImage();
        return image.pixel(Button->Width() - 1, 5) == WinText;
    }

    QWidget Panel;
    TTestButton* Button = nullptr;
};

TEST_F(ShownButtonTest, HotTestCountsTheLastColumnAndRowInsideAndNoFurther)
{
    struct THotTestCase
    {
        const char* Name;
        int Dx;
        int Dy;
        bool Inside;
    };
    const int w = 75, h = 23;
    const THotTestCase Cases[] = {
        {"top-left corner", 0, 0, true},
        {"last column", w - 1, 5, true},
        {"one right of it", w, 5, false},
        {"last row", 5, h - 1, true},
        {"one below it", 5, h, false},
        {"bottom-right corner", w - 1, h - 1, true},
        {"one left of the button", -1, 5, false},
        {"one above the button", 5, -1, false},
    };
    for (const THotTestCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        // The button stands at (10, 20) in the panel, so the last column of 75 is panel column 84
        // and still hot, while 85 is not.
        QCursor::setPos(OnScreen(10 + c.Dx, 20 + c.Dy));
        Pump();
        EXPECT_EQ(LooksHot(), c.Inside);
    }
}

TEST_F(ShownButtonTest, PointerOverTheButtonDrawsItHotEvenUnderAnotherWindow)
{
    QWidget cover;
    cover.setGeometry(Panel.geometry());
    cover.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
    QCursor::setPos(OnScreen(40, 30));
    Pump();
    // Makes sure that Qt sees the cover under the pointer; the hot look must then come from the
    // position alone.
    ASSERT_EQ(QApplication::widgetAt(QCursor::pos()), &cover);
    EXPECT_TRUE(LooksHot());
}

TEST_F(ShownButtonTest, SetButtonStyleRepaintsAtOnceOnlyOnAChange)
{
    struct TButtonStyleStepCase
    {
        bool Value;
        int Paints;
    };
    // A new button is not the active one.
    const TButtonStyleStepCase Steps[] = {{false, 0}, {true, 1}, {true, 0}, {false, 1}, {false, 0}};
    for (const TButtonStyleStepCase& s : Steps) {
        SCOPED_TRACE(testing::Message() << "SetButtonStyle(" << s.Value << ")");
        Settle();
        Button->SetButtonStyle(s.Value);
        EXPECT_EQ(Button->Paints, s.Paints); // before any event is processed: synchronous
        Pump();
        // The count stays the same once events ran, so the immediate repaint left no second one
        // waiting.
        EXPECT_EQ(Button->Paints, s.Paints);
    }
    Button->SetButtonStyle(true);
    EXPECT_EQ(Button->grab().toImage().pixel(0, 0), WinText);
}

// Entering and leaving ask for a repaint only when the last paint's hot look may be wrong.
TEST_F(ShownButtonTest, EnterAndLeaveRepaintOnlyWhenTheHotLookDiffers)
{
    struct THotRepaintCase
    {
        const char* Name;
        // Decides the look of the last paint; the notification is then called by hand, whatever
        // the pointer does. An enter with the pointer outside therefore finds a flat last paint.
        bool PointerInside;
        void (TTestButton::*Notification)();
        int Paints;
    };
    const THotRepaintCase Cases[] = {
        {"enter, last paint flat", false, &TTestButton::CMMouseEnter, 1},
        {"enter, last paint hot", true, &TTestButton::CMMouseEnter, 0},
        {"leave, last paint hot", true, &TTestButton::CMMouseLeave, 1},
        {"leave, last paint flat", false, &TTestButton::CMMouseLeave, 0},
    };
    for (const THotRepaintCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        QCursor::setPos(c.PointerInside ? OnScreen(40, 30) : OnScreen(150, 80));
        Pump();
        // Paints with the pointer at its new place, so that the remembered look is known; Settle
        // then clears the count.
        Button->Refresh();
        Settle();
        (Button->*c.Notification)();
        Pump();
        EXPECT_EQ(Button->Paints, c.Paints);
    }
}

TEST_F(ShownButtonTest, PointerCrossingTheEdgeRepaintsHotThenFlat)
{
    QCursor::setPos(OnScreen(40, 30));
    Pump();
    EXPECT_EQ(Button->Paints, 1);
    EXPECT_TRUE(LooksHot());

    // LooksHot has painted the button, so the count must start again from 0.
    Settle();
    QCursor::setPos(OnScreen(50, 35));
    Pump();
    EXPECT_EQ(Button->Paints, 0);

    QCursor::setPos(OnScreen(150, 80));
    Pump();
    EXPECT_EQ(Button->Paints, 1);
    EXPECT_FALSE(LooksHot());
}

// The paint takes pressed, focused and disabled from the widget.
TEST_F(ShownButtonTest, PaintTakesTheStateFromTheWidget)
{
    struct TWidgetStateCase
    {
        const char* Name;
        // Brings a fresh button into the state by the widget's own means; State is what DrawItem
        // should then be given.
        std::function<void(TTestButton&)> Make;
        TButtonDrawState State;
    };
    const TWidgetStateCase Cases[] = {
        {"at rest", [](TTestButton&) {}, {}},
        {"down", [](TTestButton& b) { b.setDown(true); }, {true, false, false}},
        {"focused",
         [this](TTestButton& b) {
             // A widget has the keyboard focus only in the active window. The ASSERTs here leave
             // just this lambda, not the test.
             Panel.activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(&Panel));
             b.setFocus();
             ASSERT_TRUE(b.hasFocus());
         },
         {false, true, false}},
        {"disabled", [](TTestButton& b) { b.SetEnabled(false); }, {false, false, true}},
    };
    for (const TWidgetStateCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        TTestButton& button = *new TTestButton(&Panel);
        button.SetBounds(100, 20, 75, 23);
        button.SetCaption(QStringLiteral("&Disabled"));
        // A child added to a window that is already visible stays hidden until it is shown.
        button.show();
        c.Make(button);
        Pump();
        // grab takes the way through paintEvent, Render gets the state handed in; equal pictures
        // mean that paintEvent passed on the same state.
        EXPECT_EQ(Pictures::Difference(button.grab().toImage(), Render(button, c.State)), "");
        // Removed before the next case puts its button in the same place.
        delete &button;
    }
}

// The second press of a double-click is a press, so a double-click clicks twice.
TEST_F(ShownButtonTest, DoubleClickGivesTwoClicks)
{
    int clicks = 0;
    Button->SetOnClick([&](TObject*) { ++clicks; });
    const QPoint centre = Button->rect().center();

    SCOPED_TRACE("through the window system");
    // Sent to the window, so Qt itself turns the second press into a double-click event and hands
    // it to the button.
    QTest::mouseDClick(Panel.windowHandle(), Qt::LeftButton, {}, Button->mapTo(&Panel, centre));
    EXPECT_EQ(clicks, 2);

    SCOPED_TRACE("a double-click event in place of the second press");
    clicks = 0;
    // On a widget, mouseDClick sends the double-click event alone; the click before and the
    // release after complete the sequence.
    QTest::mouseClick(Button, Qt::LeftButton, {}, centre);
    QTest::mouseDClick(Button, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(Button, Qt::LeftButton, {}, centre);
    EXPECT_EQ(clicks, 2);
}

} // namespace

class TButtonForm : public TForm
{
    Q_OBJECT

public:
    explicit TButtonForm(const QString& description) { ReadForm(QStringLiteral("TBUTTONFORM"), description); }

public slots:
    // Exists with a handler's signature, so the refused description below does not fail for want
    // of the slot.
    void BtnDblClick(TObject*) {}
};

namespace {

// A description cannot give the button a double-click handler.
TEST(CorelButtonForm, OnDblClickIsNoPropertyOfTheButton)
{
    // The reader creates objects by class name and needs the class registered first.
    RegisterClass<TCorelButton>();
    const auto form = [](const char* line) {
        return QStringLiteral("object F: TButtonForm\n  object Btn: TCorelButton\n    %1\n  end\nend")
            .arg(QLatin1String(line));
    };
    // The same text with a known property must read without error, so that the next failure comes
    // from OnDblClick and not from the rest of the description.
    EXPECT_NO_THROW(TButtonForm{form("Caption = 'OK'")});
    EXPECT_THROW(TButtonForm{form("OnDblClick = BtnDblClick")}, EReadError);
}

} // namespace

#include "CorelButtonTest.moc"
