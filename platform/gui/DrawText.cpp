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

int DrawText(TCanvas& canvas, const QString& text, TRect& rect, unsigned format)
{
    const QFont font = canvas.Font().ToQFont();
    const int flags = QtTextFlags(format);

    if (format & DT_CALCRECT) {
        const QFontMetrics metrics(font);
        // Word breaking keeps to the given width; otherwise the text takes the width it needs.
        const int width =
            (format & DT_WORDBREAK) && !(format & DT_SINGLELINE) ? std::max(rect.Width(), 1) : 0x3FFFFFF;
        const QRect needed = metrics.boundingRect(QRect(rect.Left, rect.Top, width, 0x3FFFFFF), flags, text);
        rect.Right = rect.Left + needed.width();
        rect.Bottom = rect.Top + needed.height();
        return needed.height();
    }

    QPainter& painter = *canvas.Handle();
    painter.save();
    painter.setFont(font);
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

void DrawFocusRect(QPainter& painter, const TRect& rect)
{
    if (rect.Width() <= 0 || rect.Height() <= 0)
        return;
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor invert(Qt::white);
    auto dot = [&](int x, int y) { painter.fillRect(QRect(x, y, 1, 1), invert); };
    // Walk the outline once, clockwise, inverting every other pixel.
    int step = 0;
    auto visit = [&](int x, int y) {
        if (step++ % 2 == 0)
            dot(x, y);
    };
    for (int x = rect.Left; x < rect.Right; ++x)
        visit(x, rect.Top);
    for (int y = rect.Top + 1; y < rect.Bottom; ++y)
        visit(rect.Right - 1, y);
    for (int x = rect.Right - 2; x >= rect.Left && rect.Bottom - 1 > rect.Top; --x)
        visit(x, rect.Bottom - 1);
    for (int y = rect.Bottom - 2; y > rect.Top && rect.Right - 1 > rect.Left; --y)
        visit(rect.Left, y);
    painter.restore();
}
