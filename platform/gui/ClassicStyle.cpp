/*
 * Draws frames, edit panels, push buttons and combo boxes in the classic two-pixel look and passes
 * other elements on to Qt's Windows style. The overrides choose colours from the option's palette,
 * often through a locally altered copy, and hand them to DrawEdge or DrawOutline. Both paint with
 * Fill, which rounds each strip to whole device pixels so that lines stay even at fractional
 * scales. Item text takes its own path and is changed only where the scale is not a whole number.
 */
#include "platform/gui/ClassicStyle.h"

#include "platform/gui/Canvas.h"
#include "platform/gui/DrawText.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <cmath>

namespace {

// Fills a logical rectangle as whole device pixels (DeviceRect).
void Fill(QPainter& painter, const QRect& rect, const QBrush& brush)
{
    // An inset can leave less than nothing: an edit panel 3 pixels wide with a line width of 2
    // arrives here with width -1.
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const QRect device = DeviceRect(painter, rect);
    // FillDeviceRect takes only a colour and would paint a pattern solid, so other brushes are
    // filled here, over the same device pixels mapped back to logical coordinates.
    if (brush.style() == Qt::SolidPattern)
        FillDeviceRect(painter, device, brush.color());
    else
        painter.fillRect(painter.deviceTransform().inverted().mapRect(QRectF(device)), brush);
}

// The classic two-pixel edge: an outer ring in `outerTopLeft` and `outerBottomRight`, an inner one in
// `innerTopLeft` and `innerBottomRight`; each top-left colour takes its top row and left column but the
// far corners:
//
//   1 1 1 1 1 2
//   1 3 3 3 4 2
//   1 3 F F 4 2
//   1 4 4 4 4 2
//   2 2 2 2 2 2
struct TEdgeColours
{
    // ButtonEdge and PanelEdge fill these by position, so a change of order here would change
    // their colours without an error.
    QColor OuterTopLeft, OuterBottomRight, InnerTopLeft, InnerBottomRight;
};

void DrawEdge(QPainter& painter, const QRect& r, const TEdgeColours& colours, const QBrush* fill = nullptr)
{
    const int x = r.x(), y = r.y(), w = r.width(), h = r.height();
    if (w < 2 || h < 2)
        return;
    // In the 6 by 5 diagram this column covers rows 0 to 3 and the next line columns 0 to 4; the
    // bottom row and right column then take their full lengths, which gives them the two far
    // corners.
    Fill(painter, {x, y, 1, h - 1}, colours.OuterTopLeft);
    Fill(painter, {x, y, w - 1, 1}, colours.OuterTopLeft);
    Fill(painter, {x, y + h - 1, w, 1}, colours.OuterBottomRight);
    Fill(painter, {x + w - 1, y, 1, h}, colours.OuterBottomRight);
    // With either side at 4 or less only the outer ring is drawn: the inner ring and the fill are
    // both left out.
    if (w <= 4 || h <= 4)
        return;
    Fill(painter, {x + 1, y + 1, 1, h - 3}, colours.InnerTopLeft);
    Fill(painter, {x + 1, y + 1, w - 3, 1}, colours.InnerTopLeft);
    Fill(painter, {x + 1, y + h - 2, w - 2, 1}, colours.InnerBottomRight);
    Fill(painter, {x + w - 2, y + 1, 1, h - 2}, colours.InnerBottomRight);
    if (fill)
        Fill(painter, {x + 2, y + 2, w - 4, h - 4}, *fill);
}

// A push button's edge: raised, or pushed in.
TEdgeColours ButtonEdge(const QPalette& palette, bool sunken)
{
    // Pushing in swaps the colours within each ring: the outer pair light and shadow, the inner
    // pair button and dark.
    if (sunken)
        return {palette.shadow().color(), palette.light().color(), palette.dark().color(),
                palette.button().color()};
    return {palette.light().color(), palette.shadow().color(), palette.button().color(),
            palette.dark().color()};
}

// A panel's edge: a box sunk into the window (a text box, a list), or one raised from it.
TEdgeColours PanelEdge(const QPalette& palette, bool sunken)
{
    // Unlike a pushed button, a sunken panel has the dark colour outside and the darker shadow
    // inside at its top left.
    if (sunken)
        return {palette.dark().color(), palette.light().color(), palette.shadow().color(),
                palette.midlight().color()};
    return {palette.light().color(), palette.shadow().color(), palette.midlight().color(),
            palette.dark().color()};
}

// One pixel wide and inside the rectangle: right() and bottom() name the last pixel, so a width of
// 75 from x 0 puts the right line at 74.
void DrawOutline(QPainter& painter, const QRect& r, const QColor& colour)
{
    Fill(painter, {r.x(), r.y(), r.width(), 1}, colour);
    Fill(painter, {r.x(), r.bottom(), r.width(), 1}, colour);
    Fill(painter, {r.x(), r.y(), 1, r.height()}, colour);
    Fill(painter, {r.right(), r.y(), 1, r.height()}, colour);
}

} // namespace

// QProxyStyle takes ownership of the style created here.
TClassicStyle::TClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Windows")))
{}

void TClassicStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const
{
    QPainter& p = *painter;
    const QPalette& palette = option->palette;
    // A handled case returns; one whose option turns out to be of another kind breaks out instead
    // and reaches the Windows style below.
    switch (element) {
    case PE_Frame:
        if (qstyleoption_cast<const QStyleOptionFrame*>(option)) {
            if (option->state & State_Raised) {
                DrawEdge(p, option->rect, ButtonEdge(palette, option->state & State_Sunken));
            } else {
                // The inner light line of a sunken box is the window's colour, as on the classic desktop.
                QPalette shade = palette;
                if (option->state & State_Sunken)
                    shade.setColor(QPalette::Midlight, palette.window().color());
                DrawEdge(p, option->rect, PanelEdge(shade, option->state & State_Sunken));
            }
            return;
        }
        break;
    case PE_PanelLineEdit:
        if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option)) {
            const int line = frame->lineWidth;
            // A frameless edit has line width 0, so the base colour covers its whole rectangle and
            // no frame follows.
            Fill(p, frame->rect.adjusted(line, line, -line, -line), palette.base());
            if (line > 0)
                proxy()->drawPrimitive(PE_FrameLineEdit, option, painter, widget);
            return;
        }
        break;
    case PE_PanelButtonCommand:
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            const State state = option->state;
            // A button that is on but not held down shows a dotted pattern of the light colour;
            // while pressed it goes back to the plain face.
            const QBrush fill = !(state & State_Sunken) && (state & State_On)
                                    ? QBrush(palette.light().color(), Qt::Dense4Pattern)
                                    : palette.brush(QPalette::Button);
            // Must come before the next test, which also accepts State_Sunken: a pressed default
            // button gets a flat face with a single dark outline instead of the sunken edge.
            if ((button->features & QStyleOptionButton::DefaultButton) && (state & State_Sunken)) {
                Fill(p, option->rect, fill);
                DrawOutline(p, option->rect, palette.dark().color());
            } else if (state & (State_Raised | State_On | State_Sunken)) {
                // A button that is on keeps the pushed-in edge after release; one with none of
                // these states, such as a flat button at rest, gets the face alone.
                DrawEdge(p, option->rect, ButtonEdge(palette, state & (State_Sunken | State_On)), &fill);
            } else {
                Fill(p, option->rect, fill);
            }
            return;
        }
        break;
    case PE_FrameDefaultButton:
        DrawOutline(p, option->rect, palette.shadow().color());
        return;
    case PE_FrameFocusRect:
        DrawFocusRect(p, TRect::FromQRect(option->rect));
        return;
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void TClassicStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                       QPainter* painter, const QWidget* widget) const
{
    const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
    // Every other complex control, and a combo box without its own option type, is left wholly to
    // the Windows style.
    if (control != CC_ComboBox || !combo) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    QPainter& p = *painter;
    const QPalette& palette = option->palette;
    if (combo->subControls & SC_ComboBoxFrame) {
        if (combo->frame) {
            QPalette shade = palette;
            // PanelEdge takes its inner bottom-right line from Midlight, so this makes that line
            // the button colour without touching the caller's palette.
            shade.setColor(QPalette::Midlight, palette.button().color());
            const QBrush base = palette.base();
            DrawEdge(p, option->rect, PanelEdge(shade, true), &base);
        } else {
            Fill(p, option->rect, palette.base());
        }
    }
    if (combo->subControls & SC_ComboBoxArrow) {
        const QRect arrow = proxy()->subControlRect(CC_ComboBox, combo, SC_ComboBoxArrow, widget);
        // Sunken alone is not enough: the arrow must also be the active part, or the button stays
        // raised.
        const bool pushed = combo->activeSubControls == SC_ComboBoxArrow && (combo->state & State_Sunken);
        const QBrush face = palette.brush(QPalette::Button);
        if (pushed) {
            Fill(p, arrow, face);
            DrawOutline(p, arrow, palette.dark().color());
        } else {
            // The button's first inner line is the face and its outer one white, unlike a push button's.
            QPalette shade = palette;
            // With the two roles exchanged, ButtonEdge returns the face colour for the outer
            // top-left line and the light one for the inner. The fill is unaffected, as face was
            // taken from the original palette.
            shade.setColor(QPalette::Button, palette.light().color());
            shade.setColor(QPalette::Light, palette.button().color());
            DrawEdge(p, arrow, ButtonEdge(shade, false), &face);
        }
        QStyleOption arrowOption(0);
        // Keeps the arrow clear of the two-pixel edge with one pixel to spare: a 17 by 17 button
        // leaves it 11 by 11.
        arrowOption.rect = arrow.adjusted(3, 3, -3, -3);
        arrowOption.palette = palette;
        arrowOption.state =
            (option->state & (State_Enabled | State_HasFocus)) | (pushed ? State_Sunken : State_None);
        proxy()->drawPrimitive(PE_IndicatorArrowDown, &arrowOption, painter, widget);
    }
    // The chosen item's highlight and focus rectangle are the Windows style's own.
    QStyleOptionComboBox field = *combo;
    // Limits the base style to the edit field; with the full set it would paint its own frame and
    // arrow over those drawn above.
    field.subControls = combo->subControls & SC_ComboBoxEditField;
    QProxyStyle::drawComplexControl(control, &field, painter, widget);
}

void TClassicStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                                 bool enabled, const QString& text, QPalette::ColorRole textRole) const
{
    const qreal scale = DeviceScale(*painter);
    // At 1 or 2 the text is drawn with the font as it stands; 1.5 rounds to 2, differs, and goes
    // on to the smoothed drawing.
    if (qFuzzyCompare(scale, std::round(scale))) {
        QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
        return;
    }
    painter->save();
    QFont font = painter->font();
    // Overrides the NoAntialias that ClassicFont sets for faces other than Tahoma. The save and
    // restore around it keep the change from reaching whatever the caller draws next.
    font.setStyleStrategy(QFont::PreferAntialias);
    painter->setFont(font);
    QProxyStyle::drawItemText(painter, rect, flags, palette, enabled, text, textRole);
    painter->restore();
}
