/*
 * Turns colour values into the QColor to draw with. A value with the system bit goes through a
 * table to a palette role and group, read from the given palette or else from the application's; a
 * plain value is split into its bytes. The palette is asked for at each conversion and not kept,
 * so a new application palette takes effect at the next one.
 */
#include "platform/gui/Colors.h"

#include <QGuiApplication>

namespace {

struct SystemColorInfo
{
    int index;
    QPalette::ColorRole role;
    QPalette::ColorGroup group;
};

// The Windows system colour indexes the program uses, and the palette role each stands for.
constexpr SystemColorInfo SystemColors[] = {
    {5, QPalette::Base, QPalette::Active},
    {6, QPalette::Shadow, QPalette::Active},
    {8, QPalette::WindowText, QPalette::Active},
    {13, QPalette::Highlight, QPalette::Active},
    {14, QPalette::HighlightedText, QPalette::Active},
    {15, QPalette::Button, QPalette::Active},
    {16, QPalette::Dark, QPalette::Active},
    {17, QPalette::WindowText, QPalette::Disabled},
    {18, QPalette::ButtonText, QPalette::Active},
    {20, QPalette::Light, QPalette::Active},
    {21, QPalette::Shadow, QPalette::Active},
    {22, QPalette::Midlight, QPalette::Active},
    {23, QPalette::ToolTipText, QPalette::Active},
    {24, QPalette::ToolTipBase, QPalette::Active},
};

const SystemColorInfo* FindSystemColor(TColor color)
{
    for (const auto& info : SystemColors)
        if (SystemColor(info.index) == color)
            return &info;
    return nullptr;
}

} // namespace

QPalette SystemColorPalette()
{
    return QGuiApplication::palette();
}

QColor ColorToQColor(TColor color)
{
    return ColorToQColor(color, SystemColorPalette());
}

QColor ColorToQColor(TColor color, const QPalette& palette)
{
    if (IsSystemColor(color)) {
        const SystemColorInfo* info = FindSystemColor(color);
        // An index outside the table, say SystemColor(7), has no role and comes out black.
        return info ? palette.color(info->group, info->role) : QColor(Qt::black);
    }
    // Red is the lowest byte: clMaroon, 0x000080, gives red 128, green 0, blue 0.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}
