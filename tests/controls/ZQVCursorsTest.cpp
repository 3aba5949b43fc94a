// The hand cursors: registered under their numbers in the table's order, each the 32 x 32 picture
// of its resource with its mask and hotspot; the names a form description may use.
#include "controls/ZQVCursors.h"
#include "controls/ZQVCtrls.h"
#include "platform/gui/CursorResource.h"
#include "platform/gui/Form.h"
#include "platform/gui/FormReader.h"
#include "platform/gui/Screen.h"
#include "resources/ResourcePaths.h"
#include "tests/support/CaseTables.h"

#include <QBitmap>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

class TCursorForm : public TForm
{
    Q_OBJECT

public:
    explicit TCursorForm(const QString& description) { ReadForm(QStringLiteral("TCURSORFORM"), description); }
};

namespace {

using CaseTables::operator<<;

QString LabelWithCursor(const QString& cursor)
{
    return QStringLiteral("object F: TCursorForm\n  object L: TZQVLabel\n    Cursor = %1\n  end\nend")
        .arg(cursor);
}

struct TCursorCase
{
    TCursor Number;
    const char* Name; // in a form description
    const char* Resource;
    QPoint HotSpot;
};

class ZQVCursor : public ::testing::TestWithParam<TCursorCase>
{
protected:
    static void SetUpTestSuite()
    {
        RegisterZQVCursors();
        RegisterClass<TZQVLabel>();
    }
};

TEST_P(ZQVCursor, IsTheResourcePictureUnderItsNumber)
{
    const TCursorCase& c = GetParam();
    const QCursor cursor = Screen().Cursor(c.Number);
    ASSERT_EQ(cursor.shape(), Qt::BitmapCursor);
    EXPECT_EQ(cursor.hotSpot(), c.HotSpot);

    const QImage bitmap = cursor.bitmap().toImage().convertToFormat(QImage::Format_Mono);
    const QImage mask = cursor.mask().toImage().convertToFormat(QImage::Format_Mono);
    EXPECT_EQ(bitmap.size(), QSize(32, 32));
    EXPECT_EQ(mask.size(), QSize(32, 32));

    // The number holds the picture of this very resource.
    const QCursor resource = LoadCursorResource(CursorResourcePath(QLatin1String(c.Resource)));
    EXPECT_EQ(bitmap, resource.bitmap().toImage().convertToFormat(QImage::Format_Mono));
    EXPECT_EQ(mask, resource.mask().toImage().convertToFormat(QImage::Format_Mono));

    // The mask leaves the screen showing around the hand, and the hotspot is on the picture.
    int opaque = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            opaque += mask.pixelIndex(x, y) == mask.pixelIndex(c.HotSpot.x(), c.HotSpot.y());
    EXPECT_GT(opaque, 32);
    EXPECT_LT(opaque, 32 * 32 / 2);
}

TEST_P(ZQVCursor, NameReadsFromAFormDescription)
{
    TCursorForm form(LabelWithCursor(QLatin1String(GetParam().Name)));
    auto* label = form.findChild<TZQVLabel*>(QStringLiteral("L"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->Cursor(), GetParam().Number);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ZQVCursor,
    ::testing::Values(TCursorCase{15000, "crZQVHandPoint", "ZQV_HANDPOINT", {6, 0}},
                      TCursorCase{15001, "crZQVSmallHandPoint", "ZQV_SMALLHANDPOINT", {13, 9}},
                      TCursorCase{15002, "crZQVGrabHand", "ZQV_GRABHAND", {4, 2}},
                      TCursorCase{15003, "crZQVGrabHandArrow", "ZQV_GRABHANDARROW", {0, 0}},
                      TCursorCase{15004, "crZQVDragHand", "ZQV_DRAGHAND", {0, 0}}),
    CaseTables::CaseName());

TEST(ZQVCursorTable, FivePicturesAllDifferent)
{
    RegisterZQVCursors();
    for (TCursor a = crZQVHandPoint; a <= crZQVDragHand; ++a)
        for (TCursor b = a + 1; b <= crZQVDragHand; ++b)
            EXPECT_NE(Screen().Cursor(a).bitmap().toImage(), Screen().Cursor(b).bitmap().toImage())
                << a << " " << b;
    // The numbers around them are free: the screen's default arrow.
    EXPECT_EQ(Screen().Cursor(crZQVHandPoint - 1).shape(), Qt::ArrowCursor);
    EXPECT_EQ(Screen().Cursor(crZQVDragHand + 1).shape(), Qt::ArrowCursor);
}

TEST(ZQVCursorTable, OtherNamesAreNoCursors)
{
    RegisterZQVCursors();
    RegisterClass<TZQVLabel>();
    for (const char* name : {"crzqvhandpoint", "crZQVHand", "ZQV_HANDPOINT"})
        EXPECT_THROW(TCursorForm{LabelWithCursor(QLatin1String(name))}, EReadError) << name;
}

// A control shows the cursor registered under its number when it shows, and at once when the number is
// registered while it is shown, so a number registered after the control was made still takes effect.
TEST(ControlCursor, ANumberRegisteredAfterTheControlTakesEffect)
{
    const TCursor shownNumber = 15100, hiddenNumber = 15101;
    const QCursor grab = LoadCursorResource(CursorResourcePath(QStringLiteral("ZQV_GRABHAND")));
    const QCursor drag = LoadCursorResource(CursorResourcePath(QStringLiteral("ZQV_DRAGHAND")));
    const auto shows = [](const QWidget& control, const QCursor& cursor) {
        return control.cursor().shape() == Qt::BitmapCursor &&
               control.cursor().bitmap().toImage() == cursor.bitmap().toImage();
    };

    QWidget window;
    auto* shown = new TZQVLabel(&window);
    shown->SetCursor(shownNumber);
    auto* hidden = new TZQVLabel(&window);
    hidden->SetCursor(hiddenNumber);
    hidden->SetVisible(false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(shown->cursor().shape(), Qt::ArrowCursor) << "nothing registered yet";

    Screen().SetCursor(shownNumber, grab);
    EXPECT_TRUE(shows(*shown, grab));

    Screen().SetCursor(hiddenNumber, drag);
    hidden->SetVisible(true);
    EXPECT_TRUE(shows(*hidden, drag));
    EXPECT_TRUE(shows(*shown, grab)) << "another number leaves it alone";
}

} // namespace

#include "ZQVCursorsTest.moc"
