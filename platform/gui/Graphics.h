#pragma once
// Colours, fonts, pens, brushes and the canvas through which owner-drawn controls paint.

#include "Types.h"

#include <QFont>
#include <QObject>
#include <QPalette>
#include <QString>
#include <memory>

class QPainter;

// A colour value: 0x00BBGGRR for a plain colour, or clSystemColor | index for a system colour that is
// resolved from the application palette when it is drawn.
using TColor = int;

constexpr TColor clSystemColor = -0x7FFFFFFF - 1; // 0x80000000
constexpr TColor SystemColor(int index)
{
    return clSystemColor | index;
}
constexpr bool IsSystemColor(TColor c)
{
    return (c & clSystemColor) != 0;
}

constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

// Character sets a font description may name; Qt picks glyphs by Unicode, so they are kept as data.
constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;

// The colour to draw with; a system colour is looked up in the palette (the application's by default).
QColor ColorToQColor(TColor color);
QColor ColorToQColor(TColor color, const QPalette& palette);

// Names of the colour constants ("clBtnFace" ...) for reading form descriptions.
bool IdentToColor(const QString& ident, TColor& color);

// Pixels per logical inch the layout is designed for; a font's Size and Height convert through it.
constexpr int PixelsPerInch = 96;

class TFont : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(int Size READ Size WRITE SetSize STORED false)
    Q_PROPERTY(TFontStyles Style READ Style WRITE SetStyle)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int Charset READ Charset WRITE SetCharset)

public:
    enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)

    explicit TFont(QObject* parent = nullptr);

    QString Name() const { return FName; }
    void SetName(const QString& name);
    // Negative: character height in pixels; positive: cell height in pixels.
    int Height() const { return FHeight; }
    void SetHeight(int height);
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles style);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    int Charset() const { return FCharset; }
    void SetCharset(int charset);

    // Copies every attribute, with one change notification at most.
    void Assign(const TFont& source);
    bool operator==(const TFont& other) const;

    QFont ToQFont() const;

signals:
    void Changed();

private:
    void Change();

    QString FName = QStringLiteral("MS Sans Serif");
    int FHeight = -11;
    TFontStyles FStyle;
    TColor FColor = clWindowText;
    int FCharset = DEFAULT_CHARSET;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(TFont::TFontStyles)

using TFontStyles = TFont::TFontStyles;
constexpr TFont::TFontStyle fsBold = TFont::fsBold;
constexpr TFont::TFontStyle fsItalic = TFont::fsItalic;
constexpr TFont::TFontStyle fsUnderline = TFont::fsUnderline;
constexpr TFont::TFontStyle fsStrikeOut = TFont::fsStrikeOut;

// Lines are one pixel wide.
struct TPen
{
    TColor Color = clBlack;
};

enum TBrushStyle { bsSolid, bsClear };

class TBrush
{
public:
    TColor Color() const { return FColor; }
    // A colour given to a clear brush makes it solid.
    void SetColor(TColor color)
    {
        FColor = color;
        if (FStyle == bsClear)
            FStyle = bsSolid;
    }
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle style) { FStyle = style; }

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

// A drawing surface that has a device only while it borrows the painter of one paint event.
// Lines include their start point and exclude their end point; rectangles exclude their right
// and bottom edges.
class TCanvas
{
public:
    TCanvas();
    ~TCanvas();

    QPainter* Handle() const { return FHandle; }
    void SetHandle(QPainter* painter) { FHandle = painter; }

    TPen& Pen() { return FPen; }
    TBrush& Brush() { return FBrush; }
    TFont& Font() { return *FFont; }
    void SetFont(const TFont& font) { FFont->Assign(font); }
    TPoint PenPos() const { return FPenPos; }

    void Rectangle(int x1, int y1, int x2, int y2);
    void FillRect(const TRect& rect);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);

    // The palette system colours are resolved from: the application's.
    static QPalette Palette();

private:
    QPainter& Painter() const;

    QPainter* FHandle = nullptr;
    TPen FPen;
    TBrush FBrush;
    std::unique_ptr<TFont> FFont;
    TPoint FPenPos;
};
