/*
 * Turns the DT_ flags into Qt's and then measures or paints with them, so that both follow the
 * same layout rules. Measuring needs the canvas font but not the painter; painting changes the
 * painter's shift, font and pen between save and restore. The focus rectangle is built from dots
 * counted in device lines.
 */
#include "platform/gui/DrawText.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

int QtTextFlags(unsigned format)
{
    int flags = 0;
    if (format & DT_CENTER)
        flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT)
        flags |= Qt::AlignRight;
    else
        flags |= Qt::AlignLeft;

    // Vertical alignment counts for a single line alone; other text starts at the top, and word
    // breaking applies just there.
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        if (format & DT_VCENTER)
            flags |= Qt::AlignVCenter;
        else if (format & DT_BOTTOM)
            flags |= Qt::AlignBottom;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (format & DT_WORDBREAK)
            flags |= Qt::TextWordWrap;
    }
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    if (format & DT_NOCLIP)
        flags |= Qt::TextDontClip;
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    return flags;
}

} // namespace

int DrawText(TCanvas& canvas, const QString& text, TRect& rect, unsigned format, TPoint shift)
{
    const int flags = QtTextFlags(format);

    if (format & DT_CALCRECT) {
        OffsetRect(rect, shift.X, shift.Y);
        const QFontMetrics metrics(canvas.Font().ToQFont());
        // Word breaking keeps to the given width; otherwise the text takes the width it needs.
        const int width =
            (format & DT_WORDBREAK) && !(format & DT_SINGLELINE) ? std::max(rect.Width(), 1) : 0x3FFFFFF;
        // Centred or right-aligned text lies far out in the wide rectangle, so the result's size
        // is used and its position ignored.
        const QRect needed = metrics.boundingRect(QRect(rect.Left, rect.Top, width, 0x3FFFFFF), flags, text);
        rect.Right = rect.Left + needed.width();
        rect.Bottom = rect.Top + needed.height();
        return needed.height();
    }

    QPainter& painter = *canvas.Handle();
    painter.save();
    const qreal scale = DeviceScale(painter);
    // At scale 2.5 with a step of 2 the unit is 0.8, and a shift of 1 moves the text 0.8 × 2.5 = 2
    // device lines.
    const qreal unit = DeviceStep(painter) / scale;
    painter.translate(shift.X * unit, shift.Y * unit);
    painter.setFont(canvas.Font().ToQFont(scale));
    const QRect target = rect.ToQRect();
    QRect used;
    if (canvas.Brush().Style() == bsSolid) {
        used = painter.boundingRect(target, flags, text);
        painter.fillRect(used.intersected(target), ColorToQColor(canvas.Brush().Color()));
    }
    painter.setPen(ColorToQColor(canvas.Font().Color()));
    painter.drawText(target, flags, text, &used);
    painter.restore();
    return used.height();
}

QString WithoutPrefix(const QString& text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The character after "&" is taken as it is, so "A&&B &C" gives "A&B C"; a lone "&" at the
        // end is dropped.
        if (text[i] == u'&' && ++i == text.size())
            break;
        result += text[i];
    }
    return result;
}

void DrawFocusRect(QPainter& painter, const TRect& rect)
{
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    // Dots of whole device lines, as many as the scale has whole steps.
    const QRect device = DeviceRect(painter, rect.ToQRect());
    const int step = DeviceStep(painter);
    const int columns = std::max(1, device.width() / step);
    const int rows = std::max(1, device.height() / step);
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor invert(Qt::white);
    // The last dot of a row or column keeps to the far edge where the dots do not fill it evenly.
    auto dot = [&](int column, int row) {
        // A width of 7 with a step of 2 gives 3 columns, at offsets 0, 2 and 5.
        const int x = column == columns - 1 ? device.right() + 1 - step : device.left() + column * step;
        const int y = row == rows - 1 ? device.bottom() + 1 - step : device.top() + row * step;
        FillDeviceRect(painter, QRect(x, y, step, step), invert);
    };
    // Walk the outline once, clockwise, inverting every other dot.
    int count = 0;
    auto visit = [&](int column, int row) {
        if (count++ % 2 == 0)
            dot(column, row);
    };
    // With 4 columns and 3 rows the sides take 4 + 2 + 3 + 1 = 10 dots, no corner twice. The
    // checks for more than one row or column matter: on a single row of 4, walking back would
    // invert dots 2 and 0 again and so erase them.
    for (int x = 0; x < columns; ++x)
        visit(x, 0);
    for (int y = 1; y < rows; ++y)
        visit(columns - 1, y);
    for (int x = columns - 2; x >= 0 && rows > 1; --x)
        visit(x, rows - 1);
    for (int y = rows - 2; y > 0 && columns > 1; --y)
        visit(0, y);
    painter.restore();
}
