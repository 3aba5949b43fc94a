#include "platform/gui/Canvas.h"

#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <utility>

qreal DeviceScale(const QPainter& painter)
{
    return painter.deviceTransform().m11();
}

namespace {

int Step(qreal scale)
{
    return std::max(1, int(std::floor(scale + 1e-6)));
}

} // namespace

int DeviceStep(const QPainter& painter)
{
    return Step(DeviceScale(painter));
}

namespace {

// How far from its edges a control draws its frame, edges and focus rectangle: within it, positions are
// counted in whole steps from the nearer edge; further in, they follow the scale.
constexpr int EdgeBand = 4;

// One axis of DeviceRect: logical coordinate `at` of a device `length` logical pixels long, whose logical
// 0 lies at `origin` in device pixels.
int DeviceCoordinate(int at, qreal length, qreal origin, qreal scale)
{
    if (at <= EdgeBand)
        return qRound(origin) + at * Step(scale);
    if (length - at <= EdgeBand)
        return qRound(origin + length * scale) - qRound((length - at) * Step(scale));
    return qRound(origin + at * scale);
}

// One axis of DeviceRect for the span from `first` to `last`: a line one pixel wide is one step wide,
// on the side of the nearer edge.
std::pair<int, int> DeviceSpan(int first, int last, qreal length, qreal origin, qreal scale)
{
    int start = DeviceCoordinate(first, length, origin, scale);
    int end = DeviceCoordinate(last, length, origin, scale);
    if (last - first == 1) {
        if (first * 2 < length)
            end = start + Step(scale);
        else
            start = end - Step(scale);
    }
    return {start, end};
}

} // namespace

QRect DeviceRect(const QPainter& painter, const QRect& rect)
{
    const QTransform transform = painter.deviceTransform();
    const qreal scale = transform.m11();
    const QPaintDevice* device = painter.device();
    // A widget measures itself in logical pixels, an image or a pixmap in device pixels.
    const qreal ratio = device->devType() == QInternal::Widget ? 1 : device->devicePixelRatioF();
    const qreal width = device->width() / ratio;
    const qreal height = device->height() / ratio;
    const auto [left, right] =
        DeviceSpan(rect.left(), rect.left() + rect.width(), width, transform.dx(), scale);
    const auto [top, bottom] =
        DeviceSpan(rect.top(), rect.top() + rect.height(), height, transform.dy(), scale);
    return QRect(left, top, right - left, bottom - top);
}

void FillDeviceRect(QPainter& painter, const QRect& device, const QColor& color)
{
    if (device.isEmpty())
        return;
    // Back in logical coordinates the edges fall on device pixel edges, which the unsmoothed fill keeps.
    painter.fillRect(painter.deviceTransform().inverted().mapRect(QRectF(device)), color);
}

TCanvas::TCanvas() : FFont(std::make_unique<TFont>())
{}

TCanvas::~TCanvas() = default;

QPainter& TCanvas::Painter() const
{
    Q_ASSERT_X(FHandle, "TCanvas", "drawing needs a painter");
    return *FHandle;
}

void TCanvas::Fill(const QRect& rect, TColor color)
{
    QPainter& painter = Painter();
    FillDeviceRect(painter, DeviceRect(painter, rect), ColorToQColor(color));
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (x2 <= x1 || y2 <= y1)
        return;
    if (FBrush.Style() == bsSolid && x2 - x1 > 2 && y2 - y1 > 2)
        Fill(QRect(x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2), FBrush.Color());
    // Four edge strips: Qt's outlined rectangle reaches one pixel past its right and bottom edges.
    Fill(QRect(x1, y1, x2 - x1, 1), FPen.Color());
    Fill(QRect(x1, y2 - 1, x2 - x1, 1), FPen.Color());
    Fill(QRect(x1, y1, 1, y2 - y1), FPen.Color());
    Fill(QRect(x2 - 1, y1, 1, y2 - y1), FPen.Color());
}

void TCanvas::FillRect(const TRect& rect)
{
    if (rect.Width() > 0 && rect.Height() > 0)
        Fill(rect.ToQRect(), FBrush.Color());
}

void TCanvas::MoveTo(int x, int y)
{
    FPenPos = {x, y};
}

void TCanvas::LineTo(int x, int y)
{
    Q_ASSERT_X(x == FPenPos.X || y == FPenPos.Y, "TCanvas::LineTo", "lines are horizontal or vertical");
    const QPoint start(FPenPos.X, FPenPos.Y);
    const QPoint end(x, y);
    FPenPos = {x, y};
    if (start == end)
        return;
    // The pixels from the start up to the one before the end, whichever way the line runs: Qt's own line
    // leaves out the greater end rather than the end point, and draws a pixel for an empty line.
    const QPoint step((end.x() > start.x()) - (end.x() < start.x()),
                      (end.y() > start.y()) - (end.y() < start.y()));
    const QPoint last = end - step;
    Fill(QRect(start, QSize(1, 1)).united(QRect(last, QSize(1, 1))), FPen.Color());
}
