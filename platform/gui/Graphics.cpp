/*
 * Resolves TColor values to Qt colours, keeps font attributes, and draws rectangles and lines
 * through a painter that the canvas refers to. System colours are looked up in a table and taken
 * from a palette, while other values carry their own red, green and blue. The drawing methods
 * paint whole pixels with fillRect in the pen or brush colour, leaving the painter's own pen and
 * brush alone. MoveTo and LineTo share the pen position, so a line starts where the previous call
 * ended.
 */
#include "Graphics.h"

#include "ClassicFonts.h"

#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <cmath>

namespace {

struct SystemColorInfo
{
    int index;
    QPalette::ColorRole role;
    // Indexes 8 and 17 share the WindowText role and differ only in this group: 17 takes the
    // disabled text colour.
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
    // The encoded colours are compared, so nothing here depends on how SystemColor packs an index.
    for (const auto& info : SystemColors)
        if (SystemColor(info.index) == color)
            return &info;
    return nullptr;
}

} // namespace

QColor ColorToQColor(TColor color)
{
    return ColorToQColor(color, TCanvas::Palette());
}

QColor ColorToQColor(TColor color, const QPalette& palette)
{
    if (IsSystemColor(color)) {
        const SystemColorInfo* info = FindSystemColor(color);
        // A system colour without a row in the table comes out black.
        return info ? palette.color(info->group, info->role) : QColor(Qt::black);
    }
    // Red is in the lowest byte: 0xFF8040 gives red 64, green 128 and blue 255.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Names match case-sensitively; for an unknown one the result is false and `color` keeps its
// value.
bool IdentToColor(const QString& ident, TColor& color)
{
    static const QHash<QString, TColor> names = {
        {"clWindow", clWindow},
        {"clWindowFrame", clWindowFrame},
        {"clWindowText", clWindowText},
        {"clHighlight", clHighlight},
        {"clHighlightText", clHighlightText},
        {"clBtnFace", clBtnFace},
        {"clBtnShadow", clBtnShadow},
        {"clGrayText", clGrayText},
        {"clBtnText", clBtnText},
        {"clBtnHighlight", clBtnHighlight},
        {"cl3DDkShadow", cl3DDkShadow},
        {"cl3DLight", cl3DLight},
        {"clInfoText", clInfoText},
        {"clInfoBk", clInfoBk},
        {"clBlack", clBlack},
        {"clMaroon", clMaroon},
        {"clGreen", clGreen},
        {"clOlive", clOlive},
        {"clNavy", clNavy},
        {"clPurple", clPurple},
        {"clTeal", clTeal},
        {"clGray", clGray},
        {"clSilver", clSilver},
        {"clRed", clRed},
        {"clLime", clLime},
        {"clYellow", clYellow},
        {"clBlue", clBlue},
        {"clFuchsia", clFuchsia},
        {"clAqua", clAqua},
        {"clWhite", clWhite},
    };
    const auto it = names.constFind(ident);
    if (it == names.constEnd())
        return false;
    color = *it;
    return true;
}

// ---- TFont

TFont::TFont(QObject* parent) : QObject(parent)
{}

void TFont::Change()
{
    emit Changed();
}

void TFont::SetName(const QString& name)
{
    if (FName == name)
        return;
    FName = name;
    Change();
}

void TFont::SetHeight(int height)
{
    if (FHeight == height)
        return;
    FHeight = height;
    Change();
}

int TFont::Size() const
{
    // Height -13 gives -9.75, rounded and negated to 10 points.
    return -static_cast<int>(std::lround(FHeight * 72.0 / PixelsPerInch));
}

void TFont::SetSize(int points)
{
    // 10 points are 13.33 pixels, stored as -13, which Size turns back into 10. SetHeight sends no
    // notification when the rounded height is the current one.
    SetHeight(-static_cast<int>(std::lround(points * double(PixelsPerInch) / 72.0)));
}

void TFont::SetStyle(TFontStyles style)
{
    if (FStyle == style)
        return;
    FStyle = style;
    Change();
}

void TFont::SetColor(TColor color)
{
    if (FColor == color)
        return;
    FColor = color;
    Change();
}

void TFont::SetCharset(int charset)
{
    if (FCharset == charset)
        return;
    FCharset = charset;
    Change();
}

void TFont::Assign(const TFont& source)
{
    if (*this == source)
        return;
    // The fields are written directly, since each setter would send a notification of its own.
    FName = source.FName;
    FHeight = source.FHeight;
    FStyle = source.FStyle;
    FColor = source.FColor;
    FCharset = source.FCharset;
    Change();
}

bool TFont::operator==(const TFont& other) const
{
    return FName == other.FName && FHeight == other.FHeight && FStyle == other.FStyle &&
           FColor == other.FColor && FCharset == other.FCharset;
}

QFont TFont::ToQFont() const
{
    // A positive height counts the internal leading too; about a fifth of the cell at these sizes.
    const int pixels = std::max(1, FHeight < 0 ? -FHeight : FHeight * 4 / 5);
    // The family is chosen for this pixel size. Height 16 gives 12, and height 0 gives 1, as
    // setPixelSize needs a value above zero.
    QFont font(ClassicFamily(FName, pixels));
    font.setPixelSize(pixels);
    font.setBold(FStyle.testFlag(fsBold));
    font.setItalic(FStyle.testFlag(fsItalic));
    font.setUnderline(FStyle.testFlag(fsUnderline));
    font.setStrikeOut(FStyle.testFlag(fsStrikeOut));
    font.setStyleStrategy(ClassicSmoothing(FName));
    return font;
}

// ---- TCanvas

TCanvas::TCanvas() : FFont(std::make_unique<TFont>())
{}

TCanvas::~TCanvas() = default;

QPalette TCanvas::Palette()
{
    return QGuiApplication::palette();
}

QPainter& TCanvas::Painter() const
{
    // A painter must be set before any drawing method is called; MoveTo alone works without one.
    Q_ASSERT_X(FHandle, "TCanvas", "drawing needs a painter");
    return *FHandle;
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    QPainter& p = Painter();
    if (x2 <= x1 || y2 <= y1)
        return;
    // The right and bottom edges are exclusive: (0, 0, 10, 5) has its border in columns 0 and 9
    // and rows 0 and 4, and its interior is 8x3 from (1, 1). A side of 2 pixels or less is all
    // border, with nothing to fill.
    if (FBrush.Style() == bsSolid && x2 - x1 > 2 && y2 - y1 > 2)
        p.fillRect(QRect(x1 + 1, y1 + 1, x2 - x1 - 2, y2 - y1 - 2), ColorToQColor(FBrush.Color()));
    const QColor pen = ColorToQColor(FPen.Color);
    p.fillRect(QRect(x1, y1, x2 - x1, 1), pen);
    p.fillRect(QRect(x1, y2 - 1, x2 - x1, 1), pen);
    p.fillRect(QRect(x1, y1, 1, y2 - y1), pen);
    p.fillRect(QRect(x2 - 1, y1, 1, y2 - y1), pen);
}

void TCanvas::FillRect(const TRect& rect)
{
    // An empty or inverted rectangle paints nothing and does not ask for the painter.
    if (rect.Width() > 0 && rect.Height() > 0)
        Painter().fillRect(rect.ToQRect(), ColorToQColor(FBrush.Color()));
}

void TCanvas::MoveTo(int x, int y)
{
    FPenPos = {x, y};
}

void TCanvas::LineTo(int x, int y)
{
    QPainter& p = Painter();
    const QColor color = ColorToQColor(FPen.Color);
    // Bresenham, so that the end point is left out exactly as the classic line routine does.
    int x0 = FPenPos.X, y0 = FPenPos.Y;
    // The steps hold the direction on each axis, and dy is kept negative so that one error term
    // serves both. From (0, 0) to (3, 1), dx is 3, dy is -1 and err starts at 2; the pixels
    // painted are (0, 0), (1, 0) and (2, 1).
    const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    while (x0 != x || y0 != y) {
        p.fillRect(QRect(x0, y0, 1, 1), color);
        // Taken once for both tests, because the first changes err; when both hold, the step is
        // diagonal.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    // The end pixel is left for the next LineTo, which starts there, so joined lines paint their
    // common point once. A line to the current position paints nothing.
    FPenPos = {x, y};
}
