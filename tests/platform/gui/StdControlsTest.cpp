// Tests platform/gui/Bevel.h, Edit.h, GroupBox.h, Image.h and RadioButton.h, the standard controls.
#include "platform/gui/Bevel.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Form.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/Image.h"
#include "platform/gui/RadioButton.h"
#include "tests/support/CaseTables.h"
#include "tests/support/GuiTestSupport.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using CaseTables::operator<<;

// ---- TRadioButton

struct TGroups
{
    // Members are initialised in the order they are declared, so the form must come before the
    // boxes and the boxes before their options. Qt's parent links own the widgets: the pointers
    // are valid as long as this struct and are never deleted by hand.
    TForm Form;
    TGroupBox* Left = new TGroupBox(&Form);
    TGroupBox* Right = new TGroupBox(&Form);
    TRadioButton* A = new TRadioButton(Left);
    TRadioButton* B = new TRadioButton(Left);
    TRadioButton* C = new TRadioButton(Right);
    TRadioButton* D = new TRadioButton(Right);

    TGroups()
    {
        Form.resize(300, 100);
        Left->setGeometry(0, 0, 150, 100);
        Right->setGeometry(150, 0, 150, 100);
        int i = 0;
        // i runs over all four options, and its remainder by 2 places each pair at y = 20 and y =
        // 50 of its own box. The caption is made after the increment, hence i - 1: for the last
        // option i is 4 and the letter is 'A' + 3, giving "Option &D".
        for (TRadioButton* option : {A, B, C, D}) {
            option->setGeometry(10, 20 + (i++ % 2) * 30, 100, 20);
            option->SetCaption(QString("Option &%1").arg(QChar(u'A' + i - 1)));
        }
        // Each parent starts with one checked option, the state the tests build on.
        A->SetChecked(true);
        C->SetChecked(true);
        Form.Show();
    }
};

TEST(RadioButton, OptionsOfOneParentExcludeEachOtherAndOneStaysChecked)
{
    TGroups g;
    QTest::mouseClick(g.B, Qt::LeftButton);
    EXPECT_TRUE(g.B->Checked());
    EXPECT_FALSE(g.A->Checked());
    EXPECT_TRUE(g.C->Checked()) << "another parent's options are not touched";

    QTest::mouseClick(g.B, Qt::LeftButton);
    EXPECT_TRUE(g.B->Checked()) << "clicking the checked option keeps it";
    g.B->SetChecked(false);
    EXPECT_TRUE(g.B->Checked()) << "the only checked option cannot be cleared";

    // Checking another option is the way to clear B, and it works from code as it does with the
    // mouse.
    g.A->SetChecked(true);
    EXPECT_TRUE(g.A->Checked());
    EXPECT_FALSE(g.B->Checked());
}

// Tab should enter a group at its current choice, so the tab stop has to move along when the
// choice changes from code, without a click or a key.
TEST(RadioButton, OnlyTheCheckedOptionIsATabStop)
{
    TGroups g;
    EXPECT_TRUE(g.A->TabStop());
    EXPECT_FALSE(g.B->TabStop());
    g.B->SetChecked(true);
    EXPECT_FALSE(g.A->TabStop());
    EXPECT_TRUE(g.B->TabStop());
}

TEST(RadioButton, ArrowKeysMoveTheChoiceWithinTheGroup)
{
    TGroups g;
    // Keyboard focus needs an active window; without the wait the key and the focus checks would
    // depend on timing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&g.Form));
    g.A->setFocus();
    // B lies below A in the same box, so Down both focuses and checks it. The other box must keep
    // its own choice.
    QTest::keyClick(g.A, Qt::Key_Down);
    EXPECT_TRUE(g.B->hasFocus());
    EXPECT_TRUE(g.B->Checked());
    EXPECT_FALSE(g.A->Checked());
    EXPECT_TRUE(g.C->Checked());
}

TEST(RadioButton, TheAcceleratorChecksTheOption)
{
    TGroups g;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&g.Form));
    EXPECT_EQ(g.D->Caption(), "Option &D");
    // Sent to the form and not to D, so that the option is reached through its accelerator alone.
    QTest::keyClick(&g.Form, Qt::Key_D, Qt::AltModifier);
    // A mnemonic clicks the button after a short show of its pressed look.
    EXPECT_TRUE(QTest::qWaitFor([&g] { return g.D->Checked(); }, 2000));
    // C shares its parent with D, so checking D by key has to clear it just as a click would.
    EXPECT_FALSE(g.C->Checked());
}

TEST(RadioButton, AClickRaisesOnClick)
{
    TGroups g;
    // Collecting the senders checks two things in one comparison: the event came exactly once, and
    // it came from B.
    QList<TObject*> senders;
    g.B->SetOnClick([&senders](TObject* sender) { senders.append(sender); });
    QTest::mouseClick(g.B, Qt::LeftButton);
    EXPECT_EQ(senders, QList<TObject*>{g.B});
}

// ---- TEdit

TEST(Edit, HasTheWindowColourOfItsOwnUnlessGivenOne)
{
    TForm form;
    auto* edit = new TEdit(&form);
    EXPECT_EQ(edit->Color(), clWindow);
    EXPECT_FALSE(edit->ParentColor());
    // Base is the palette role a line edit paints its field with, so this checks the colour on
    // screen and not just the stored property.
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(Qt::white));
    edit->SetColor(clBtnFace);
    EXPECT_EQ(edit->palette().color(QPalette::Base), ColorToQColor(clBtnFace));
}

TEST(Edit, ReadOnlyTextCannotBeTyped)
{
    TForm form;
    auto* edit = new TEdit(&form);
    edit->SetText("\"a.txt\" ");
    edit->SetReadOnly(true);
    form.Show();
    // The keys are sent straight to the edit, so only its read-only state keeps them out. The
    // quotes and the trailing blank must survive as well.
    QTest::keyClicks(edit, "xyz");
    EXPECT_EQ(edit->Text(), "\"a.txt\" ");
}

// ---- TBevel

QImage Render(QWidget& widget, const QColor& background)
{
    // A format without alpha, so a pixel can be compared directly with an opaque colour.
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    // DrawChildren alone leaves out DrawWindowBackground: the widget's own background is not
    // filled in, and pixels it does not paint keep the colour given by the test.
    widget.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

struct TPixel
{
    int X;       // negative: from the right edge (-1 is the last column)
    int Y;       // negative: from the bottom edge
    char Colour; // 's' shadow, 'h' highlight, '.' background
};

// Pixels is a sample of telling places, corners and edges above all, not a full picture; a place
// that is not listed is not checked.
struct TBevelCase
{
    const char* Name;
    TBevelShape Shape;
    TBevelStyle Style;
    std::vector<TPixel> Pixels;
};

using Bevel = ::testing::TestWithParam<TBevelCase>;

TEST_P(Bevel, DrawsTheShadowAndHighlightLines)
{
    const TBevelCase& c = GetParam();
    TBevel bevel;
    bevel.resize(20, 10);
    bevel.SetShape(c.Shape);
    bevel.SetStyle(c.Style);
    const QColor background(Qt::green);
    const QImage image = Render(bevel, background);
    for (const TPixel& p : c.Pixels) {
        // On the 20 x 10 bevel, X = -1 becomes column 19 and Y = -2 becomes row 8.
        const int x = p.X < 0 ? bevel.width() + p.X : p.X;
        const int y = p.Y < 0 ? bevel.height() + p.Y : p.Y;
        // Any letter other than 's' and 'h' stands for the green background, which the bevel's own
        // colours do not use.
        const QColor expected = p.Colour == 's'   ? ColorToQColor(clBtnShadow)
                                : p.Colour == 'h' ? ColorToQColor(clBtnHighlight)
                                                  : background;
        EXPECT_EQ(image.pixelColor(x, y), expected) << "pixel " << x << ", " << y;
    }
}

// In the lowered frame the shadow ring spans columns 0 to 18 and rows 0 to 8, the highlight ring
// columns 1 to 19 and rows 1 to 9. The corners (19, 0) and (0, 9) lie on neither and stay
// background, whereas the box, a single ring, has highlight there. Raised swaps the two colours,
// and a spacer paints nothing.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Bevel,
    ::testing::Values(
        // Etched frame: shadow ring at the outside top-left, highlight ring one pixel in and down.
        TBevelCase{"FrameLowered",
                   bsFrame,
                   bsLowered,
                   {{0, 0, 's'},
                    {1, 1, 'h'},
                    {5, 0, 's'},
                    {5, 1, 'h'},
                    {0, 5, 's'},
                    {1, 5, 'h'},
                    {-2, 5, 's'},
                    {-1, 5, 'h'},
                    {5, -2, 's'},
                    {5, -1, 'h'},
                    {-1, 0, '.'},
                    {0, -1, '.'},
                    {5, 5, '.'}}},
        TBevelCase{
            "FrameRaised",
            bsFrame,
            bsRaised,
            {{0, 0, 'h'}, {1, 1, 's'}, {-2, 5, 'h'}, {-1, 5, 's'}, {5, -2, 'h'}, {5, -1, 's'}, {5, 5, '.'}}},
        TBevelCase{"BoxLowered",
                   bsBox,
                   bsLowered,
                   {{0, 0, 's'},
                    {5, 0, 's'},
                    {0, 5, 's'},
                    {-1, 5, 'h'},
                    {5, -1, 'h'},
                    {-1, 0, 'h'},
                    {0, -1, 'h'},
                    {1, 1, '.'}}},
        TBevelCase{"BoxRaised", bsBox, bsRaised, {{0, 0, 'h'}, {5, 0, 'h'}, {-1, 5, 's'}, {5, -1, 's'}}},
        TBevelCase{"TopLine", bsTopLine, bsLowered, {{0, 0, 's'}, {-1, 0, 's'}, {5, 1, 'h'}, {5, 2, '.'}}},
        TBevelCase{"BottomLine", bsBottomLine, bsLowered, {{5, -2, 's'}, {5, -1, 'h'}, {5, 0, '.'}}},
        TBevelCase{"LeftLine", bsLeftLine, bsRaised, {{0, 5, 'h'}, {1, 5, 's'}, {2, 5, '.'}}},
        TBevelCase{"RightLine", bsRightLine, bsLowered, {{-2, 5, 's'}, {-1, 5, 'h'}, {0, 5, '.'}}},
        TBevelCase{"Spacer", bsSpacer, bsLowered, {{0, 0, '.'}, {-1, -1, '.'}, {5, 5, '.'}}}),
    CaseTables::CaseName());

// ---- TImage

class Image : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test works with a directory
    // that was not created.
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }

    // A picture of the given size: red with a blue top-left pixel.
    QString Picture(const QString& name, int size)
    {
        QImage image(size, size, QImage::Format_ARGB32);
        image.fill(Qt::red);
        image.setPixelColor(0, 0, Qt::blue);
        const QString path = FDir.filePath(name);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
        // compile in a function that returns a string. The format follows from the extension of
        // the name; PNG keeps the colours exactly.
        EXPECT_TRUE(image.save(path));
        return path;
    }

    // Removes the directory and the pictures in it when the fixture goes, after each test.
    QTemporaryDir FDir;
};

TEST_F(Image, DrawsAtTheTopLeftCentredOrStretched)
{
    TImage image;
    image.resize(41, 42);
    image.SetPicture(Picture("logo.png", 10));
    const QColor background(Qt::green);

    QImage shown = Render(image, background);
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(9, 9), QColor(Qt::red));
    // A 10 x 10 picture drawn at its own size ends at (9, 9), so this is the first pixel beyond
    // it.
    EXPECT_EQ(shown.pixelColor(10, 10), background);

    image.SetCenter(true);
    shown = Render(image, background);
    EXPECT_EQ(shown.pixelColor(0, 0), background);
    // Centring puts the corner at ((41 - 10) / 2, (42 - 10) / 2) = (15, 16), the odd width
    // rounding down. The picture then ends at (24, 25).
    EXPECT_EQ(shown.pixelColor(15, 16), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(24, 25), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(25, 26), background);

    // Center is still on here, so this also checks that stretching takes precedence and fills the
    // control up to its last pixel.
    image.SetStretch(true);
    shown = Render(image, background);
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(40, 41), QColor(Qt::red));
}

TEST_F(Image, ShowsTheLargestImageOfAnIcon)
{
    // An icon file with a 16 x 16 and a 32 x 32 image, the smaller one first.
    QImage small(16, 16, QImage::Format_ARGB32), large(32, 32, QImage::Format_ARGB32);
    small.fill(Qt::red);
    large.fill(Qt::blue);
    const QString smallPath = FDir.filePath("small.ico"), largePath = FDir.filePath("large.ico");
    ASSERT_TRUE(small.save(smallPath) && large.save(largePath));
    QFile icon(FDir.filePath("logo.ico"));
    QFile a(smallPath), b(largePath);
    ASSERT_TRUE(icon.open(QIODevice::WriteOnly) && a.open(QIODevice::ReadOnly) &&
                b.open(QIODevice::ReadOnly));
    // Join two single-image icon files: one header, two directory entries, then the image data.
    const QByteArray da = a.readAll(), db = b.readAll();
    // The first four bytes, the reserved word and the type, are the same in both files; the count
    // of images that follows is a little-endian word, here 2.
    QByteArray joined = da.left(4);
    joined.append(char(2)).append(char(0));
    QByteArray entryA = da.mid(6, 16), entryB = db.mid(6, 16);
    // An icon header takes 6 bytes and a directory entry 16, so the data starts at 38 with two
    // entries, but at 22 in each source file. If the small file had 1000 bytes, its data would
    // take 978 and the large image would start at 1016.
    const quint32 offsetA = 6 + 32, offsetB = offsetA + quint32(da.size() - 22);
    // The last four bytes of an entry hold the offset of its image, lowest byte first. The copied
    // entries still have the offsets of their single-image files and would point to the wrong
    // place.
    for (int i = 0; i < 4; ++i) {
        entryA[12 + i] = char((offsetA >> (8 * i)) & 0xFF);
        entryB[12 + i] = char((offsetB >> (8 * i)) & 0xFF);
    }
    joined.append(entryA).append(entryB).append(da.mid(22)).append(db.mid(22));
    icon.write(joined);
    // Closing writes out the buffered bytes, which must be on disk before SetPicture reads the
    // file by its name.
    icon.close();

    TImage image;
    image.resize(40, 40);
    image.SetPicture(icon.fileName());
    const QColor background(Qt::green);
    const QImage shown = Render(image, background);
    // Red here would mean that the first image, the smaller one, was taken. Blue up to (31, 31)
    // with background after it shows the large one at its own size.
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(31, 31), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(32, 32), background);
}

TEST_F(Image, APathWithoutAPictureIsAnErrorAndKeepsThePicture)
{
    TImage image;
    image.resize(20, 20);
    const QString good = Picture("logo.png", 10);
    image.SetPicture(good);
    EXPECT_THROW(image.SetPicture(FDir.filePath("missing.png")), EInvalidGraphic);
    // The failed call must change neither the path nor the loaded picture, so both the property
    // and the pixels are checked.
    EXPECT_EQ(image.Picture(), good);
    const QColor background(Qt::green);
    QImage shown = Render(image, background);
    EXPECT_EQ(shown.pixelColor(9, 9), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(10, 10), background);

    image.SetPicture("");
    shown = Render(image, background);
    EXPECT_EQ(shown.pixelColor(0, 0), background);
    EXPECT_EQ(shown.pixelColor(9, 9), background);
}

// ---- TGroupBox

TEST(GroupBox, CaptionIsTheTitle)
{
    TGroupBox box;
    box.SetCaption("Character set:");
    // title is what QGroupBox displays and Caption what the program reads, and the two must agree
    // after a single SetCaption.
    EXPECT_EQ(box.title(), "Character set:");
    EXPECT_EQ(box.Caption(), "Character set:");
}

} // namespace
