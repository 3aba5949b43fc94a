// Lines through the canvas: every line is horizontal or vertical and covers its start point but not its
// end point, whichever way it runs; the next line starts where the last one ended. A paint lends the
// canvas its painter for that paint alone.
#include "platform/gui/Canvas.h"
#include "platform/runtime/Exceptions.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>

namespace {

using TPixels = std::set<std::pair<int, int>>;

// The pixels a drawing inks on a white picture, in the pen colour red.
TPixels InkedPixels(const std::function<void(TCanvas&)>& draw)
{
    QImage image(12, 12, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvas canvas;
    {
        const TBorrowedPainter borrowed(canvas, painter);
        canvas.Pen().SetColor(clRed);
        draw(canvas);
    }
    painter.end();

    TPixels inked;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == QColor(Qt::red))
                inked.insert({x, y});
            else
                EXPECT_EQ(image.pixelColor(x, y), QColor(Qt::white)) << "pixel " << x << "," << y;
    return inked;
}

struct TLineCase
{
    const char* Name;
    QPoint From;
    QPoint To;
    TPixels Pixels;
};

const TLineCase Lines[] = {
    {"Right", {2, 5}, {6, 5}, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
    {"Left", {6, 5}, {2, 5}, {{6, 5}, {5, 5}, {4, 5}, {3, 5}}},
    {"Down", {4, 1}, {4, 4}, {{4, 1}, {4, 2}, {4, 3}}},
    {"Up", {4, 4}, {4, 1}, {{4, 4}, {4, 3}, {4, 2}}},
    {"OnePixel", {3, 3}, {4, 3}, {{3, 3}}},
    {"Empty", {3, 3}, {3, 3}, {}},
};

class CanvasLine : public testing::TestWithParam<TLineCase>
{
};

TEST_P(CanvasLine, CoversItsStartButNotItsEnd)
{
    const TLineCase& line = GetParam();
    EXPECT_EQ(InkedPixels([&](TCanvas& canvas) {
                  canvas.MoveTo(line.From.x(), line.From.y());
                  canvas.LineTo(line.To.x(), line.To.y());
              }),
              line.Pixels);
}

INSTANTIATE_TEST_SUITE_P(Directions, CanvasLine, testing::ValuesIn(Lines),
                         [](const auto& info) { return info.param.Name; });

TEST(Canvas, ALineStartsWhereTheLastOneEnded)
{
    // Three sides of a box, as the edges of a button are drawn: the corners belong to the line that
    // starts there.
    const TPixels expected = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {5, 2},
                              {5, 3}, {5, 4}, {4, 4}, {3, 4}, {2, 4}};
    EXPECT_EQ(InkedPixels([](TCanvas& canvas) {
                  canvas.MoveTo(1, 1);
                  canvas.LineTo(5, 1);
                  canvas.LineTo(5, 4);
                  canvas.LineTo(1, 4);
              }),
              expected);
}

} // namespace

namespace {

// Where a logical rectangle lands on a device of each scale, for a 100 x 160 control: lines one step wide
// on their edge, the frame's neighbours beside it, and a list row in the middle where the scale puts it.
// The owner-drawn controls paint through a borrowed painter: the canvas has it while the paint runs and
// never keeps the painter of a finished paint, also when an exception passes out of the paint.
TEST(Canvas, HasThePainterOfOnePaintOnlyWhileItRuns)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvas canvas;
    EXPECT_EQ(canvas.Handle(), nullptr);
    {
        const TBorrowedPainter borrowed(canvas, painter);
        EXPECT_EQ(canvas.Handle(), &painter);
    }
    EXPECT_EQ(canvas.Handle(), nullptr);

    const auto failingPaint = [&] {
        const TBorrowedPainter borrowed(canvas, painter);
        canvas.Brush().SetColor(clRed);
        canvas.FillRect({0, 0, 2, 2});
        throw EInvalidOperation("the paint failed");
    };
    EXPECT_THROW(failingPaint(), EInvalidOperation);
    EXPECT_EQ(canvas.Handle(), nullptr);
    painter.end();
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::red)) << "the paint drew before it failed";
}

TEST(DeviceRect, LinesInWholeStepsOnTheirEdgeAndTheMiddleScaled)
{
    struct TDeviceRectCase
    {
        const char* Name;
        qreal Scale;
        QRect Logical;
        QRect Device;
    };
    const TDeviceRectCase Cases[] = {
        {"at 1 nothing changes", 1, {3, 48, 90, 16}, {3, 48, 90, 16}},
        {"top line at 2", 2, {0, 0, 100, 1}, {0, 0, 200, 2}},
        {"row at 2", 2, {0, 48, 100, 16}, {0, 96, 200, 32}},
        {"top line at 1.5", 1.5, {0, 0, 100, 1}, {0, 0, 150, 1}},
        {"second line at 1.5", 1.5, {1, 1, 98, 1}, {1, 1, 148, 1}},
        {"right column at 1.5", 1.5, {99, 0, 1, 160}, {149, 0, 1, 240}},
        {"its neighbour at 1.5", 1.5, {98, 1, 1, 158}, {148, 1, 1, 238}},
        {"focus rectangle's edge at 1.5", 1.5, {4, 4, 92, 1}, {4, 4, 142, 1}},
        {"row at 1.5", 1.5, {0, 48, 100, 16}, {0, 72, 150, 24}},
        {"line in the middle at 1.5", 1.5, {0, 101, 100, 1}, {0, 152, 150, 1}},
        {"bottom line at 2.5", 2.5, {0, 159, 100, 1}, {0, 398, 250, 2}},
        {"right column at 3", 3, {99, 0, 1, 160}, {297, 0, 3, 480}},
    };
    for (const TDeviceRectCase& c : Cases) {
        SCOPED_TRACE(c.Name);
        QImage image(qRound(100 * c.Scale), qRound(160 * c.Scale), QImage::Format_RGB32);
        image.setDevicePixelRatio(c.Scale);
        QPainter painter(&image);
        EXPECT_EQ(DeviceStep(painter), std::max(1, int(c.Scale)));
        EXPECT_EQ(DeviceRect(painter, c.Logical), c.Device);
    }
}

} // namespace
